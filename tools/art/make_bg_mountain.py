"""The Mountain background: snow peaks over a pine forest and a flowered alpine meadow, a
container of lashed pine logs on a mossy stone slab, a climbing-rope danger line, and the dropper
(a mountain goat with a cow bell) with its three faces.

The pieces have the Kitchen's sizes (see bg_common.py); the box stands on the rock ledge at
y = 1600.
"""

import math
import random

import bg_common as bc
from svgkit import circle, darken, ellipse, fmt, group, lighten, linear, path, poly, radial, rect, smooth_closed, svg, write

ATLAS = "BG_Mountain"
SHOP_ATLAS = "ShopAtlas"

W, H = bc.W, bc.H
GROUND = bc.GROUND_Y
LOG = "#B0703E"
LOG_LIGHT = "#D89A62"
LOG_DARK = "#5E3418"
ROPE = "#F1D49A"
STONE = "#A49C94"
INK = "#3E2A20"


# ---- background ------------------------------------------------------------------------------


def ridge(points, base, fill, snow=None, snow_depth=0.0):
    """A mountain range through (x, y) peaks down to y = base; snow caps on peaks above the line."""
    d = f"M 0 {base} " + " ".join(f"L {fmt(x)} {fmt(y)}" for x, y in points) + f" L {W} {base} Z"
    out = path(d, fill=fill)
    if snow:
        for i in range(1, len(points) - 1):
            (x0, y0), (x, y), (x1, y1) = points[i - 1], points[i], points[i + 1]
            if y >= y0 or y >= y1:
                continue
            t = snow_depth
            lx, ly = x + (x0 - x) * t, y + (y0 - y) * t
            rx, ry = x + (x1 - x) * t, y + (y1 - y) * t
            zig = [(lx, ly), (x, y), (rx, ry)]
            # a ragged lower edge of the snow cap
            steps = 4
            for k in range(steps, -1, -1):
                px = rx + (lx - rx) * k / steps
                py = ry + (ly - ry) * k / steps + (14 if k % 2 else 0)
                zig.append((px, py))
            out += path(poly(zig), fill=snow)
    return out


def pine(x, y, h, col):
    """A layered pine tree whose trunk foot is at (x, y)."""
    w = h * 0.42
    out = rect(x - h * 0.035, y - h * 0.14, h * 0.07, h * 0.16, 0, fill="#6B4A34")
    for k in range(3):
        top = y - h + k * h * 0.24
        bot = y - h * 0.1 - (2 - k) * h * 0.16
        hw = w * (0.55 + k * 0.22)
        out += path(poly([(x, top), (x + hw, bot), (x - hw, bot)]), fill=col, stroke_linejoin="round",
                    stroke=col, stroke_width=6)
    return out


def flower(x, y, r, col):
    out = ""
    for k in range(5):
        a = math.radians(k * 72 - 90)
        out += circle(x + r * math.cos(a), y + r * math.sin(a), r * 0.62, fill=col)
    return out + circle(x, y, r * 0.5, fill="#FFD24A")


