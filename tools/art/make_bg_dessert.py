"""The Dessert background: a sweets land of strawberry-milk sky, cream clouds, ice-cream hills and
lollipop trees, with a layer-cake counter. The container is built from wafer rolls on a sponge-cake
floor, the danger line is a row of sprinkles, and the dropper is a cupcake with a cherry on top.

Sprite names and sizes are Kitchen's (see make_kitchen), so the stage template only swaps atlases.
"""

import math
import random
import sys

import stage_kit
from svgkit import circle, darken, ellipse, fmt, group, lighten, linear, path, poly, radial, rect, svg

ATLAS = "BG_Dessert"
NAME = "Dessert"
LOBBY = {"UIBGColor": "#FFE1EC", "UIBotTabColor": "#FFF5F9", "UIBotTabSelectedColor": "#FF8FB8"}

W, H = 1080, 1920
COUNTER_Y = 1600
INNER_W, WALL_W, WALL_H, FLOOR_H = 860, 40, 1080, 56
OUTER_W = INNER_W + 2 * WALL_W
INK = "#5A2A3A"
SPRINKLES = ["#FF5A8A", "#FFC83D", "#5CC3F7", "#7BD36A", "#B98CFF", "#FFFFFF"]


def cloud(cx, cy, s, col="#FFFFFF", op=0.9):
    out = ""
    for dx, dy, r in ((-60, 10, 38), (-20, -14, 50), (30, -4, 44), (70, 14, 32), (0, 20, 40)):
        out += circle(cx + dx * s, cy + dy * s, r * s, fill=col)
    return group(out, opacity=op)


def scoop_hill(cx, base, r, col):
    """A hill like a scoop of ice cream, with a wavy drip edge."""
    edge = darken(col, 0.18)
    d = f"M {cx - r} {base} A {r} {r * 0.8} 0 0 1 {cx + r} {base} "
    n = 7
    for k in range(n, 0, -1):
        x0 = cx - r + 2 * r * k / n
        x1 = cx - r + 2 * r * (k - 1) / n
        d += f"Q {fmt((x0 + x1) / 2)} {fmt(base + (24 if k % 2 else 12))} {fmt(x1)} {base} "
    out = path(d + "Z", fill=col, stroke=edge, stroke_width=6, stroke_linejoin="round")
    out += ellipse(cx - r * 0.35, base - r * 0.5, r * 0.22, r * 0.1, fill="#FFFFFF", opacity=0.45,
                   transform=f"rotate(-20 {fmt(cx - r * 0.35)} {fmt(base - r * 0.5)})")
    return out


def lollipop(x, y, r, col, stick_h):
    out = rect(x - 6, y, 12, stick_h, 6, fill="#FFF6EC", stroke="#D8B8A8", stroke_width=3)
    out += circle(x, y, r, fill=col, stroke=darken(col, 0.25), stroke_width=6)
    sw = ""
    for k in range(3):
        rr = r * (0.78 - k * 0.25)
        sw += path(f"M {fmt(x - rr)} {y} A {fmt(rr)} {fmt(rr)} 0 0 1 {fmt(x + rr)} {y}", fill="none",
                   stroke="#FFFFFF", stroke_width=7, stroke_linecap="round", opacity=0.7)
    return out + sw


def wrapped_candy(x, y, col, ang):
    edge = darken(col, 0.3)
    out = path(poly([(x - 34, y), (x - 62, y - 20), (x - 58, y + 20)]), fill=lighten(col, 0.3), stroke=edge,
               stroke_width=4, stroke_linejoin="round")
    out += path(poly([(x + 34, y), (x + 62, y - 20), (x + 58, y + 20)]), fill=lighten(col, 0.3), stroke=edge,
                stroke_width=4, stroke_linejoin="round")
    out += ellipse(x, y, 38, 26, fill=col, stroke=edge, stroke_width=5)
    out += path(f"M {x - 20} {y - 20} Q {x - 6} {y} {x - 20} {y + 20}", fill="none", stroke="#FFFFFF",
                stroke_width=6, opacity=0.6)
    out += path(f"M {x + 4} {y - 24} Q {x + 18} {y} {x + 4} {y + 24}", fill="none", stroke="#FFFFFF",
                stroke_width=6, opacity=0.6)
    return group(out, transform=f"rotate({ang} {x} {y})")


