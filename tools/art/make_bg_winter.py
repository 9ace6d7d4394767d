"""The Winter background: a snowy valley at the blue hour. Snow-capped peaks and pines, a log cabin
with warm windows, falling snow, and a snow bank for the box to stand on. The container is made of
ice pillars on a frozen slab with a snow cap, the danger line is a string of red knitted stripes,
and the dropper is a snowman in earmuffs and a scarf.

Sprite names and sizes are Kitchen's (see make_kitchen), so the stage template only swaps atlases.
"""

import math
import random
import sys

import stage_kit
from svgkit import circle, ellipse, fmt, group, linear, path, poly, radial, rect, svg

ATLAS = "BG_Winter"
NAME = "Winter"
LOBBY = {"UIBGColor": "#E0ECFA", "UIBotTabColor": "#F6FAFF", "UIBotTabSelectedColor": "#8CB8F0"}

W, H = 1080, 1920
COUNTER_Y = 1600
INNER_W, WALL_W, WALL_H, FLOOR_H = 860, 40, 1080, 56
OUTER_W = INNER_W + 2 * WALL_W
INK = "#22304A"
ICE = "#9ED8F5"
ICE_EDGE = "#3A7AB0"


def pine(x, base, s, snow=True):
    out = rect(x - 8 * s, base - 30 * s, 16 * s, 30 * s, 3, fill="#6A4A32")
    for k, (wd, top) in enumerate(((70, 150), (56, 210), (40, 260))):
        y0 = base - 24 * s - k * 60 * s
        out += path(poly([(x - wd * s, y0), (x + wd * s, y0), (x, y0 - 100 * s)]), fill="#2F7A5A",
                    stroke="#1E5A40", stroke_width=4, stroke_linejoin="round")
        if snow:
            out += path(f"M {fmt(x - wd * s * 0.55)} {fmt(y0 - 45 * s)} L {fmt(x)} {fmt(y0 - 100 * s)} "
                        f"L {fmt(x + wd * s * 0.55)} {fmt(y0 - 45 * s)} Q {fmt(x + wd * s * 0.25)} {fmt(y0 - 36 * s)} "
                        f"{fmt(x)} {fmt(y0 - 46 * s)} Q {fmt(x - wd * s * 0.25)} {fmt(y0 - 36 * s)} "
                        f"{fmt(x - wd * s * 0.55)} {fmt(y0 - 45 * s)} Z", fill="#FFFFFF")
    return out


def snowflake(x, y, r, op=0.8):
    out = ""
    for a in (0, 60, 120):
        t = math.radians(a)
        out += path(f"M {fmt(x - r * math.cos(t))} {fmt(y - r * math.sin(t))} L {fmt(x + r * math.cos(t))} "
                    f"{fmt(y + r * math.sin(t))}", stroke="#FFFFFF", stroke_width=max(2, r / 4), stroke_linecap="round")
    return group(out, opacity=op)


def cabin(x, base):
    out = rect(x, base - 150, 220, 150, 8, fill="#B0703E", stroke="#6A3E20", stroke_width=5)
    for k in range(1, 6):
        out += path(f"M {x + 4} {base - 150 + k * 25} L {x + 216} {base - 150 + k * 25}", stroke="#8A5028",
                    stroke_width=4)
    out += path(poly([(x - 30, base - 146), (x + 110, base - 240), (x + 250, base - 146)]), fill="#7A3A2A",
                stroke="#4A2018", stroke_width=5, stroke_linejoin="round")
    out += path(f"M {x - 36} {base - 140} L {x + 110} {base - 248} L {x + 256} {base - 140} L {x + 236} {base - 134} "
                f"Q {x + 110} {base - 214} {x - 16} {base - 134} Z", fill="#FFFFFF", stroke="#C8D8EA", stroke_width=3)
    out += rect(x + 30, base - 110, 60, 50, 6, fill="#FFD866", stroke="#6A3E20", stroke_width=5)
    out += path(f"M {x + 60} {base - 110} L {x + 60} {base - 60} M {x + 30} {base - 85} L {x + 90} {base - 85}",
                stroke="#6A3E20", stroke_width=4)
    out += rect(x + 130, base - 100, 54, 100, 6, fill="#7A4422", stroke="#4A2018", stroke_width=5)
    out += rect(x + 160, base - 290, 30, 70, 3, fill="#8A8A9A", stroke="#5A5A6A", stroke_width=4)
    for k, (dx, dy, r) in enumerate(((0, -310, 16), (16, -340, 20), (6, -380, 24))):
        out += circle(x + 175 + dx, base + dy, r, fill="#FFFFFF", opacity=0.6 - k * 0.12)
    return out