def background():
    defs = linear("sky", [(0, "#7CC4F0"), (0.45, "#B8E2FA"), (0.7, "#E4F5FF"), (1, "#F2FAFF")])
    defs += radial("sun", [(0, "#FFFBE0", 1), (0.35, "#FFF2B0", 0.9), (1, "#FFF2B0", 0)], cx=0.5, cy=0.5, r=0.5)
    defs += linear("meadow", [(0, "#9AD86E"), (1, "#63B24E")])
    defs += linear("rock", [(0, "#D8B48A"), (0.12, "#C49A6E"), (1, "#9A7250")])
    body = rect(0, 0, W, H, 0, fill="url(#sky)")
    body += circle(880, 330, 200, fill="url(#sun)")
    body += circle(880, 330, 62, fill="#FFF6C8")
    # soft clouds
    for cx, cy, s in ((210, 560, 1.0), (760, 620, 0.8), (140, 240, 0.7)):
        body += group(ellipse(cx, cy, 90 * s, 30 * s, fill="#FFFFFF") + ellipse(cx - 40 * s, cy - 18 * s, 50 * s, 34 * s, fill="#FFFFFF")
                      + ellipse(cx + 34 * s, cy - 24 * s, 44 * s, 36 * s, fill="#FFFFFF"), opacity=0.9)
    # far range, pale and blue
    far = [(-40, 980), (90, 800), (200, 900), (330, 700), (470, 860), (600, 640), (760, 850), (880, 740), (1000, 880),
           (1120, 780)]
    body += ridge(far, 1300, "#B6C6EA", snow="#FFFFFF", snow_depth=0.34)
    # near range, deeper
    near = [(-40, 1100), (120, 930), (260, 1060), (420, 880), (580, 1060), (720, 920), (860, 1050), (980, 960),
            (1120, 1080)]
    body += ridge(near, 1400, "#7D9FD0", snow="#F4F8FF", snow_depth=0.26)
    # light side of the near peaks
    for x, y in near[1:-1:2]:
        body += path(poly([(x, y), (x + 60, y + 120), (x + 10, y + 140)]), fill="#FFFFFF", opacity=0.16)
    # pine forest in two rows
    rnd = random.Random(11)
    trees = ""
    for row, (y0, col, h0) in enumerate(((1230, "#4E9A78", 120), (1300, "#2F7A5A", 150))):
        x = -30 + row * 40
        while x < W + 40:
            h = h0 * rnd.uniform(0.8, 1.15)
            trees += pine(x, y0 + rnd.uniform(-10, 16), h, col)
            x += rnd.uniform(46, 70)
    body += trees
    # alpine meadow rolling down to the ledge
    body += path(f"M 0 1330 Q 270 1270 540 1320 T {W} 1300 L {W} {GROUND} L 0 {GROUND} Z", fill="url(#meadow)")
    body += path(f"M 0 1420 Q 300 1380 600 1430 T {W} 1410 L {W} {GROUND} L 0 {GROUND} Z", fill="#74C25A", opacity=0.7)
    for _ in range(70):
        x, y = rnd.uniform(10, W - 10), rnd.uniform(1350, GROUND - 20)
        col = rnd.choice(("#FFFFFF", "#FFE35A", "#FF9EC0", "#B89CFF"))
        body += flower(x, y, rnd.uniform(5, 8), col)
    # rock ledge the container stands on
    body += rect(0, GROUND, W, H - GROUND, 0, fill="url(#rock)")
    body += path(f"M 0 {GROUND + 6} Q 180 {GROUND - 10} 360 {GROUND + 4} T 720 {GROUND} T {W} {GROUND + 2} L {W} {GROUND + 24} "
                 f"L 0 {GROUND + 24} Z", fill="#E6C8A0")
    stones = ""
    for _ in range(26):
        x, y = rnd.uniform(0, W), rnd.uniform(GROUND + 60, H - 20)
        rx = rnd.uniform(40, 90)
        stones += ellipse(x, y, rx, rx * 0.45, fill=rnd.choice(("#B0A69A", "#A39A90", "#C2B8AC")), stroke="#7A6A5C",
                          stroke_width=4)
        stones += ellipse(x - rx * 0.2, y - rx * 0.15, rx * 0.45, rx * 0.14, fill="#FFFFFF", opacity=0.2)
    body += stones
    # tufts of grass and flowers hanging over the ledge
    for x in range(20, W, 90):
        body += path(f"M {x} {GROUND + 4} q 10 -40 22 0 q 8 -30 18 0 q 12 -36 20 2 Z", fill="#5CAE48")
    for x, y, col in ((40, 1700, "#FF9EC0"), (1030, 1750, "#FFE35A"), (60, 1860, "#FFFFFF"), (1010, 1880, "#B89CFF")):
        body += flower(x, y, 10, col)
    # a mountain hut's signpost at the left edge
    body += rect(24, 1420, 12, 190, 4, fill="#7A4E2C")
    body += path("M 0 1440 L 58 1440 L 70 1458 L 58 1476 L 0 1476 Z", fill="#E1A866", stroke="#7A4E2C", stroke_width=5,
                 stroke_linejoin="round")
    body += ellipse(W / 2, GROUND + 14, bc.OUTER_W / 2 + 20, 18, fill="#4E4438", opacity=0.22)
    return svg(W, H, body, defs)


# ---- container pieces ------------------------------------------------------------------------


def wall(side):
    """A pine log lashed with rope; the lit edge faces the inside of the box."""
    w, h = bc.WALL_W, bc.WALL_H
    stops = [(0, LOG_LIGHT), (0.5, LOG), (1, darken(LOG, 0.18))]
    defs = linear("log", stops if side == "left" else list(reversed([(1 - o, c) for o, c in stops])), 0, 0, 1, 0)
    body = rect(3, 3, w - 6, h - 6, 17, fill="url(#log)", stroke=LOG_DARK, stroke_width=6)
    inner_x = w - 15 if side == "left" else 9
    body += rect(inner_x, 40, 6, h - 80, 3, fill="#FFFFFF", opacity=0.3)
    rnd = random.Random(21 if side == "left" else 22)
    for _ in range(9):  # bark cracks
        y0 = rnd.uniform(60, h - 160)
        x0 = rnd.uniform(12, w - 12)
        body += path(f"M {fmt(x0)} {fmt(y0)} q {fmt(rnd.uniform(-4, 4))} 40 0 {fmt(rnd.uniform(60, 110))}", fill="none",
                     stroke=LOG_DARK, stroke_width=3, stroke_linecap="round", opacity=0.35)
    for by in (170, h * 0.55, h - 70):  # rope lashings
        for k in range(3):
            y = by + k * 12
            body += path(f"M 2 {fmt(y)} L {w - 2} {fmt(y - 8)}", stroke="#9C7A44", stroke_width=10, stroke_linecap="round")
            body += path(f"M 2 {fmt(y)} L {w - 2} {fmt(y - 8)}", stroke=ROPE, stroke_width=6, stroke_linecap="round")
    # cut end of the log: tree rings
    body += ellipse(w / 2, 20, 16, 13, fill="#F0C890", stroke=LOG_DARK, stroke_width=4)
    body += ellipse(w / 2, 20, 9, 7, fill="none", stroke="#C8945C", stroke_width=2.5)
    body += circle(w / 2, 20, 2.5, fill="#C8945C")
    return svg(w, h, body, defs)


