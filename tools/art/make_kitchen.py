"""The Kitchen background: the wall-and-counter picture, the wooden container in pieces,
the danger marker, and the dropper character (a little chef) with its three faces.

Sizes are in reference pixels of the 1080 x 1920 canvas, so the pieces line up when drawn
at their natural size: container outer width 940 (walls 40 + inner 860), walls 1080 high,
floor 56 high, counter top at y = 1600.
"""

import math
import random

from svgkit import circle, darken, ellipse, fmt, group, lighten, linear, path, poly, radial, rect, svg, write

ATLAS = "BG_Kitchen"

W, H = 1080, 1920
COUNTER_Y = 1600
INNER_W = 860
WALL_W = 40
WALL_H = 1080
FLOOR_H = 56
OUTER_W = INNER_W + 2 * WALL_W

WOOD = "#D08A50"
WOOD_LIGHT = "#E8AC70"
WOOD_DARK = "#7A4622"
INK = "#4A2C22"


# ---- background ------------------------------------------------------------------------------


def window(x, y, w, h):
    out = rect(x - 18, y - 18, w + 36, h + 36, 22, fill="#E9C9A0", stroke="#C99C6C", stroke_width=6)
    out += rect(x, y, w, h, 10, fill="url(#sky)")
    out += group(
        ellipse(x + w * 0.3, y + h * 0.35, 46, 20, fill="#FFFFFF")
        + ellipse(x + w * 0.3 + 34, y + h * 0.35 - 14, 30, 20, fill="#FFFFFF")
        + ellipse(x + w * 0.72, y + h * 0.62, 40, 16, fill="#FFFFFF")
        + ellipse(x + w * 0.72 + 26, y + h * 0.62 - 10, 24, 16, fill="#FFFFFF"),
        opacity=0.85,
    )
    out += rect(x + w / 2 - 7, y, 14, h, 0, fill="#E9C9A0")
    out += rect(x, y + h / 2 - 7, w, 14, 0, fill="#E9C9A0")
    out += rect(x - 30, y + h + 12, w + 60, 22, 11, fill="#E2B98A", stroke="#C99C6C", stroke_width=5)
    # a small potted herb on the sill
    px = x + w - 70
    out += path(f"M {px - 30} {y + h + 12} L {px + 30} {y + h + 12} L {px + 22} {y + h - 34} L {px - 22} {y + h - 34} Z",
                fill="#E98E6A", stroke="#C46A4A", stroke_width=5, stroke_linejoin="round")
    for a, ln in ((-120, 60), (-90, 70), (-60, 60), (-150, 44), (-30, 44)):
        r = math.radians(a)
        tx, ty = px + ln * math.cos(r), y + h - 34 + ln * math.sin(r)
        out += path(f"M {px} {y + h - 34} Q {fmt((px + tx) / 2 - 10)} {fmt((y + h - 34 + ty) / 2)} {fmt(tx)} {fmt(ty)}",
                    fill="none", stroke="#7CBF6A", stroke_width=12, stroke_linecap="round")
    return out


def shelf_jars(y):
    out = rect(640, y, 360, 22, 8, fill="#DDA673", stroke="#B97E4C", stroke_width=5)
    out += path(f"M 680 {y + 22} L 680 {y + 60} L 700 {y + 22} Z", fill="#C99160")
    out += path(f"M 960 {y + 22} L 960 {y + 60} L 940 {y + 22} Z", fill="#C99160")
    jars = [(690, 70, 96, "#F7D9A8"), (792, 62, 126, "#F2C7B2"), (888, 80, 84, "#D9E7C0")]
    for x, w, h, col in jars:
        top = y - h
        out += rect(x, top + 16, w, h - 16, 14, fill=col, stroke=darken(col, 0.22), stroke_width=5)
        out += rect(x - 4, top, w + 8, 22, 8, fill="#E0A872", stroke="#B97E4C", stroke_width=5)
        out += rect(x + 14, top + 44, w - 28, 24, 6, fill="#FFFFFF", opacity=0.6)
    return out