def background():
    defs = linear("sky", [(0, "#5C7FD8"), (0.45, "#9CC0F0"), (1, "#E2F0FF")])
    defs += linear("snow", [(0, "#FFFFFF"), (1, "#DCEAF8")])
    defs += linear("mtn", [(0, "#B8CCEA"), (1, "#8AA6D0")])
    body = rect(0, 0, W, H, 0, fill="url(#sky)")
    body += circle(200, 220, 70, fill="#FFF8E0", opacity=0.9)
    body += circle(226, 204, 62, fill="#6C8DDC", opacity=0.0)
    rnd = random.Random(11)
    for _ in range(30):
        body += circle(rnd.uniform(0, W), rnd.uniform(0, 500), rnd.uniform(2, 4), fill="#FFFFFF", opacity=0.7)
    # far peaks with snow caps
    for cx, top, half in ((260, 560, 420), (760, 480, 460), (1080, 640, 300)):
        body += path(poly([(cx - half, 1250), (cx, top), (cx + half, 1250)]), fill="url(#mtn)", stroke="#7A96C4",
                     stroke_width=5, stroke_linejoin="round")
        cap = [(cx - half * 0.3, top + (1250 - top) * 0.3), (cx, top), (cx + half * 0.3, top + (1250 - top) * 0.3)]
        cap_mid = [(cx + half * 0.15, top + (1250 - top) * 0.22), (cx, top + (1250 - top) * 0.3),
                   (cx - half * 0.15, top + (1250 - top) * 0.22)]
        body += path(poly(cap + cap_mid), fill="#FFFFFF", stroke="#C8D8EA", stroke_width=3, stroke_linejoin="round")
    # rolling snowfields and pines
    body += path(f"M 0 1120 Q 300 1040 560 1130 Q 820 1210 1080 1100 L 1080 {COUNTER_Y} L 0 {COUNTER_Y} Z",
                 fill="url(#snow)")
    for x, base, s in ((60, 1150, 0.9), (150, 1180, 0.7), (980, 1140, 0.95), (900, 1190, 0.65), (1040, 1220, 0.6)):
        body += pine(x, base, s)
    body += cabin(420, 1150)
    for x, base, s in ((330, 1200, 0.55), (690, 1210, 0.6)):
        body += pine(x, base, s)
    # the snow bank the box stands on
    body += path(f"M 0 {COUNTER_Y - 20} Q 270 {COUNTER_Y - 50} 540 {COUNTER_Y - 20} Q 810 {COUNTER_Y + 6} 1080 "
                 f"{COUNTER_Y - 30} L 1080 {H} L 0 {H} Z", fill="url(#snow)", stroke="#C8D8EA", stroke_width=5)
    for x, y in ((120, 1720), (430, 1800), (760, 1700), (980, 1840), (260, 1880)):
        body += ellipse(x, y, 90, 14, fill="#C8DCF2", opacity=0.6)
    # a little sled by the bank
    for x in (850, 980):
        body += rect(x - 5, 1752, 10, 20, 3, fill="#8A1A20")
    body += path("M 820 1772 L 1000 1772 Q 1030 1772 1030 1742", fill="none", stroke="#8A1A20", stroke_width=9,
                 stroke_linecap="round")
    body += rect(830, 1720, 170, 36, 10, fill="#E8403A", stroke="#8A1A20", stroke_width=5)
    body += rect(850, 1730, 130, 8, 4, fill="#FFFFFF", opacity=0.5)
    # falling snow over everything
    flakes = ""
    for _ in range(60):
        x, y = rnd.uniform(0, W), rnd.uniform(0, H)
        if rnd.random() < 0.3:
            flakes += snowflake(x, y, rnd.uniform(8, 14), 0.75)
        else:
            flakes += circle(x, y, rnd.uniform(3, 7), fill="#FFFFFF", opacity=0.75)
    body += flakes
    body += ellipse(W / 2, COUNTER_Y + 10, OUTER_W / 2 + 20, 16, fill="#3A5A8A", opacity=0.15)
    return svg(W, H, body, defs)


