"""The Tessaly background: a sunny Mediterranean island. White cube houses with blue domes climb
the hills above a deep blue sea, olive trees stand on the slopes, and the box stands on a
whitewashed terrace with pots of red geraniums. The container is made of white plaster pillars
with blue trim on a blue-and-white meander floor, the danger line is a rope of red-and-white
floats, and the dropper is a little octopus in a sailor's cap.

Sprite names and sizes are Kitchen's (see make_kitchen), so the stage template only swaps atlases.
"""

import math
import random
import sys

import stage_kit
from svgkit import circle, ellipse, fmt, group, linear, path, poly, radial, rect, svg

ATLAS = "BG_Tessaly"
NAME = "Tessaly"
LOBBY = {"UIBGColor": "#D9EEFF", "UIBotTabColor": "#F4FAFF", "UIBotTabSelectedColor": "#6FB8F0"}

W, H = 1080, 1920
COUNTER_Y = 1600
INNER_W, WALL_W, WALL_H, FLOOR_H = 860, 40, 1080, 56
OUTER_W = INNER_W + 2 * WALL_W
INK = "#2A2350"
AEGEAN = "#1F6FC8"
DOME = "#2A7BE0"
WHITE = "#FFFFFF"
SHADE = "#DCE6F2"


def house(x, base, w, h, dome=False, door="#2A7BE0"):
    """A whitewashed cube with a blue door and window; some carry a blue dome."""
    out = rect(x, base - h, w, h, 6, fill=WHITE, stroke="#B8C8DC", stroke_width=4)
    out += rect(x + w - 14, base - h + 4, 10, h - 8, 3, fill=SHADE)
    out += rect(x + w * 0.2, base - h * 0.55, w * 0.22, h * 0.55, 8, fill=door)
    out += rect(x + w * 0.58, base - h * 0.7, w * 0.2, w * 0.2, 4, fill="#5DA8F0", stroke="#1E5AA8", stroke_width=3)
    if dome:
        cx, r = x + w / 2, w * 0.36
        out += rect(cx - r - 4, base - h - 10, 2 * r + 8, 12, 4, fill=WHITE, stroke="#B8C8DC", stroke_width=3)
        out += path(f"M {fmt(cx - r)} {base - h - 10} A {fmt(r)} {fmt(r * 1.05)} 0 0 1 {fmt(cx + r)} {base - h - 10} Z",
                    fill=DOME, stroke="#164E9A", stroke_width=4)
        out += path(f"M {fmt(cx - r * 0.55)} {fmt(base - h - 10 - r * 0.55)} Q {fmt(cx - r * 0.2)} {fmt(base - h - 10 - r * 0.9)} "
                    f"{fmt(cx + r * 0.1)} {fmt(base - h - 10 - r * 0.98)}", fill="none", stroke="#FFFFFF",
                    stroke_width=5, opacity=0.5, stroke_linecap="round")
        out += rect(cx - 3, base - h - 10 - r * 1.05 - 26, 6, 28, 2, fill="#F2F2F2", stroke="#9AA8BC", stroke_width=2)
        out += rect(cx - 12, base - h - 10 - r * 1.05 - 18, 24, 6, 2, fill="#F2F2F2", stroke="#9AA8BC", stroke_width=2)
    return out


def olive_tree(x, base, s):
    out = path(f"M {x} {base} Q {x - 10 * s} {base - 50 * s} {x + 4 * s} {base - 90 * s}", fill="none",
               stroke="#7A5A3A", stroke_width=14 * s, stroke_linecap="round")
    for dx, dy, r in ((-34, -110, 36), (10, -130, 42), (44, -100, 32), (-6, -88, 30)):
        out += ellipse(x + dx * s, base + dy * s, r * s, r * 0.7 * s, fill="#8AA65A", stroke="#5E7A3A", stroke_width=4)
    for dx, dy in ((-30, -112), (18, -136), (40, -96), (0, -92)):
        out += ellipse(x + dx * s, base + dy * s, 6 * s, 4 * s, fill="#4A4A6A")
    return out


