"""The Space background: a starry nebula over a cratered moon (a ringed planet, a blue planet,
a satellite and a planted flag), a container of riveted metal pillars with cyan light strips on a
hazard-striped landing pad, a laser danger line, and the dropper (an astronaut in a glass helmet)
with its three faces.

The pieces have the Kitchen's sizes (see bg_common.py); the box stands on the moon's surface at
y = 1600. Lobby colours stay pale so the lobby's dark text reads on them.
"""

import math
import random

import bg_common as bc
from svgkit import circle, darken, ellipse, fmt, group, lighten, linear, path, poly, radial, rect, star, svg, write

ATLAS = "BG_Space"
SHOP_ATLAS = "ShopAtlas"

W, H = bc.W, bc.H
GROUND = bc.GROUND_Y
METAL = "#C9D2E6"
METAL_DARK = "#3A4468"
CYAN = "#5CF0FF"
INK = "#2A2A4A"


# ---- background ------------------------------------------------------------------------------


def sparkle(x, y, r, col):
    return path(f"M {fmt(x)} {fmt(y - r)} Q {fmt(x + r * 0.15)} {fmt(y - r * 0.15)} {fmt(x + r)} {fmt(y)} "
                f"Q {fmt(x + r * 0.15)} {fmt(y + r * 0.15)} {fmt(x)} {fmt(y + r)} Q {fmt(x - r * 0.15)} {fmt(y + r * 0.15)} "
                f"{fmt(x - r)} {fmt(y)} Q {fmt(x - r * 0.15)} {fmt(y - r * 0.15)} {fmt(x)} {fmt(y - r)} Z", fill=col)


def ringed_planet(x, y, r):
    out = path(f"M {fmt(x - r * 1.9)} {fmt(y + r * 0.1)} A {fmt(r * 1.9)} {fmt(r * 0.5)} -12 0 1 {fmt(x + r * 1.9)} {fmt(y - r * 0.1)}",
               fill="none", stroke="#FFD9A0", stroke_width=r * 0.16, transform=f"rotate(-14 {x} {y})")
    out += circle(x, y, r, fill="url(#planet)", stroke="#A8486A", stroke_width=5)
    for k, (dy, hw) in enumerate(((-0.45, 0.85), (-0.05, 0.98), (0.4, 0.9))):
        out += path(f"M {fmt(x - r * hw)} {fmt(y + r * dy)} Q {fmt(x)} {fmt(y + r * (dy + 0.15))} {fmt(x + r * hw)} {fmt(y + r * dy)}",
                    fill="none", stroke="#FFB0A0", stroke_width=r * 0.1, opacity=0.6, stroke_linecap="round")
    # the front half of the ring over the planet
    out += path(f"M {fmt(x + r * 1.9)} {fmt(y - r * 0.1)} A {fmt(r * 1.9)} {fmt(r * 0.5)} -12 0 1 {fmt(x - r * 1.9)} {fmt(y + r * 0.1)}",
                fill="none", stroke="#FFE6BC", stroke_width=r * 0.16, transform=f"rotate(-14 {x} {y})")
    return out


def satellite(x, y, s):
    out = rect(x - 70 * s, y - 16 * s, 44 * s, 32 * s, 4, fill="#4E7AE0", stroke="#1E2A5A", stroke_width=3)
    out += rect(x + 26 * s, y - 16 * s, 44 * s, 32 * s, 4, fill="#4E7AE0", stroke="#1E2A5A", stroke_width=3)
    for dx in (-48, 48):
        out += path(f"M {fmt(x + (dx - 22) * s)} {fmt(y)} L {fmt(x + (dx + 22) * s)} {fmt(y)}", stroke="#9CC0FF", stroke_width=2)
    out += rect(x - 26 * s, y - 4 * s, 52 * s, 8 * s, 2, fill="#8A94B0")
    out += rect(x - 18 * s, y - 22 * s, 36 * s, 44 * s, 8 * s, fill="#E8ECF6", stroke="#1E2A5A", stroke_width=3)
    out += circle(x, y - 30 * s, 8 * s, fill="#FF6A8A", stroke="#1E2A5A", stroke_width=3)
    return out