def utensils():
    out = ""
    out += rect(90, 676, 200, 14, 7, fill="#C9A27A")
    items = [(120, "ladle"), (170, "spatula"), (220, "whisk"), (262, "spoon")]
    for x, kind in items:
        out += circle(x, 683, 8, fill="#A8825C")
        out += rect(x - 5, 690, 10, 150, 5, fill="#D7B48C", stroke="#B08A62", stroke_width=4)
        if kind == "ladle":
            out += path(f"M {x - 28} 840 A 28 28 0 0 0 {x + 28} 840 Z", fill="#D7B48C", stroke="#B08A62", stroke_width=4)
        elif kind == "spatula":
            out += rect(x - 20, 836, 40, 56, 10, fill="#D7B48C", stroke="#B08A62", stroke_width=4)
        elif kind == "whisk":
            for dx in (-14, -5, 5, 14):
                out += path(f"M {x} 836 Q {x + dx * 2} 880 {x} 906", fill="none", stroke="#C0A080", stroke_width=4)
        else:
            out += ellipse(x, 856, 16, 24, fill="#D7B48C", stroke="#B08A62", stroke_width=4)
    return group(out, opacity=0.85)


def background():
    defs = linear("wall", [(0, "#FFF6E6"), (0.6, "#FDEBD0"), (1, "#F8DDB8")])
    defs += linear("sky", [(0, "#9ED8F5"), (1, "#D8F1FF")])
    defs += linear("counter", [(0, "#F0C08A"), (1, "#DDA46A")])
    defs += linear("cabinet", [(0, "#D9985E"), (1, "#C07E48")])
    defs += radial("glow", [(0, "#FFFFFF", 0.55), (1, "#FFFFFF", 0)], cx=0.5, cy=0.45, r=0.55)
    body = rect(0, 0, W, H, 0, fill="url(#wall)")
    # faint diamond pattern on the upper wall
    pat = ""
    for j in range(0, 14):
        for i in range(0, 10):
            x = i * 120 + (60 if j % 2 else 0)
            y = 40 + j * 90
            pat += path(poly([(x, y - 16), (x + 16, y), (x, y + 16), (x - 16, y)]), fill="#F4D9B4")
    body += group(pat, opacity=0.5)
    body += rect(0, 0, W, H, 0, fill="url(#glow)")
    # tiled backsplash above the counter
    tiles_top = 1240
    body += rect(0, tiles_top, W, COUNTER_Y - tiles_top, 0, fill="#FBEFDC")
    tile = ""
    for j in range(0, 5):
        y = tiles_top + j * 72
        tile += path(f"M 0 {y} L {W} {y}", stroke="#EED6B6", stroke_width=5)
        for i in range(0, 16):
            x = i * 90 + (45 if j % 2 else 0)
            tile += path(f"M {x} {y} L {x} {y + 72}", stroke="#EED6B6", stroke_width=5)
    body += group(tile, clip_path="url(#tilesclip)")
    defs += f'<clipPath id="tilesclip"><rect x="0" y="{tiles_top}" width="{W}" height="{COUNTER_Y - tiles_top}"/></clipPath>'
    body += rect(0, tiles_top - 14, W, 16, 0, fill="#EFD3AE")
    # window, shelf and utensils sit outside the container's footprint or behind its back panel
    body += window(70, 170, 330, 300)
    body += shelf_jars(420)
    body += utensils()
    # counter and cabinets
    body += rect(0, COUNTER_Y, W, 60, 0, fill="url(#counter)")
    body += rect(0, COUNTER_Y, W, 10, 0, fill="#F8D3A4")
    body += rect(0, COUNTER_Y + 56, W, 10, 0, fill="#B7773F", opacity=0.7)
    body += rect(0, COUNTER_Y + 66, W, H - COUNTER_Y - 66, 0, fill="url(#cabinet)")
    for x in (30, 560):
        body += rect(x, COUNTER_Y + 100, 490, 300, 26, fill="none", stroke="#E4AA74", stroke_width=8, opacity=0.8)
        body += rect(x + 200, COUNTER_Y + 140, 90, 18, 9, fill="#F3CFA0", stroke="#A86A38", stroke_width=4)
    # a soft shadow where the container stands
    body += ellipse(W / 2, COUNTER_Y + 14, OUTER_W / 2 + 20, 18, fill="#8A5A30", opacity=0.18)
    return svg(W, H, body, defs)