def floor():
    """A slab of grey stone with moss along its top."""
    w, h = bc.OUTER_W, bc.FLOOR_H
    defs = linear("slab", [(0, "#C9C1B8"), (0.4, STONE), (1, "#7C746C")])
    body = rect(3, 3, w - 6, h - 6, 18, fill="url(#slab)", stroke="#5A524B", stroke_width=6)
    body += rect(20, 10, w - 40, 5, 2.5, fill="#FFFFFF", opacity=0.35)
    for x0, pts in ((160, "l 14 12 l -6 14 l 10 10"), (520, "l -10 14 l 12 10"), (780, "l 8 12 l -4 16")):
        body += path(f"M {x0} 8 {pts}", fill="none", stroke="#5A524B", stroke_width=3, stroke_linecap="round",
                     opacity=0.6)
    rnd = random.Random(31)
    moss = ""
    x = 30
    while x < w - 60:
        ln = rnd.uniform(60, 140)
        moss += path(f"M {fmt(x)} 6 q {fmt(ln / 2)} {fmt(rnd.uniform(8, 14))} {fmt(ln)} 0 Z", fill="#7CC25A",
                     stroke="#4E9A3C", stroke_width=3, stroke_linejoin="round")
        x += ln + rnd.uniform(60, 160)
    body += moss
    return svg(w, h, body, defs)


def back_panel():
    """Cold, clear air behind the fruits: a faint frost with an altitude gauge along the right."""
    w, h = bc.INNER_W, bc.WALL_H
    defs = linear("frost", [(0, "#FFFFFF", 0.55), (1, "#E4F3FF", 0.32)])
    body = rect(0, 0, w, h, 0, fill="url(#frost)")
    body += path(f"M 60 {h * 0.12} L 170 {h * 0.12 - 80}", stroke="#FFFFFF", stroke_width=18, stroke_linecap="round",
                 opacity=0.45)
    body += path(f"M 60 {h * 0.2} L 110 {h * 0.2 - 36}", stroke="#FFFFFF", stroke_width=12, stroke_linecap="round",
                 opacity=0.4)
    for k in range(1, 10):
        y = h - k * 100
        size = 14 if k % 2 == 0 else 9
        body += path(poly([(w - 24, y), (w - 24 - size * 1.6, y - size), (w - 24 - size * 1.6, y + size)]),
                     fill="#8FB4DA", opacity=0.45)
    return svg(w, h, body, defs)


def danger_line():
    """A red climbing rope with white twists, tied off at both ends."""
    w, h = bc.INNER_W, 24
    body = rect(4, 5, w - 8, 14, 7, fill="#E8384A", stroke="#9E1626", stroke_width=3)
    for x in range(14, w - 14, 22):
        body += path(f"M {x} 6 L {x + 10} 18", stroke="#FFFFFF", stroke_width=4, stroke_linecap="round", opacity=0.85)
    for x in (14, w - 14):
        body += circle(x, 12, 10, fill="#FFD23F", stroke="#9E1626", stroke_width=3)
    return svg(w, h, body)


def danger_zone():
    w, h = bc.INNER_W, 160
    defs = linear("dz", [(0, "#FF4F5E", 0.42), (1, "#FF4F5E", 0)])
    defs += f'<clipPath id="dzc"><rect x="0" y="0" width="{w}" height="{h}"/></clipPath>'
    body = rect(0, 0, w, h, 0, fill="url(#dz)")
    # a row of little snowy peaks along the top edge
    peaks = [(0, 0)]
    for k in range(0, 20):
        peaks += [(k * 43 + 21.5, 34), (k * 43 + 43, 0)]
    body += group(path(poly(peaks), fill="#FFFFFF", opacity=0.28), clip_path="url(#dzc)")
    return svg(w, h, body, defs)