def wall(side):
    """A pillar of clear ice with frost streaks and a snow cap; the lit edge faces inwards."""
    w, h = WALL_W, WALL_H
    a, b = ("#E8F8FF", "#7AC0EA") if side == "left" else ("#7AC0EA", "#E8F8FF")
    defs = linear("ic", [(0, b), (0.5, ICE), (1, a)], 0, 0, 1, 0)
    body = rect(3, 3, w - 6, h - 6, 14, fill="url(#ic)", stroke=ICE_EDGE, stroke_width=6)
    rnd = random.Random(21 if side == "left" else 22)
    for _ in range(7):
        y = rnd.uniform(60, h - 80)
        body += path(f"M {fmt(rnd.uniform(10, 16))} {fmt(y)} L {fmt(rnd.uniform(24, 30))} {fmt(y + rnd.uniform(40, 90))}",
                     stroke="#FFFFFF", stroke_width=4, stroke_linecap="round", opacity=0.55)
    inner_x = w - 14 if side == "left" else 8
    body += rect(inner_x, 40, 6, h - 80, 3, fill="#FFFFFF", opacity=0.55)
    body += path(f"M 0 26 Q 6 2 20 4 Q 34 2 40 26 Q 30 34 20 30 Q 10 36 0 26 Z", fill="#FFFFFF", stroke="#B8CCE0",
                 stroke_width=3)
    return svg(w, h, body, defs)


def floor():
    """A slab of ice with a thick snow cap and icicles along its edge."""
    w, h = OUTER_W, FLOOR_H
    defs = linear("fi", [(0, "#BFE6FA"), (1, "#6AB0E0")])
    clip = f'<clipPath id="fc"><rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="16"/></clipPath>'
    inner = rect(0, 0, w, h, 0, fill="url(#fi)")
    snow = "M 0 0 L 0 20"
    for x in range(0, w + 60, 60):
        snow += f" Q {x + 30} {30 if (x // 60) % 2 else 24} {x + 60} 20"
    snow += f" L {w + 60} 0 Z"
    inner += path(snow, fill="#FFFFFF")
    for x in range(40, w - 20, 90):
        inner += path(f"M {x} 36 L {x + 40} 44", stroke="#FFFFFF", stroke_width=4, stroke_linecap="round",
                      opacity=0.5)
    body = group(inner, clip_path="url(#fc)")
    body += rect(3, 3, w - 6, h - 6, 16, fill="none", stroke=ICE_EDGE, stroke_width=6)
    return svg(w, h, body, defs + clip)


def back_panel():
    w, h = INNER_W, WALL_H
    defs = linear("glass", [(0, "#FFFFFF", 0.5), (1, "#E4F0FF", 0.32)])
    body = rect(0, 0, w, h, 0, fill="url(#glass)")
    body += path(f"M 60 {h * 0.12} L 170 {h * 0.12 - 80}", stroke="#FFFFFF", stroke_width=18, stroke_linecap="round",
                 opacity=0.45)
    body += path(f"M 60 {h * 0.2} L 110 {h * 0.2 - 36}", stroke="#FFFFFF", stroke_width=12, stroke_linecap="round",
                 opacity=0.4)
    # frost in the lower corners
    for cx, cy, r in ((0, h, 150), (w, h, 120)):
        body += circle(cx, cy, r, fill="#FFFFFF", opacity=0.22)
    body += snowflake(w - 70, h - 80, 26, 0.45) + snowflake(60, h - 110, 20, 0.4)
    return svg(w, h, body, defs)


def danger_line():
    """Knitted red stripes, like a scarf laid across the box."""
    w, h = INNER_W, 24
    body = ""
    n = 16
    gap = 16
    dash = (w - 12 - (n - 1) * gap) / n
    for i in range(n):
        x = 6 + i * (dash + gap)
        body += rect(x, 3, dash, 18, 7, fill="#E8283E", stroke="#8A1020", stroke_width=3)
        for k in range(3):
            xx = x + dash * (k + 1) / 4
            body += path(f"M {fmt(xx - 4)} 7 L {fmt(xx)} 12 L {fmt(xx + 4)} 7 M {fmt(xx - 4)} 12 L {fmt(xx)} 17 "
                         f"L {fmt(xx + 4)} 12", fill="none", stroke="#FFFFFF", stroke_width=2, opacity=0.75)
    return svg(w, h, body)