def background():
    defs = linear("sky", [(0, "#6EC2FF"), (0.5, "#AEE0FF"), (1, "#E6F6FF")])
    defs += linear("sea", [(0, "#3A9AE8"), (1, "#1B5FB8")])
    defs += linear("hill", [(0, "#F4E2C0"), (1, "#E2C896")])
    defs += linear("terrace", [(0, "#FFFFFF"), (1, "#E8EEF6")])
    defs += radial("sun", [(0, "#FFF6C0"), (0.6, "#FFE066"), (1, "#FFC83D")], cx=0.5, cy=0.5, r=0.5)
    body = rect(0, 0, W, H, 0, fill="url(#sky)")
    # the sun with a soft ring
    body += circle(880, 200, 150, fill="#FFF3B0", opacity=0.35)
    body += circle(880, 200, 96, fill="url(#sun)")
    for x, y, s in ((200, 260, 1.0), (520, 160, 0.7)):
        body += group(ellipse(x, y, 90 * s, 28 * s, fill=WHITE) + ellipse(x + 40 * s, y - 20 * s, 50 * s, 28 * s, fill=WHITE),
                      opacity=0.85)
    # the sea with sparkles, the horizon low behind the box
    sea_y = 1020
    body += rect(0, sea_y, W, COUNTER_Y - sea_y, 0, fill="url(#sea)")
    rnd = random.Random(3)
    for _ in range(40):
        x, y = rnd.uniform(0, W), rnd.uniform(sea_y + 20, COUNTER_Y - 40)
        body += path(f"M {fmt(x)} {fmt(y)} q 14 -8 28 0", fill="none", stroke="#FFFFFF", stroke_width=4,
                     stroke_linecap="round", opacity=0.5)
    # a sailboat far out
    body += path(f"M 700 {sea_y + 70} L 790 {sea_y + 70} L 772 {sea_y + 88} L 716 {sea_y + 88} Z", fill="#FFFFFF",
                 stroke="#9AA8BC", stroke_width=3)
    body += path(f"M 746 {sea_y - 10} L 746 {sea_y + 68} L 700 {sea_y + 64} Z", fill="#FFFFFF", stroke="#9AA8BC",
                 stroke_width=3)
    body += path(f"M 752 {sea_y} L 752 {sea_y + 66} L 790 {sea_y + 62} Z", fill="#FF6F6F", stroke="#B84A4A",
                 stroke_width=3)
    # island hills left and right, with their village
    body += path(f"M -20 {sea_y + 40} Q 120 560 360 700 Q 430 760 470 {sea_y + 40} Z", fill="url(#hill)",
                 stroke="#D4B27A", stroke_width=5)
    body += path(f"M 1100 {sea_y + 60} Q 960 640 760 780 Q 690 840 660 {sea_y + 60} Z", fill="url(#hill)",
                 stroke="#D4B27A", stroke_width=5)
    for x, base, w, h, d in ((20, 820, 90, 80, False), (110, 760, 100, 96, True), (230, 860, 84, 70, False),
                             (320, 930, 92, 76, True), (40, 960, 110, 90, False), (180, 1000, 96, 70, True)):
        body += house(x, base, w, h, d)
    for x, base, w, h, d in ((930, 860, 100, 92, True), (820, 930, 92, 74, False), (960, 1000, 90, 80, False),
                             (720, 1010, 90, 70, True)):
        body += house(x, base, w, h, d)
    body += olive_tree(420, 900, 0.9) + olive_tree(690, 930, 0.8) + olive_tree(60, 700, 0.7)
    # a windmill on the far hill crest
    body += rect(240, 560, 50, 120, 10, fill=WHITE, stroke="#B8C8DC", stroke_width=4)
    body += path("M 236 564 Q 265 520 294 564 Z", fill="#C8643A", stroke="#8A4020", stroke_width=4)
    for a in (20, 110, 200, 290):
        r = math.radians(a)
        body += path(f"M 265 560 L {fmt(265 + 86 * math.cos(r))} {fmt(560 + 86 * math.sin(r))}", stroke="#9A7A5A",
                     stroke_width=5)
        body += path(poly([(265 + 30 * math.cos(r), 560 + 30 * math.sin(r)),
                           (265 + 84 * math.cos(r), 560 + 84 * math.sin(r)),
                           (265 + 84 * math.cos(r + 0.3), 560 + 84 * math.sin(r + 0.3)),
                           (265 + 30 * math.cos(r + 0.35), 560 + 30 * math.sin(r + 0.35))]),
                     fill="#FFFFFF", stroke="#B8C8DC", stroke_width=3, opacity=0.95)
    body += circle(265, 560, 9, fill="#7A5A3A")
    # the whitewashed terrace: a wall with a blue edge, stone slabs and geranium pots
    body += rect(0, COUNTER_Y - 10, W, H - COUNTER_Y + 10, 0, fill="url(#terrace)")
    body += rect(0, COUNTER_Y - 10, W, 22, 0, fill=AEGEAN)
    for j in range(4):
        y = COUNTER_Y + 60 + j * 80
        body += path(f"M 0 {y} L {W} {y}", stroke="#D6DEEA", stroke_width=5)
        for i in range(8):
            x = i * 150 + (75 if j % 2 else 0)
            body += path(f"M {x} {y} L {x} {y + 80}", stroke="#D6DEEA", stroke_width=5)
    for x in (40, 1000):
        body += path(f"M {x - 34} {COUNTER_Y + 120} L {x + 34} {COUNTER_Y + 120} L {x + 26} {COUNTER_Y + 200} "
                     f"L {x - 26} {COUNTER_Y + 200} Z", fill="#D9784A", stroke="#9A4A2A", stroke_width=5)
        for dx, dy in ((-20, 96), (4, 82), (24, 100), (-6, 108)):
            body += circle(x + dx, COUNTER_Y + dy, 14, fill="#F0344E", stroke="#A01A30", stroke_width=3)
        body += ellipse(x - 30, COUNTER_Y + 116, 16, 8, fill="#5E9A3A")
        body += ellipse(x + 30, COUNTER_Y + 116, 16, 8, fill="#5E9A3A")
    body += ellipse(W / 2, COUNTER_Y + 14, OUTER_W / 2 + 20, 16, fill="#2A4A7A", opacity=0.15)
    return svg(W, H, body, defs)