# ---- container pieces ------------------------------------------------------------------------


def grain(x, y, w, h, seed, vertical):
    rnd = random.Random(seed)
    out = ""
    for _ in range(6 if vertical else 9):
        if vertical:
            gx = x + rnd.uniform(w * 0.28, w * 0.72)
            y0 = y + rnd.uniform(40, h * 0.4)
            y1 = y0 + rnd.uniform(120, h * 0.5)
            out += path(f"M {fmt(gx)} {fmt(y0)} Q {fmt(gx + rnd.uniform(-5, 5))} {fmt((y0 + y1) / 2)} {fmt(gx)} {fmt(y1)}",
                        fill="none", stroke=WOOD_DARK, stroke_width=3, stroke_linecap="round", opacity=0.25)
        else:
            gy = y + rnd.uniform(h * 0.3, h * 0.75)
            x0 = x + rnd.uniform(20, w * 0.7)
            x1 = x0 + rnd.uniform(60, 200)
            out += path(f"M {fmt(x0)} {fmt(gy)} Q {fmt((x0 + x1) / 2)} {fmt(gy + rnd.uniform(-3, 3))} {fmt(x1)} {fmt(gy)}",
                        fill="none", stroke=WOOD_DARK, stroke_width=3, stroke_linecap="round", opacity=0.25)
    return out


def wall(side):
    """A thick wooden post with a round cap; the lit edge faces the inside of the box."""
    w, h = WALL_W, WALL_H
    defs = linear("post", [(0, WOOD_LIGHT), (0.5, WOOD), (1, darken(WOOD, 0.12))], 0, 0, 1, 0)
    if side == "right":
        defs = linear("post", [(0, darken(WOOD, 0.12)), (0.5, WOOD), (1, WOOD_LIGHT)], 0, 0, 1, 0)
    body = rect(3, 3, w - 6, h - 6, 17, fill="url(#post)", stroke=WOOD_DARK, stroke_width=6)
    inner_x = w - 15 if side == "left" else 9
    body += rect(inner_x, 26, 6, h - 52, 3, fill="#FFFFFF", opacity=0.35)
    body += grain(3, 3, w - 6, h - 6, 5 if side == "left" else 6, True)
    # bolts where the post meets the floor and halfway up
    for by in (h * 0.5, h - 40):
        body += circle(w / 2, by, 6, fill="#B46E3A", stroke=WOOD_DARK, stroke_width=3)
    body += circle(w / 2, 22, 11, fill=WOOD_LIGHT, stroke=WOOD_DARK, stroke_width=4)
    return svg(w, h, body, defs)


def floor():
    w, h = OUTER_W, FLOOR_H
    defs = linear("plank", [(0, WOOD_LIGHT), (0.45, WOOD), (1, darken(WOOD, 0.15))])
    body = rect(3, 3, w - 6, h - 6, 18, fill="url(#plank)", stroke=WOOD_DARK, stroke_width=6)
    body += rect(20, 9, w - 40, 6, 3, fill="#FFFFFF", opacity=0.35)
    for x in (w * 0.34, w * 0.67):
        body += path(f"M {fmt(x)} 8 L {fmt(x)} {h - 8}", stroke=WOOD_DARK, stroke_width=4, opacity=0.45)
    body += grain(3, 3, w - 6, h - 6, 9, False)
    return svg(w, h, body, defs)