def danger_zone():
    w, h = INNER_W, 160
    defs = linear("dz", [(0, "#E8283E", 0.4), (1, "#E8283E", 0)])
    body = rect(0, 0, w, h, 0, fill="url(#dz)")
    rnd = random.Random(5)
    fl = ""
    for _ in range(14):
        fl += snowflake(rnd.uniform(20, w - 20), rnd.uniform(14, 70), rnd.uniform(8, 13), 0.45)
    body += fl
    return svg(w, h, body, defs)


def warning_sign():
    """An icy triangle with a red exclamation mark and a snow cap."""
    s = 128
    body = path("M 64 12 Q 70 12 74 19 L 120 100 Q 124 110 114 114 L 14 114 Q 4 110 8 100 L 54 19 Q 58 12 64 12 Z",
                fill="#DDF3FF", stroke="#B8202E", stroke_width=8, stroke_linejoin="round")
    body += path("M 46 40 Q 64 8 82 40 Q 74 46 64 40 Q 54 48 46 40 Z", fill="#FFFFFF", stroke="#B8CCE0",
                 stroke_width=3)
    body += rect(57, 46, 14, 38, 7, fill="#B8202E")
    body += circle(64, 98, 8, fill="#B8202E")
    return svg(s, s, body)


# ---- the dropper: a snowman ----------------------------------------------------------------

FACE_C = (128, 112)


def snowman_body():
    s = 256
    defs = radial("sn", [(0, "#FFFFFF"), (0.7, "#F2F8FF"), (1, "#C8DCF0")], cx=0.4, cy=0.35, r=0.75)
    body = ""
    # twig arms reach down to the hand slot, mittens on the ends
    for sx in (-1, 1):
        d = f"M {128 + sx * 70} 178 Q {128 + sx * 92} 214 {128 + sx * 50} 236"
        body += path(d, fill="none", stroke="#6A4A32", stroke_width=10, stroke_linecap="round")
        body += path(f"M {128 + sx * 84} 204 L {128 + sx * 104} 196", stroke="#6A4A32", stroke_width=7,
                     stroke_linecap="round")
        body += circle(128 + sx * 48, 236, 15, fill="#E8403A", stroke="#8A1A20", stroke_width=5)
    body += ellipse(128, 198, 74, 50, fill="url(#sn)", stroke="#6A86B0", stroke_width=7)
    for y in (186, 212):
        body += circle(128, y, 6, fill="#3A3A4A")
    body += ellipse(128, 128, 86, 68, fill="url(#sn)", stroke="#6A86B0", stroke_width=7)
    # scarf between head and body
    body += path("M 58 170 Q 128 196 198 170 L 196 186 Q 128 210 60 186 Z", fill="#E8403A", stroke="#8A1A20",
                 stroke_width=5, stroke_linejoin="round")
    body += path("M 160 186 L 176 226 L 152 230 L 144 192 Z", fill="#E8403A", stroke="#8A1A20", stroke_width=5,
                 stroke_linejoin="round")
    for x in (80, 112, 144, 176):
        body += path(f"M {x} {180 + (x - 128) ** 2 / 600} l 0 10", stroke="#FFFFFF", stroke_width=4, opacity=0.7)
    # earmuffs with a band over the head
    body += path("M 50 120 Q 52 40 128 36 Q 204 40 206 120", fill="none", stroke="#5C7FD8", stroke_width=9,
                 stroke_linecap="round")
    for sx in (-1, 1):
        body += circle(128 + sx * 82, 124, 22, fill="#FF8FB8", stroke="#B8406A", stroke_width=5)
        body += circle(128 + sx * 82 - 6, 118, 6, fill="#FFFFFF", opacity=0.6)
    # carrot nose
    body += path("M 126 124 L 170 131 L 126 138 Z", fill="#FF8A3D", stroke="#B8501A", stroke_width=4,
                 stroke_linejoin="round")
    return svg(s, s, body, defs)


def snowman_face(kind):
    # coal-dark eyes above the carrot, the mouth below it
    return svg(256, 256, stage_kit.simple_face(kind, FACE_C[0], FACE_C[1], INK, spread=30, size=0.9,
                                                blush="#FF8FB8", mouth_dy=22))


def build():
    stage_kit.build_background(sys.modules[__name__], snowman_body, snowman_face)


if __name__ == "__main__":
    build()