def background():
    defs = linear("sky", [(0, "#0E1638"), (0.45, "#26246A"), (0.8, "#4A2C82"), (1, "#6A3A8E")])
    defs += radial("neb1", [(0, "#FF7AC8", 0.35), (1, "#FF7AC8", 0)], cx=0.5, cy=0.5, r=0.5)
    defs += radial("neb2", [(0, "#4AE0FF", 0.28), (1, "#4AE0FF", 0)], cx=0.5, cy=0.5, r=0.5)
    defs += radial("planet", [(0, "#FFB8A0"), (0.6, "#F07A8A"), (1, "#C04A78")], cx=0.35, cy=0.3, r=0.8)
    defs += radial("earth", [(0, "#9CE0FF"), (0.6, "#3A9AE8"), (1, "#2456B0")], cx=0.35, cy=0.3, r=0.8)
    defs += linear("moon", [(0, "#D8D2EC"), (0.15, "#B8B0D6"), (1, "#8A82B0")])
    body = rect(0, 0, W, H, 0, fill="url(#sky)")
    body += ellipse(780, 900, 420, 300, fill="url(#neb1)")
    body += ellipse(260, 1150, 380, 280, fill="url(#neb2)")
    body += ellipse(900, 300, 300, 200, fill="url(#neb2)")
    rnd = random.Random(3)
    stars = ""
    for _ in range(160):
        x, y = rnd.uniform(0, W), rnd.uniform(0, GROUND)
        stars += circle(x, y, rnd.uniform(1.2, 3.4), fill=rnd.choice(("#FFFFFF", "#FFF4C8", "#C8E8FF")),
                        opacity=rnd.uniform(0.5, 1))
    for _ in range(14):
        stars += sparkle(rnd.uniform(20, W - 20), rnd.uniform(40, 1400), rnd.uniform(10, 18), "#FFFFFF")
    body += stars
    body += ringed_planet(190, 330, 84)
    # a blue planet low behind the box and a small moon at the right edge
    body += circle(700, 1250, 150, fill="url(#earth)", stroke="#1E3A8A", stroke_width=5)
    for d in ("M 620 1180 q 40 -30 80 -4 q 20 30 -20 40 q -30 10 -60 -36 Z", "M 740 1290 q 50 -20 70 10 q -10 40 -50 30 Z"):
        body += path(d, fill="#6AD08A", opacity=0.85)
    body += circle(1040, 780, 54, fill="#E0D8F4", stroke="#8A82B0", stroke_width=4)
    body += circle(1026, 770, 12, fill="#C4BCDC") + circle(1050, 800, 8, fill="#C4BCDC")
    body += satellite(60, 1020, 0.9)
    # a shooting star
    body += path("M 600 150 L 760 90", stroke="#FFFFFF", stroke_width=5, stroke_linecap="round", opacity=0.6)
    body += star(760, 90, 14, 6, fill="#FFF4C8")
    # the moon's surface the container stands on
    body += path(f"M 0 {GROUND - 30} Q 300 {GROUND - 70} 560 {GROUND - 36} Q 820 {GROUND - 4} {W} {GROUND - 50} L {W} {H} L 0 {H} Z",
                 fill="url(#moon)")
    craters = ""
    for x, y, r in ((120, 1700, 70), (420, 1780, 50), (760, 1720, 90), (980, 1850, 60), (240, 1880, 40), (600, 1890, 34),
                    (900, 1640, 30), (40, 1600, 24)):
        craters += ellipse(x, y, r, r * 0.38, fill="#7A72A2")
        craters += ellipse(x, y + r * 0.06, r * 0.84, r * 0.28, fill="#958DBC")
        craters += path(f"M {fmt(x - r)} {fmt(y)} A {fmt(r)} {fmt(r * 0.38)} 0 0 0 {fmt(x + r)} {fmt(y)}", fill="none",
                        stroke="#E2DCF2", stroke_width=4, opacity=0.6)
    body += craters
    # a planted flag at the bottom left
    body += rect(36, 1640, 8, 200, 3, fill="#E8ECF6")
    body += path("M 44 1644 L 120 1660 L 44 1690 Z", fill="#FF6A8A", stroke="#A8305A", stroke_width=4,
                 stroke_linejoin="round")
    body += star(70, 1666, 9, 4, fill="#FFE27A")
    body += ellipse(W / 2, GROUND + 14, bc.OUTER_W / 2 + 20, 18, fill="#2A2458", opacity=0.3)
    return svg(W, H, body, defs)


# ---- container pieces ------------------------------------------------------------------------