def back_panel():
    """Pale glass behind the fruits: it tells the box apart from the wall without competing."""
    w, h = INNER_W, WALL_H
    defs = linear("glass", [(0, "#FFFFFF", 0.55), (1, "#FFF4E0", 0.3)])
    body = rect(0, 0, w, h, 0, fill="url(#glass)")
    body += path(f"M 60 {h * 0.12} L 170 {h * 0.12 - 80}", stroke="#FFFFFF", stroke_width=18, stroke_linecap="round", opacity=0.45)
    body += path(f"M 60 {h * 0.2} L 110 {h * 0.2 - 36}", stroke="#FFFFFF", stroke_width=12, stroke_linecap="round", opacity=0.4)
    # measuring ticks along one side, like a kitchen jar
    for k in range(1, 10):
        y = h - k * 100
        ln = 36 if k % 2 == 0 else 20
        body += rect(w - 22 - ln, y - 3, ln, 6, 3, fill="#D9B48A", opacity=0.45)
    return svg(w, h, body, defs)


def danger_line():
    w, h = INNER_W, 24
    body = ""
    gap = 20
    n = 14
    dash = (w - 12 - (n - 1) * gap) / n  # whole dashes end flush at both sides
    for i in range(n):
        body += rect(6 + i * (dash + gap), 4, dash, 16, 8, fill="#FF4F5E", stroke="#B8202E", stroke_width=3)
    return svg(w, h, body)


def danger_zone():
    w, h = INNER_W, 160
    defs = linear("dz", [(0, "#FF4F5E", 0.42), (1, "#FF4F5E", 0)])
    defs += f'<clipPath id="dzc"><rect x="0" y="0" width="{w}" height="{h}"/></clipPath>'
    body = rect(0, 0, w, h, 0, fill="url(#dz)")
    stripes = ""
    for k in range(-4, 30):
        x = k * 48
        stripes += path(poly([(x, 0), (x + 22, 0), (x + 22 - 60, 60), (x - 60, 60)]), fill="#FFFFFF", opacity=0.22)
    body += group(stripes, clip_path="url(#dzc)")
    return svg(w, h, body, defs)


def warning_sign():
    """Triangle badge shown at the end of the danger line while a fruit is in the zone."""
    s = 128
    body = path("M 64 10 Q 70 10 74 17 L 120 100 Q 124 110 114 114 L 14 114 Q 4 110 8 100 L 54 17 Q 58 10 64 10 Z",
                fill="#FFD23F", stroke="#B8202E", stroke_width=8, stroke_linejoin="round")
    body += rect(57, 40, 14, 44, 7, fill="#B8202E")
    body += circle(64, 98, 8, fill="#B8202E")
    return svg(s, s, body)


# ---- the dropper: a little chef --------------------------------------------------------------

CHEF_SKIN = "#FFE0BD"
CHEF_EDGE = "#9A5A3A"


def chef_body():
    s = 256
    defs = radial("skin", [(0, "#FFF1DE"), (0.6, CHEF_SKIN), (1, "#F6C59A")], cx=0.4, cy=0.35, r=0.75)
    defs += linear("hat", [(0, "#FFFFFF"), (1, "#EDE7E2")])
    body = ""
    # arms reach down to the hand slot below the character
    for sx in (-1, 1):
        x0 = 128 + sx * 70
        body += path(f"M {x0} 178 Q {128 + sx * 86} 224 {128 + sx * 50} 236", fill="none", stroke=CHEF_EDGE,
                     stroke_width=26, stroke_linecap="round")
        body += path(f"M {x0} 178 Q {128 + sx * 86} 224 {128 + sx * 50} 236", fill="none", stroke=CHEF_SKIN,
                     stroke_width=17, stroke_linecap="round")
        body += circle(128 + sx * 48, 236, 15, fill="#FFFFFF", stroke=CHEF_EDGE, stroke_width=5)
    body += ellipse(128, 160, 96, 74, fill="url(#skin)", stroke=CHEF_EDGE, stroke_width=7)
    # a little neckerchief knot at the bottom, well clear of the face
    body += path("M 112 226 L 128 216 L 144 226 L 128 236 Z", fill="#FF8C6B", stroke=CHEF_EDGE, stroke_width=5,
                 stroke_linejoin="round")
    # chef's hat
    body += rect(70, 70, 116, 30, 12, fill="url(#hat)", stroke=CHEF_EDGE, stroke_width=6)
    for cx, cy, r in ((86, 56, 28), (128, 44, 35), (170, 56, 28)):
        body += circle(cx, cy, r, fill="url(#hat)", stroke=CHEF_EDGE, stroke_width=6)
    body += path("M 66 62 Q 128 84 190 62 L 186 76 Q 128 94 70 76 Z", fill="url(#hat)")
    body += rect(72, 74, 112, 22, 10, fill="url(#hat)")
    body += path("M 74 88 L 182 88", stroke="#FF8C6B", stroke_width=8, stroke_linecap="round")
    body += ellipse(96, 118, 20, 10, fill="#FFFFFF", opacity=0.5, transform="rotate(-25 96 118)")
    return svg(s, s, body, defs)