def sprinkle(x, y, ang, col, ln=22):
    a = math.radians(ang)
    dx, dy = math.cos(a) * ln / 2, math.sin(a) * ln / 2
    return path(f"M {fmt(x - dx)} {fmt(y - dy)} L {fmt(x + dx)} {fmt(y + dy)}", stroke=col, stroke_width=9,
                stroke_linecap="round")


def background():
    defs = linear("sky", [(0, "#FFC9DE"), (0.55, "#FFE3EE"), (1, "#FFF3E6")])
    defs += linear("cake", [(0, "#F6D3A8"), (1, "#E8B47E")])
    defs += linear("cream", [(0, "#FFFFFF"), (1, "#FFF0F5")])
    body = rect(0, 0, W, H, 0, fill="url(#sky)")
    rnd = random.Random(4)
    dots = ""
    for _ in range(70):
        x, y = rnd.uniform(0, W), rnd.uniform(0, 1500)
        dots += circle(x, y, rnd.uniform(3, 7), fill="#FFFFFF", opacity=0.5)
    body += dots
    # a pastel rainbow over the land
    for k, col in enumerate(("#FFB3C8", "#FFE08A", "#B8F0C8", "#B8E0FF", "#D8C4FF")):
        r = 620 - k * 34
        body += path(f"M {540 - r} 760 A {r} {r} 0 0 1 {540 + r} 760", fill="none", stroke=col, stroke_width=34,
                     opacity=0.75)
    body += cloud(200, 200, 1.3) + cloud(860, 320, 1.1) + cloud(560, 120, 0.8, op=0.75)
    # ice-cream hills behind the box, mostly above and beside it
    body += scoop_hill(120, 1380, 260, "#B98CFF") + scoop_hill(980, 1360, 280, "#8FE0C0")
    body += scoop_hill(560, 1420, 330, "#FFB3C8")
    for x, y, col, ang in ((300, 420, "#FF6F9E", -20), (820, 520, "#7BD36A", 25), (960, 180, "#FFC83D", 10),
                           (120, 520, "#5CC3F7", 15)):
        body += wrapped_candy(x, y, col, ang)
    body += lollipop(40, 700, 62, "#FF6F9E", 620) + lollipop(1050, 860, 52, "#5CC3F7", 500)
    body += lollipop(140, 980, 40, "#FFC83D", 420)
    # the layer-cake counter: sponge, jam, cream with drips
    body += rect(0, COUNTER_Y + 30, W, H - COUNTER_Y - 30, 0, fill="url(#cake)")
    body += rect(0, COUNTER_Y + 130, W, 40, 0, fill="#F05A7E")
    body += rect(0, COUNTER_Y + 240, W, 26, 0, fill="#FFF4E8")
    for x in range(20, W, 70):
        body += circle(x, COUNTER_Y + 200 + (x % 3) * 10, 5, fill="#D9955E", opacity=0.6)
    drip = f"M 0 {COUNTER_Y - 6} L {W} {COUNTER_Y - 6} L {W} {COUNTER_Y + 40} "
    for k in range(16, 0, -1):
        x0, x1 = W * k / 16, W * (k - 1) / 16
        deep = 40 + (30 if k % 3 == 0 else 12)
        drip += f"Q {fmt(x0 - 10)} {COUNTER_Y + deep + 30} {fmt((x0 + x1) / 2)} {COUNTER_Y + deep} Q {fmt(x1 + 10)} {COUNTER_Y + 30} {fmt(x1)} {COUNTER_Y + 40} "
    body += path(drip + "Z", fill="url(#cream)", stroke="#F2C6D6", stroke_width=5, stroke_linejoin="round")
    for k in range(26):
        x = 20 + k * 41
        body += sprinkle(x, COUNTER_Y + 8 + (k % 3) * 8, (k * 47) % 180, SPRINKLES[k % 6], 18)
    body += ellipse(W / 2, COUNTER_Y + 10, OUTER_W / 2 + 20, 16, fill="#B0506E", opacity=0.15)
    return svg(W, H, body, defs)