def warning_sign():
    """A yellow diamond trail sign on a little post, with a red exclamation mark."""
    s = bc.SIGN
    body = path("M 64 6 Q 68 6 72 10 L 118 56 Q 122 64 118 72 L 72 118 Q 64 124 56 118 L 10 72 Q 6 64 10 56 L 56 10 "
                "Q 60 6 64 6 Z", fill="#FFD23F", stroke="#B8202E", stroke_width=8, stroke_linejoin="round")
    body += path("M 64 22 L 104 64 L 64 106 L 24 64 Z", fill="none", stroke="#F2A93A", stroke_width=3)
    body += rect(57, 34, 14, 42, 7, fill="#B8202E")
    body += circle(64, 90, 8, fill="#B8202E")
    return svg(s, s, body)


# ---- the dropper: a mountain goat ------------------------------------------------------------

FUR = "#FFF8EE"
FUR_SHADE = "#E6D8C4"
EDGE = "#7A5A40"
HORN = "#C9A878"


def goat_body():
    s = bc.DROPPER
    defs = radial("fur", [(0, "#FFFFFF"), (0.6, FUR), (1, FUR_SHADE)], cx=0.4, cy=0.35, r=0.75)
    defs += linear("horn", [(0, "#E9D2A8"), (1, "#A88454")])
    body = ""
    # front legs reach down to the hand slot, dark hooves at the ends
    for sx in (-1, 1):
        x0 = 128 + sx * 66
        d = f"M {x0} 184 Q {128 + sx * 84} 226 {128 + sx * 50} 236"
        body += path(d, fill="none", stroke=EDGE, stroke_width=26, stroke_linecap="round")
        body += path(d, fill="none", stroke=FUR, stroke_width=17, stroke_linecap="round")
        body += ellipse(128 + sx * 48, 238, 15, 12, fill="#5A4638", stroke="#3A2A20", stroke_width=4)
        body += path(f"M {128 + sx * 48} 228 L {128 + sx * 48} 248", stroke="#3A2A20", stroke_width=3)
    # curled horns behind the head
    for sx in (-1, 1):
        hx = 128 + sx * 40
        d = (f"M {hx} 104 C {hx + sx * 8} 58 {hx + sx * 50} 40 {hx + sx * 64} 70 "
             f"C {hx + sx * 72} 94 {hx + sx * 52} 110 {hx + sx * 42} 96")
        body += path(d, fill="none", stroke=EDGE, stroke_width=26, stroke_linecap="round")
        body += path(d, fill="none", stroke="url(#horn)", stroke_width=17, stroke_linecap="round")
        for t in (0.3, 0.55):
            body += circle(hx + sx * 64 * t * 1.1, 68 - 10 * t, 2.5, fill=EDGE, opacity=0.5)
    # floppy ears
    for sx in (-1, 1):
        body += ellipse(128 + sx * 94, 128, 32, 15, fill=FUR, stroke=EDGE, stroke_width=6,
                        transform=f"rotate({sx * 20} {128 + sx * 94} 128)")
        body += ellipse(128 + sx * 96, 129, 18, 7, fill="#FFB8B0", transform=f"rotate({sx * 20} {128 + sx * 96} 129)")
    # head, with a tuft on top and a lighter muzzle
    body += ellipse(128, 158, 84, 70, fill="url(#fur)", stroke=EDGE, stroke_width=7)
    body += path("M 104 96 Q 112 74 124 92 Q 132 70 142 92 Q 154 76 156 100 Z", fill=FUR, stroke=EDGE, stroke_width=5,
                 stroke_linejoin="round")
    body += ellipse(128, 186, 40, 24, fill="#FFFFFF", opacity=0.7)
    # beard and a cow bell on a red collar
    body += path("M 112 222 Q 128 252 144 222 Z", fill=FUR_SHADE, stroke=EDGE, stroke_width=4, stroke_linejoin="round")
    body += path("M 84 214 Q 128 234 172 214", fill="none", stroke="#D8373F", stroke_width=9, stroke_linecap="round")
    body += path("M 158 218 L 176 218 L 180 240 L 154 240 Z", fill="#F5C542", stroke="#8A6418", stroke_width=4,
                 stroke_linejoin="round")
    body += circle(167, 243, 4, fill="#8A6418")
    body += ellipse(92, 118, 18, 9, fill="#FFFFFF", opacity=0.7, transform="rotate(-25 92 118)")
    return svg(s, s, body, defs)


def goat_face(kind):
    return bc.face_svg(kind, 128, 160, INK, cheek="#FFA8A8")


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
        "generator_body": goat_body(),
        "generator_face_normal": goat_face("normal"),
        "generator_face_drop": goat_face("drop"),
        "generator_face_bad": goat_face("bad"),
    }


def build():
    p = pieces()
    for name, text in p.items():
        write(ATLAS, name, text)
    write(SHOP_ATLAS, "bg_Mountain", bc.preview(p))
    bc.write_stage("Mountain", ATLAS, "#B8E2FA")


if __name__ == "__main__":
    build()