def chef_face(kind):
    s = 256
    cx, cy = 128, 162
    out = ellipse(cx - 56, cy + 14, 15, 8, fill="#FF8C8C", opacity=0.6)
    out += ellipse(cx + 56, cy + 14, 15, 8, fill="#FF8C8C", opacity=0.6)

    def ln(d, w=7):
        return path(d, fill="none", stroke=INK, stroke_width=w, stroke_linecap="round", stroke_linejoin="round")

    if kind == "normal":
        for sx in (-1, 1):
            x = cx + sx * 32
            out += ellipse(x, cy - 6, 11, 15, fill=INK) + circle(x - 3, cy - 12, 4.5, fill="#FFFFFF")
        out += ln(f"M {cx - 16} {cy + 14} Q {cx} {cy + 30} {cx + 16} {cy + 14}")
    elif kind == "drop":
        # squeezed eyes and a cheerful shout as the fruit goes
        for sx in (-1, 1):
            x = cx + sx * 32
            out += ln(f"M {x - 12 * sx} {cy - 16} L {x + 8 * sx} {cy - 6} L {x - 12 * sx} {cy + 4}", 7)
        out += path(f"M {cx - 18} {cy + 12} Q {cx} {cy + 8} {cx + 18} {cy + 12} Q {cx + 16} {cy + 38} {cx} {cy + 38} "
                    f"Q {cx - 16} {cy + 38} {cx - 18} {cy + 12} Z", fill="#6A1C2C", stroke=INK, stroke_width=5,
                    stroke_linejoin="round")
        out += ellipse(cx, cy + 31, 9, 5, fill="#FF7A8C")
    else:
        for sx in (-1, 1):
            x = cx + sx * 32
            out += ellipse(x, cy - 2, 9, 12, fill=INK) + circle(x - 2.5, cy - 7, 3.5, fill="#FFFFFF")
            out += ln(f"M {x + sx * 16} {cy - 18} L {x - sx * 12} {cy - 28}", 6)
        out += ln(f"M {cx - 18} {cy + 26} Q {cx - 9} {cy + 16} {cx} {cy + 22} Q {cx + 9} {cy + 16} {cx + 18} {cy + 26}", 6)
        dx, dy = cx + 70, cy - 34
        out += path(f"M {dx} {dy - 16} C {dx + 4} {dy - 6} {dx + 11} {dy} {dx + 11} {dy + 7} A 11 11 0 0 1 {dx - 11} "
                    f"{dy + 7} C {dx - 11} {dy} {dx - 4} {dy - 6} {dx} {dy - 16} Z", fill="#8FD8FF", stroke="#2F7FC0",
                    stroke_width=3, stroke_linejoin="round")
    return svg(s, s, out)


def build():
    write(ATLAS, "background", background())
    write(ATLAS, "box_floor", floor())
    write(ATLAS, "box_wall_left", wall("left"))
    write(ATLAS, "box_wall_right", wall("right"))
    write(ATLAS, "box_back", back_panel())
    write(ATLAS, "danger_line", danger_line())
    write(ATLAS, "danger_zone", danger_zone())
    write(ATLAS, "danger_sign", warning_sign())
    write(ATLAS, "generator_body", chef_body())
    write(ATLAS, "generator_face_normal", chef_face("normal"))
    write(ATLAS, "generator_face_drop", chef_face("drop"))
    write(ATLAS, "generator_face_bad", chef_face("bad"))


if __name__ == "__main__":
    build()