def wall(side):
    """A white plaster pillar with a blue stripe; the lit edge faces inwards."""
    w, h = WALL_W, WALL_H
    a, b = ("#FFFFFF", "#D6E0EE") if side == "left" else ("#D6E0EE", "#FFFFFF")
    defs = linear("pl", [(0, b), (0.45, "#F6F9FD"), (1, a)], 0, 0, 1, 0)
    body = rect(3, 3, w - 6, h - 6, 14, fill="url(#pl)", stroke="#5A7AA8", stroke_width=6)
    body += rect(w / 2 - 4, 40, 8, h - 80, 4, fill=DOME, opacity=0.85)
    for y in (h * 0.33, h * 0.66):
        body += rect(6, y - 6, w - 12, 12, 4, fill=DOME)
    body += rect(1, 6, w - 2, 26, 8, fill="#FFFFFF", stroke="#5A7AA8", stroke_width=5)
    body += rect(1, h - 36, w - 2, 30, 8, fill="#FFFFFF", stroke="#5A7AA8", stroke_width=5)
    return svg(w, h, body, defs)


def floor():
    """Blue-painted planks with a white meander band."""
    w, h = OUTER_W, FLOOR_H
    defs = linear("fl", [(0, "#3A8AE8"), (1, "#1E5AA8")])
    clip = f'<clipPath id="fc"><rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="16"/></clipPath>'
    inner = rect(0, 0, w, h, 0, fill="url(#fl)")
    key = ""
    step = 40
    for x in range(0, w + step, step):
        key += (f"M {x} 38 L {x} 16 L {x + 28} 16 L {x + 28} 32 L {x + 12} 32 L {x + 12} 24 "
                f"M {x + 28} 38 L {x + 40} 38 ")
    inner += path(key, fill="none", stroke="#FFFFFF", stroke_width=5, stroke_linejoin="round")
    inner += rect(0, 0, w, 8, 0, fill="#FFFFFF", opacity=0.35)
    body = group(inner, clip_path="url(#fc)")
    body += rect(3, 3, w - 6, h - 6, 16, fill="none", stroke="#123C78", stroke_width=6)
    return svg(w, h, body, defs + clip)


def back_panel():
    w, h = INNER_W, WALL_H
    defs = linear("glass", [(0, "#FFFFFF", 0.5), (1, "#E4F2FF", 0.3)])
    body = rect(0, 0, w, h, 0, fill="url(#glass)")
    body += path(f"M 60 {h * 0.12} L 170 {h * 0.12 - 80}", stroke="#FFFFFF", stroke_width=18, stroke_linecap="round",
                 opacity=0.45)
    body += path(f"M 60 {h * 0.2} L 110 {h * 0.2 - 36}", stroke="#FFFFFF", stroke_width=12, stroke_linecap="round",
                 opacity=0.4)
    # waves etched low on the glass
    for k in range(3):
        y = h - 60 - k * 34
        d = f"M 20 {y}"
        for x in range(20, w - 20, 60):
            d += f" q 15 -12 30 0 q 15 12 30 0"
        body += path(d, fill="none", stroke="#9CCBF0", stroke_width=5, opacity=0.3 - k * 0.07)
    return svg(w, h, body, defs)


def danger_line():
    """A rope of red-and-white floats, like a swimming-area line."""
    w, h = INNER_W, 24
    body = path(f"M 4 12 L {w - 4} 12", stroke="#7A5A3A", stroke_width=4)
    n = 20
    pitch = (w - 8) / n
    for i in range(n):
        x = 4 + pitch * (i + 0.5)
        col = "#F0344E" if i % 2 == 0 else "#FFFFFF"
        body += ellipse(x, 12, pitch * 0.38, 9.5, fill=col, stroke="#A01A30", stroke_width=3)
    return svg(w, h, body)