def wall(side):
    """A wafer roll: cream biscuit with chocolate spiral bands; the lit edge faces inwards."""
    w, h = WALL_W, WALL_H
    defs = linear("roll", [(0, "#E2B27A" if side == "left" else "#FFF0D2"), (0.55, "#F2CE96"),
                           (1, "#FFF0D2" if side == "left" else "#D49A5E")], 0, 0, 1, 0)
    clip = f'<clipPath id="rc"><rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="17"/></clipPath>'
    body = rect(3, 3, w - 6, h - 6, 17, fill="url(#roll)")
    bands = ""
    for y in range(-20, h + 40, 58):
        bands += path(poly([(0, y), (w, y - 22), (w, y - 6), (0, y + 16)]), fill="#7A4226", opacity=0.85)
    body += group(bands, clip_path="url(#rc)")
    body += rect(3, 3, w - 6, h - 6, 17, fill="none", stroke="#8A5230", stroke_width=6)
    inner_x = w - 15 if side == "left" else 9
    body += rect(inner_x, 26, 6, h - 52, 3, fill="#FFFFFF", opacity=0.4)
    # a dollop of cream and a cherry on the cap
    body += circle(w / 2, 22, 15, fill="#FFFFFF", stroke="#F2C6D6", stroke_width=4)
    body += circle(w / 2, 12, 8, fill="#E8344E", stroke="#9A1A30", stroke_width=3)
    return svg(w, h, body, defs + clip)


def floor():
    """A slab of sponge cake with a jam layer and cream on top."""
    w, h = OUTER_W, FLOOR_H
    defs = linear("sp", [(0, "#F8D9A8"), (1, "#E2A86E")])
    clip = f'<clipPath id="fc"><rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="18"/></clipPath>'
    inner = rect(0, 0, w, h, 0, fill="url(#sp)")
    inner += rect(0, 26, w, 9, 0, fill="#F05A7E")
    inner += rect(0, 0, w, 15, 0, fill="#FFF8F2")
    for x in range(18, w, 36):
        inner += circle(x, 15, 8, fill="#FFF8F2")
    for k, x in enumerate(range(30, w - 20, 52)):
        inner += circle(x + (k % 2) * 14, 44, 3.5, fill="#C78A52", opacity=0.7)
    body = group(inner, clip_path="url(#fc)")
    body += rect(3, 3, w - 6, h - 6, 18, fill="none", stroke="#A8643A", stroke_width=6)
    return svg(w, h, body, defs + clip)


def back_panel():
    w, h = INNER_W, WALL_H
    defs = linear("glass", [(0, "#FFFFFF", 0.5), (1, "#FFE6F0", 0.32)])
    body = rect(0, 0, w, h, 0, fill="url(#glass)")
    body += path(f"M 60 {h * 0.12} L 170 {h * 0.12 - 80}", stroke="#FFFFFF", stroke_width=18, stroke_linecap="round",
                 opacity=0.45)
    body += path(f"M 60 {h * 0.2} L 110 {h * 0.2 - 36}", stroke="#FFFFFF", stroke_width=12, stroke_linecap="round",
                 opacity=0.4)
    # a few faint hearts low on the glass, like a candy jar's print
    for x, y, s in ((760, 880, 1.0), (700, 960, 0.7), (790, 990, 0.55)):
        body += path(f"M {x} {y + 22 * s} C {x - 40 * s} {y - 6 * s} {x - 18 * s} {y - 30 * s} {x} {y - 12 * s} "
                     f"C {x + 18 * s} {y - 30 * s} {x + 40 * s} {y - 6 * s} {x} {y + 22 * s} Z", fill="#FF9EC0",
                     opacity=0.3)
    return svg(w, h, body, defs)


def danger_line():
    """A row of fat red sprinkles with a white highlight: clearly a line, and still a sweet."""
    w, h = INNER_W, 24
    body = ""
    n = 18
    gap = 14
    dash = (w - 12 - (n - 1) * gap) / n
    for i in range(n):
        x = 6 + i * (dash + gap)
        body += rect(x, 3, dash, 18, 9, fill="#FF3D6E", stroke="#A8163E", stroke_width=3)
        body += rect(x + 7, 7, dash * 0.45, 4, 2, fill="#FFFFFF", opacity=0.7)
    return svg(w, h, body)


def danger_zone():
    w, h = INNER_W, 160
    defs = linear("dz", [(0, "#FF3D6E", 0.42), (1, "#FF3D6E", 0)])
    defs += f'<clipPath id="dzc"><rect x="0" y="0" width="{w}" height="{h}"/></clipPath>'
    body = rect(0, 0, w, h, 0, fill="url(#dz)")
    sp = ""
    rnd = random.Random(8)
    for _ in range(40):
        sp += sprinkle(rnd.uniform(0, w), rnd.uniform(6, 70), rnd.uniform(0, 180), "#FFFFFF", 16)
    body += group(sp, clip_path="url(#dzc)", opacity=0.35)
    return svg(w, h, body, defs)