def wall(side):
    """A riveted metal pillar with a cyan light strip facing the inside and a beacon on top."""
    w, h = bc.WALL_W, bc.WALL_H
    stops = [(0, "#F2F5FC"), (0.5, METAL), (1, "#8A94B8")]
    if side == "right":
        stops = [(0, "#8A94B8"), (0.5, METAL), (1, "#F2F5FC")]
    defs = linear("pillar", stops, 0, 0, 1, 0)
    body = rect(3, 3, w - 6, h - 6, 12, fill="url(#pillar)", stroke=METAL_DARK, stroke_width=6)
    inner_x = w - 14 if side == "left" else 8
    body += rect(inner_x, 44, 6, h - 88, 3, fill=CYAN)
    body += rect(inner_x - 2, 44, 10, h - 88, 5, fill=CYAN, opacity=0.3)
    for y in range(120, h - 40, 160):  # panel seams with rivets
        body += path(f"M 6 {y} L {w - 6} {y}", stroke=METAL_DARK, stroke_width=3, opacity=0.5)
        rx = 12 if side == "right" else w - 24
        body += circle(w - rx if side == "left" else w - 12, y + 14, 3.5, fill="#8A94B8", stroke=METAL_DARK, stroke_width=1.5)
    body += circle(w / 2, 20, 12, fill="#FF5A7A", stroke=METAL_DARK, stroke_width=4)
    body += circle(w / 2 - 3, 16, 4, fill="#FFFFFF", opacity=0.8)
    return svg(w, h, body, defs)


def floor():
    """A landing pad: metal with a yellow-and-navy hazard band along the front."""
    w, h = bc.OUTER_W, bc.FLOOR_H
    defs = linear("pad", [(0, "#F2F5FC"), (0.4, METAL), (1, "#8A94B8")])
    defs += f'<clipPath id="band"><rect x="16" y="20" width="{w - 32}" height="22" rx="6"/></clipPath>'
    body = rect(3, 3, w - 6, h - 6, 14, fill="url(#pad)", stroke=METAL_DARK, stroke_width=6)
    stripes = rect(16, 20, w - 32, 22, 0, fill="#2E3458")
    for k in range(-1, 40):
        x = 16 + k * 28
        stripes += path(poly([(x, 42), (x + 14, 42), (x + 28, 20), (x + 14, 20)]), fill="#FFD23F")
    body += group(stripes, clip_path="url(#band)")
    body += rect(16, 20, w - 32, 22, 6, fill="none", stroke=METAL_DARK, stroke_width=3)
    body += rect(20, 8, w - 40, 5, 2.5, fill="#FFFFFF", opacity=0.6)
    for x in (10, w - 10):
        body += circle(x, h / 2, 3, fill=METAL_DARK)
    return svg(w, h, body, defs)


def back_panel():
    """A faint cyan force field with a hologram grid."""
    w, h = bc.INNER_W, bc.WALL_H
    defs = linear("field", [(0, "#BFF6FF", 0.26), (1, "#8AD8FF", 0.14)])
    body = rect(0, 0, w, h, 0, fill="url(#field)")
    grid = ""
    for x in range(0, w + 1, 86):
        grid += path(f"M {x} 0 L {x} {h}", stroke=CYAN, stroke_width=2)
    for y in range(h, -1, -90):
        grid += path(f"M 0 {y} L {w} {y}", stroke=CYAN, stroke_width=2)
    body += group(grid, opacity=0.16)
    body += path(f"M 60 {h * 0.12} L 170 {h * 0.12 - 80}", stroke="#FFFFFF", stroke_width=18, stroke_linecap="round",
                 opacity=0.3)
    body += path(f"M 60 {h * 0.2} L 110 {h * 0.2 - 36}", stroke="#FFFFFF", stroke_width=12, stroke_linecap="round",
                 opacity=0.25)
    return svg(w, h, body, defs)


def danger_line():
    """A red laser beam between two emitters, pulsing in bright beads."""
    w, h = bc.INNER_W, 24
    body = rect(10, 3, w - 20, 18, 9, fill="#FF3B5C", opacity=0.35)
    body += rect(10, 6, w - 20, 12, 6, fill="#FF3B5C")
    body += rect(10, 10, w - 20, 4, 2, fill="#FFE0E6")
    for x, dw in bc.dashes(12, 40, margin=30):
        body += ellipse(x + dw / 2, 12, dw / 2, 7, fill="#FF7A90", opacity=0.7)
    for x in (2, w - 22):
        body += rect(x, 2, 20, 20, 5, fill=METAL, stroke=METAL_DARK, stroke_width=3)
        body += circle(x + 10, 12, 4, fill="#FF3B5C")
    return svg(w, h, body)


def danger_zone():
    """A red wash with scan lines, like a warning hologram."""
    w, h = bc.INNER_W, 160
    defs = linear("dz", [(0, "#FF4F5E", 0.42), (1, "#FF4F5E", 0)])
    body = rect(0, 0, w, h, 0, fill="url(#dz)")
    lines = ""
    for y in range(4, 90, 12):
        lines += rect(0, y, w, 4, 0, fill="#FFFFFF")
    body += group(lines, opacity=0.16)
    for x in range(40, w, 120):  # chevrons pointing down
        body += path(f"M {x - 18} 10 L {x} 26 L {x + 18} 10", fill="none", stroke="#FFFFFF", stroke_width=5,
                     stroke_linecap="round", stroke_linejoin="round", opacity=0.35)
    return svg(w, h, body, defs)