def danger_zone():
    w, h = INNER_W, 160
    defs = linear("dz", [(0, "#F0344E", 0.4), (1, "#F0344E", 0)])
    body = rect(0, 0, w, h, 0, fill="url(#dz)")
    for k in range(3):
        y = 24 + k * 26
        d = f"M 0 {y}"
        for x in range(0, w, 60):
            d += " q 15 -10 30 0 q 15 10 30 0"
        body += path(d, fill="none", stroke="#FFFFFF", stroke_width=5, opacity=0.35 - k * 0.08)
    return svg(w, h, body, defs)


def warning_sign():
    """A lifebuoy with an exclamation mark."""
    s = 128
    body = circle(64, 64, 50, fill="#FFFFFF", stroke="#A01A30", stroke_width=6)
    for a in (0, 90, 180, 270):
        r0 = math.radians(a - 24)
        r1 = math.radians(a + 24)
        body += path(f"M {fmt(64 + 47 * math.cos(r0))} {fmt(64 + 47 * math.sin(r0))} A 47 47 0 0 1 "
                     f"{fmt(64 + 47 * math.cos(r1))} {fmt(64 + 47 * math.sin(r1))} L {fmt(64 + 28 * math.cos(r1))} "
                     f"{fmt(64 + 28 * math.sin(r1))} A 28 28 0 0 0 {fmt(64 + 28 * math.cos(r0))} "
                     f"{fmt(64 + 28 * math.sin(r0))} Z", fill="#F0344E")
    body += circle(64, 64, 28, fill="#FFD23F", stroke="#A01A30", stroke_width=5)
    body += rect(58, 44, 12, 26, 6, fill="#A01A30")
    body += circle(64, 79, 6, fill="#A01A30")
    return svg(s, s, body)


# ---- the dropper: an octopus in a sailor's cap -----------------------------------------------

FACE_C = (128, 140)
OCTO = "#FF8A9A"
OCTO_EDGE = "#B8405A"


def octopus_body():
    s = 256
    defs = radial("oc", [(0, "#FFD0D8"), (0.6, OCTO), (1, "#F0607A")], cx=0.4, cy=0.35, r=0.75)
    body = ""
    # tentacles: the front two reach down to the hand slot, the others curl
    for sx in (-1, 1):
        d = f"M {128 + sx * 40} 176 Q {128 + sx * 70} 214 {128 + sx * 48} 238"
        body += path(d, fill="none", stroke=OCTO_EDGE, stroke_width=28, stroke_linecap="round")
        body += path(d, fill="none", stroke=OCTO, stroke_width=19, stroke_linecap="round")
        for t in (0.45, 0.75):
            body += circle(128 + sx * (40 + 20 * t), 176 + 58 * t, 4, fill="#FFD0D8")
        d2 = f"M {128 + sx * 76} 168 Q {128 + sx * 112} 196 {128 + sx * 100} 222 Q {128 + sx * 90} 232 {128 + sx * 84} 220"
        body += path(d2, fill="none", stroke=OCTO_EDGE, stroke_width=24, stroke_linecap="round")
        body += path(d2, fill="none", stroke=OCTO, stroke_width=15, stroke_linecap="round")
    body += path("M 40 150 Q 36 56 128 52 Q 220 56 216 150 Q 212 186 128 188 Q 44 186 40 150 Z", fill="url(#oc)",
                 stroke=OCTO_EDGE, stroke_width=7, stroke_linejoin="round")
    for x, y, r in ((72, 100, 8), (184, 96, 6), (196, 130, 5)):
        body += circle(x, y, r, fill="#FFD0D8", opacity=0.8)
    # sailor's cap
    body += path("M 70 70 Q 128 20 186 70 Q 128 82 70 70 Z", fill="#FFFFFF", stroke="#2A3A6A", stroke_width=6,
                 stroke_linejoin="round")
    body += path("M 66 70 Q 128 86 190 70 L 188 84 Q 128 98 68 84 Z", fill=DOME, stroke="#2A3A6A", stroke_width=5,
                 stroke_linejoin="round")
    body += path("M 76 76 L 84 70 M 100 80 L 108 72", stroke="#FFFFFF", stroke_width=3, opacity=0.6)
    body += circle(128, 50, 7, fill="#F0344E")
    return svg(s, s, body, defs)


def octopus_face(kind):
    return svg(256, 256, stage_kit.simple_face(kind, FACE_C[0], FACE_C[1], INK, spread=32, size=0.95,
                                                blush="#FF5A7A"))


def build():
    stage_kit.build_background(sys.modules[__name__], octopus_body, octopus_face)


if __name__ == "__main__":
    build()