def warning_sign():
    """A round strawberry-candy button with a white exclamation mark."""
    s = 128
    defs = radial("cand", [(0, "#FF8AA8"), (0.7, "#F0305E"), (1, "#C01E48")], cx=0.4, cy=0.35, r=0.7)
    body = circle(64, 64, 54, fill="url(#cand)", stroke="#7A1030", stroke_width=7)
    body += circle(64, 64, 42, fill="none", stroke="#FFFFFF", stroke_width=4, stroke_dasharray="10 8", opacity=0.7)
    body += rect(56, 32, 16, 42, 8, fill="#FFFFFF")
    body += circle(64, 90, 9, fill="#FFFFFF")
    body += ellipse(44, 40, 12, 7, fill="#FFFFFF", opacity=0.5, transform="rotate(-35 44 40)")
    return svg(s, s, body, defs)


# ---- the dropper: a cupcake -----------------------------------------------------------------

FACE_C = (128, 170)


def cupcake_body():
    s = 256
    defs = linear("cup", [(0, "#8FD8FF"), (1, "#4FA8E0")], 0, 0, 1, 0)
    defs += radial("frost", [(0, "#FFFFFF"), (0.5, "#FFD0E0"), (1, "#FF9EC0")], cx=0.4, cy=0.3, r=0.8)
    body = ""
    # arms of piped cream reach down to the hand slot
    for sx in (-1, 1):
        x0 = 128 + sx * 78
        d = f"M {x0} 188 Q {128 + sx * 92} 226 {128 + sx * 50} 238"
        body += path(d, fill="none", stroke="#C0507A", stroke_width=26, stroke_linecap="round")
        body += path(d, fill="none", stroke="#FFE4EE", stroke_width=17, stroke_linecap="round")
        body += circle(128 + sx * 48, 238, 14, fill="#FFE4EE", stroke="#C0507A", stroke_width=5)
    # pleated paper cup
    body += path("M 52 150 L 204 150 L 186 232 Q 128 244 70 232 Z", fill="url(#cup)", stroke="#2F6FA0",
                 stroke_width=7, stroke_linejoin="round")
    for k in range(1, 8):
        x_top = 52 + k * 19
        x_bot = 70 + k * 14.5
        body += path(f"M {fmt(x_top)} 154 L {fmt(x_bot)} 234", stroke="#FFFFFF", stroke_width=4, opacity=0.5)
    # frosting swirl: three tiers, the face sits on the lowest
    body += path("M 36 158 Q 30 120 70 112 Q 128 96 186 112 Q 226 120 220 158 Q 200 176 128 176 Q 56 176 36 158 Z",
                 fill="url(#frost)", stroke="#C0507A", stroke_width=7, stroke_linejoin="round")
    body += path("M 64 114 Q 60 84 96 78 Q 128 70 160 78 Q 196 84 192 114 Q 170 124 128 124 Q 86 124 64 114 Z",
                 fill="url(#frost)", stroke="#C0507A", stroke_width=7, stroke_linejoin="round")
    body += path("M 96 80 Q 96 56 128 50 Q 160 56 160 80 Q 146 88 128 88 Q 110 88 96 80 Z", fill="url(#frost)",
                 stroke="#C0507A", stroke_width=7, stroke_linejoin="round")
    body += path("M 128 50 Q 132 26 150 18", fill="none", stroke="#4F8A3A", stroke_width=6, stroke_linecap="round")
    body += circle(128, 40, 17, fill="#E8344E", stroke="#8A1A30", stroke_width=5)
    body += circle(122, 34, 5, fill="#FFFFFF", opacity=0.7)
    for k, (x, y) in enumerate(((80, 100), (170, 96), (110, 66), (150, 108), (60, 140), (196, 140), (100, 104))):
        body += sprinkle(x, y, (k * 53) % 180, SPRINKLES[k % 5], 14)
    return svg(s, s, body, defs)


def cupcake_face(kind):
    return svg(256, 256, stage_kit.simple_face(kind, FACE_C[0], FACE_C[1] - 20, INK, spread=30, size=0.9,
                                                blush="#FF6F9E"))


def build():
    stage_kit.build_background(sys.modules[__name__], cupcake_body, cupcake_face)


if __name__ == "__main__":
    build()