def warning_sign():
    """A red octagon alarm light with a white exclamation mark and a cyan rim."""
    s = bc.SIGN
    pts = [(64 + 58 * math.cos(math.radians(22.5 + k * 45)), 64 + 58 * math.sin(math.radians(22.5 + k * 45)))
           for k in range(8)]
    body = path(poly(pts), fill="#FF3B5C", stroke="#7A0E2E", stroke_width=8, stroke_linejoin="round")
    inner = [(64 + 46 * math.cos(math.radians(22.5 + k * 45)), 64 + 46 * math.sin(math.radians(22.5 + k * 45)))
             for k in range(8)]
    body += path(poly(inner), fill="none", stroke=CYAN, stroke_width=3, stroke_linejoin="round")
    body += rect(57, 32, 14, 44, 7, fill="#FFFFFF")
    body += circle(64, 92, 8, fill="#FFFFFF")
    return svg(s, s, body)


# ---- the dropper: an astronaut ---------------------------------------------------------------

SUIT = "#F4F6FC"
EDGE = "#4A5278"
SKIN = "#FFE0C4"


def astronaut_body():
    s = bc.DROPPER
    defs = radial("helmet", [(0, "#FFFFFF"), (0.7, SUIT), (1, "#C8CEE2")], cx=0.4, cy=0.35, r=0.75)
    defs += radial("glass", [(0, "#E8FAFF", 0.95), (1, "#9ADCF4", 0.95)], cx=0.4, cy=0.3, r=0.8)
    defs += radial("skin", [(0, "#FFF1E0"), (0.7, SKIN), (1, "#F4C4A0")], cx=0.4, cy=0.35, r=0.75)
    body = ""
    for sx in (-1, 1):  # suit arms with grey gloves reaching down to the hand slot
        x0 = 128 + sx * 72
        d = f"M {x0} 182 Q {128 + sx * 88} 224 {128 + sx * 50} 236"
        body += path(d, fill="none", stroke=EDGE, stroke_width=30, stroke_linecap="round")
        body += path(d, fill="none", stroke=SUIT, stroke_width=21, stroke_linecap="round")
        body += circle(128 + sx * 48, 236, 15, fill="#9AA4C4", stroke=EDGE, stroke_width=5)
    # antenna
    body += path("M 170 70 L 186 26", stroke=EDGE, stroke_width=6, stroke_linecap="round")
    body += circle(187, 22, 10, fill="#FF5A7A", stroke=EDGE, stroke_width=4)
    # helmet shell with ear pods, glass visor with the face inside
    for sx in (-1, 1):
        body += rect(128 + sx * 100 - 14, 130, 28, 56, 12, fill="#FF9A5A", stroke=EDGE, stroke_width=5)
    body += ellipse(128, 156, 100, 92, fill="url(#helmet)", stroke=EDGE, stroke_width=7)
    body += ellipse(128, 160, 78, 64, fill="url(#glass)", stroke=EDGE, stroke_width=5)
    body += ellipse(128, 168, 62, 52, fill="url(#skin)")
    body += path("M 70 150 Q 90 110 128 112 Q 166 110 186 150 Q 160 132 128 138 Q 96 132 70 150 Z", fill="#6A4A3A")
    # glass highlight along the top edge, clear of the eyes
    body += path("M 70 132 Q 90 106 124 102", fill="none", stroke="#FFFFFF", stroke_width=8, stroke_linecap="round",
                 opacity=0.85)
    # suit collar
    body += path("M 80 238 Q 128 256 176 238 L 170 252 Q 128 264 86 252 Z", fill=SUIT, stroke=EDGE, stroke_width=4)
    body += circle(128, 248, 6, fill=CYAN, stroke=EDGE, stroke_width=2)
    return svg(s, s, body, defs)


def astronaut_face(kind):
    return bc.face_svg(kind, 128, 170, INK, spread=28, cheek="#FF9A9A")


def pieces():
    return {
        "background": background(),
        "box_floor": floor(),
        "box_wall_left": wall("left"),
        "box_wall_right": wall("right"),
        "box_back": back_panel(),
        "danger_line": danger_line(),
        "danger_zone": danger_zone(),
        "danger_sign": warning_sign(),
        "generator_body": astronaut_body(),
        "generator_face_normal": astronaut_face("normal"),
        "generator_face_drop": astronaut_face("drop"),
        "generator_face_bad": astronaut_face("bad"),
    }


def build():
    p = pieces()
    for name, text in p.items():
        write(ATLAS, name, text)
    write(SHOP_ATLAS, "bg_Space", bc.preview(p))
    bc.write_stage("Space", ATLAS, "#1A1C50")


if __name__ == "__main__":
    build()
