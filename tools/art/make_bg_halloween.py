"""The Halloween background: a friendly haunted night (a big moon with bats, purple hills with
curly trees, a crooked house with lit windows, gravestones and grinning pumpkins), a container of
crooked plum-wood boards glowing orange on their inner edge, an ember danger line, and the
dropper (a little witch) with her three faces.

The pieces have the Kitchen's sizes (see bg_common.py); the box stands on the graveyard path at
y = 1600. Lobby colours stay pale so the lobby's dark text reads on them.
"""

import math
import random

import bg_common as bc
from svgkit import circle, darken, ellipse, fmt, group, lighten, linear, path, poly, radial, rect, svg, write

ATLAS = "BG_Halloween"
SHOP_ATLAS = "ShopAtlas"

W, H = bc.W, bc.H
GROUND = bc.GROUND_Y
PLUM = "#6A4386"
PLUM_DARK = "#2E1A44"
GLOW = "#FFA53A"
INK = "#3A1E4A"


# ---- background ------------------------------------------------------------------------------


def bat(x, y, s):
    d = (f"M {fmt(x)} {fmt(y)} Q {fmt(x - 14 * s)} {fmt(y - 16 * s)} {fmt(x - 40 * s)} {fmt(y - 10 * s)} "
         f"Q {fmt(x - 32 * s)} {fmt(y - 2 * s)} {fmt(x - 34 * s)} {fmt(y + 8 * s)} Q {fmt(x - 24 * s)} {fmt(y)} {fmt(x - 16 * s)} {fmt(y + 8 * s)} "
         f"Q {fmt(x - 8 * s)} {fmt(y + 2 * s)} {fmt(x)} {fmt(y + 10 * s)} Q {fmt(x + 8 * s)} {fmt(y + 2 * s)} {fmt(x + 16 * s)} {fmt(y + 8 * s)} "
         f"Q {fmt(x + 24 * s)} {fmt(y)} {fmt(x + 34 * s)} {fmt(y + 8 * s)} Q {fmt(x + 32 * s)} {fmt(y - 2 * s)} {fmt(x + 40 * s)} {fmt(y - 10 * s)} "
         f"Q {fmt(x + 14 * s)} {fmt(y - 16 * s)} {fmt(x)} {fmt(y)} Z")
    out = path(d, fill="#1E1030")
    out += circle(x - 4 * s, y - 1 * s, 2 * s, fill="#FFD36A") + circle(x + 4 * s, y - 1 * s, 2 * s, fill="#FFD36A")
    return out


def pumpkin(x, y, r, face=True):
    """A pumpkin whose bottom is at (x, y), optionally carved and lit."""
    cy = y - r * 0.8
    out = ""
    for dx, rx in ((-0.55, 0.55), (0.55, 0.55), (0, 0.6)):
        out += ellipse(x + dx * r, cy, rx * r, 0.8 * r, fill="#FF8A2A" if dx else "#FF9A3A", stroke="#A84A12", stroke_width=4)
    out += path(f"M {fmt(x)} {fmt(cy - 0.75 * r)} q 4 {fmt(-0.3 * r)} {fmt(0.2 * r)} {fmt(-0.4 * r)}", fill="none",
                stroke="#4E7A2A", stroke_width=max(4, r * 0.14), stroke_linecap="round")
    if face:
        e = r * 0.2
        for sx in (-1, 1):
            ex = x + sx * r * 0.32
            out += path(poly([(ex - e, cy - e * 0.2), (ex + e, cy - e * 0.2), (ex, cy - e * 1.4)]), fill="#FFE27A",
                        stroke="#8A3A10", stroke_width=2)
        out += path(f"M {fmt(x - r * 0.45)} {fmt(cy + r * 0.15)} Q {fmt(x)} {fmt(cy + r * 0.6)} {fmt(x + r * 0.45)} {fmt(cy + r * 0.15)} "
                    f"L {fmt(x + r * 0.2)} {fmt(cy + r * 0.26)} L {fmt(x)} {fmt(cy + r * 0.18)} L {fmt(x - r * 0.2)} {fmt(cy + r * 0.26)} Z",
                    fill="#FFE27A", stroke="#8A3A10", stroke_width=2)
    return out


def curly_tree(x, y, h, col):
    out = path(f"M {fmt(x - 14)} {fmt(y)} Q {fmt(x - 4)} {fmt(y - h * 0.5)} {fmt(x - 10)} {fmt(y - h)} "
               f"L {fmt(x + 4)} {fmt(y - h)} Q {fmt(x + 10)} {fmt(y - h * 0.5)} {fmt(x + 14)} {fmt(y)} Z", fill=col)
    for k, (t, sx, ln) in enumerate(((0.55, -1, 0.45), (0.7, 1, 0.4), (0.85, -1, 0.3), (0.95, 1, 0.28))):
        by = y - h * t
        ex, ey = x + sx * h * ln, by - h * 0.18
        out += path(f"M {fmt(x)} {fmt(by)} Q {fmt(x + sx * h * ln * 0.5)} {fmt(by - h * 0.02)} {fmt(ex)} {fmt(ey)} "
                    f"q {fmt(sx * 22)} {fmt(-14)} {fmt(sx * 6)} {fmt(-30)}", fill="none", stroke=col, stroke_width=9,
                    stroke_linecap="round")
    return out


def haunted_house(x, y):
    """A crooked little house whose foot is centred at (x, y)."""
    out = path(f"M {x - 120} {y} L {x - 110} {y - 190} L {x + 112} {y - 200} L {x + 120} {y} Z", fill="#3A2458")
    out += path(f"M {x - 140} {y - 180} L {x - 10} {y - 330} L {x + 140} {y - 196} Z", fill="#2A1842")
    out += path(f"M {x + 40} {y - 250} L {x + 44} {y - 380} L {x + 110} {y - 370} L {x + 104} {y - 210} Z", fill="#3A2458")
    out += path(f"M {x + 30} {y - 370} L {x + 78} {y - 450} L {x + 124} {y - 364} Z", fill="#2A1842")
    for wx, wy, ww, wh in ((x - 80, y - 150, 50, 60), (x + 30, y - 156, 50, 60), (x + 56, y - 330, 34, 44)):
        out += rect(wx, wy, ww, wh, 8, fill="#FFC24A")
        out += path(f"M {wx + ww / 2} {wy} L {wx + ww / 2} {wy + wh} M {wx} {wy + wh / 2} L {wx + ww} {wy + wh / 2}",
                    stroke="#3A2458", stroke_width=5)
    out += path(f"M {x - 20} {y} L {x - 20} {y - 70} Q {x} {y - 96} {x + 20} {y - 70} L {x + 20} {y} Z", fill="#FF9A3A")
    return out


def gravestone(x, y, w, h, tilt):
    out = path(f"M {fmt(x - w / 2)} {fmt(y)} L {fmt(x - w / 2)} {fmt(y - h + w / 2)} A {fmt(w / 2)} {fmt(w / 2)} 0 0 1 "
               f"{fmt(x + w / 2)} {fmt(y - h + w / 2)} L {fmt(x + w / 2)} {fmt(y)} Z", fill="#9A8CBC", stroke="#4E3E72",
               stroke_width=5, transform=f"rotate({tilt} {x} {y})")
    out += path(f"M {fmt(x - w * 0.2)} {fmt(y - h * 0.6)} L {fmt(x + w * 0.2)} {fmt(y - h * 0.6)} M {fmt(x)} {fmt(y - h * 0.75)} "
                f"L {fmt(x)} {fmt(y - h * 0.4)}", stroke="#6E5E94", stroke_width=6, stroke_linecap="round",
                transform=f"rotate({tilt} {x} {y})")
    return out


def background():
    defs = linear("sky", [(0, "#24163F"), (0.4, "#4A2C6E"), (0.7, "#8A4C8E"), (0.86, "#E0806A"), (1, "#F6A86A")])
    defs += radial("moonglow", [(0, "#FFF4C8", 0.6), (1, "#FFF4C8", 0)], cx=0.5, cy=0.5, r=0.5)
    defs += linear("path", [(0, "#5A3E7C"), (1, "#3A2656")])
    body = rect(0, 0, W, H, 0, fill="url(#sky)")
    rnd = random.Random(5)
    stars = ""
    for _ in range(70):
        x, y = rnd.uniform(0, W), rnd.uniform(0, 900)
        stars += circle(x, y, rnd.uniform(1.5, 3.5), fill="#FFF4D0", opacity=rnd.uniform(0.4, 0.9))
    body += stars
    # the moon, with a few soft craters
    body += circle(200, 300, 260, fill="url(#moonglow)")
    body += circle(200, 300, 120, fill="#FFF1B8")
    for cx, cy, r in ((160, 260, 24), (240, 340, 18), (230, 240, 12), (150, 350, 10)):
        body += circle(cx, cy, r, fill="#F2DC96")
    for x, y, s in ((360, 250, 1.2), (300, 420, 0.9), (920, 640, 1.0), (820, 560, 0.7), (130, 640, 0.8)):
        body += bat(x, y, s)
    # far and near hills
    body += path(f"M 0 1120 Q 220 980 460 1080 Q 700 1180 900 1040 Q 1000 980 {W} 1020 L {W} 1500 L 0 1500 Z", fill="#5A3A7E")
    body += haunted_house(820, 1080)
    body += curly_tree(120, 1150, 300, "#2E1A44")
    body += path(f"M 0 1300 Q 300 1220 560 1290 Q 820 1360 {W} 1260 L {W} {GROUND} L 0 {GROUND} Z", fill="#3E2760")
    # a crooked fence and gravestones
    fence = ""
    for k, x in enumerate(range(10, W, 46)):
        y = 1420 + math.sin(k * 0.9) * 6
        fence += path(f"M {x} {fmt(y)} L {x + 9} {fmt(y - 70)} L {x + 18} {fmt(y)} Z", fill="#2A1842")
    fence += path("M 0 1386 Q 540 1370 1080 1392", fill="none", stroke="#2A1842", stroke_width=8)
    body += fence
    for x, y, w, h, t in ((170, 1560, 80, 120, -6), (420, 1540, 64, 96, 5), (700, 1566, 90, 130, 4), (930, 1550, 70, 104, -5)):
        body += gravestone(x, y, w, h, t)
    # path the container stands on, with pumpkins at the edges
    body += rect(0, GROUND, W, H - GROUND, 0, fill="url(#path)")
    body += path(f"M 0 {GROUND + 4} Q 270 {GROUND - 10} 540 {GROUND + 2} T {W} {GROUND} L {W} {GROUND + 20} L 0 {GROUND + 20} Z",
                 fill="#6E4E92")
    pebbles = ""
    for _ in range(40):
        x, y = rnd.uniform(0, W), rnd.uniform(GROUND + 50, H - 10)
        r = rnd.uniform(10, 26)
        pebbles += ellipse(x, y, r * 1.6, r, fill=rnd.choice(("#4E3470", "#624488", "#56397A")))
    body += pebbles
    body += pumpkin(50, 1660, 58) + pumpkin(1030, 1690, 70) + pumpkin(110, 1880, 44, face=False)
    body += pumpkin(980, 1890, 40, face=False)
    # curls of mist along the ground
    for x, y in ((240, 1640), (620, 1660), (860, 1630)):
        body += ellipse(x, y, 160, 20, fill="#D8C8F0", opacity=0.18)
    body += ellipse(W / 2, GROUND + 14, bc.OUTER_W / 2 + 20, 18, fill="#140A22", opacity=0.3)
    return svg(W, H, body, defs)


# ---- container pieces ------------------------------------------------------------------------


def wall(side):
    """A crooked plum-wood board held by nails, lit orange on the inside edge."""
    w, h = bc.WALL_W, bc.WALL_H
    stops = [(0, lighten(PLUM, 0.25)), (0.5, PLUM), (1, darken(PLUM, 0.3))]
    if side == "right":
        stops = [(0, darken(PLUM, 0.3)), (0.5, PLUM), (1, lighten(PLUM, 0.25))]
    defs = linear("board", stops, 0, 0, 1, 0)
    body = path(f"M 5 12 Q 2 {h * 0.3} 6 {h * 0.5} Q 9 {h * 0.75} 4 {h - 10} L {w - 4} {h - 4} Q {w - 8} {h * 0.7} {w - 4} {h * 0.45} "
                f"Q {w - 1} {h * 0.25} {w - 6} 4 Z", fill="url(#board)", stroke=PLUM_DARK, stroke_width=6, stroke_linejoin="round")
    inner_x = w - 12 if side == "left" else 7
    body += rect(inner_x, 30, 5, h - 60, 2.5, fill=GLOW, opacity=0.75)
    for y in (130, 420, 700, 980):
        body += path(f"M 8 {y} L {w - 8} {y + 6}", stroke=PLUM_DARK, stroke_width=3, opacity=0.5)
        body += circle(w / 2, y + 22, 4.5, fill="#C8B8E0", stroke=PLUM_DARK, stroke_width=2)
    # a pointed cap with a tiny pumpkin knob
    body += circle(w / 2, 18, 12, fill="#FF8A2A", stroke="#A84A12", stroke_width=4)
    body += path(f"M {w / 2} 7 l 3 -6", stroke="#4E7A2A", stroke_width=4, stroke_linecap="round")
    return svg(w, h, body, defs)


def floor():
    w, h = bc.OUTER_W, bc.FLOOR_H
    defs = linear("plank", [(0, lighten(PLUM, 0.2)), (0.45, PLUM), (1, darken(PLUM, 0.35))])
    body = rect(3, 3, w - 6, h - 6, 18, fill="url(#plank)", stroke=PLUM_DARK, stroke_width=6)
    body += rect(20, 9, w - 40, 5, 2.5, fill=GLOW, opacity=0.7)
    for x in (w * 0.25, w * 0.5, w * 0.75):
        body += path(f"M {fmt(x)} 8 L {fmt(x + 6)} {h - 8}", stroke=PLUM_DARK, stroke_width=4, opacity=0.6)
    # little green slime drips along the front
    for x in (110, 340, 600, 820):
        body += path(f"M {x - 16} {h - 6} Q {x} {h - 10} {x + 16} {h - 6} L {x + 5} {h - 6} Q {x + 4} {h + 2} {x} {h + 2} "
                     f"Q {x - 4} {h + 2} {x - 5} {h - 6} Z", fill="#8BE05A", opacity=0.9)
    return svg(w, h, body, defs)


def back_panel():
    """Lavender mist behind the fruits with a cobweb in the top corner."""
    w, h = bc.INNER_W, bc.WALL_H
    defs = linear("mist", [(0, "#E8DCFF", 0.32), (1, "#C8B0F0", 0.2)])
    body = rect(0, 0, w, h, 0, fill="url(#mist)")
    web = ""
    cx, cy = 0, 0
    for k in range(6):
        a = math.radians(k * 18)
        web += path(f"M {cx} {cy} L {fmt(220 * math.cos(a))} {fmt(220 * math.sin(a))}", stroke="#FFFFFF", stroke_width=2.5)
    for r in (60, 110, 160, 205):
        pts = [(r * math.cos(math.radians(k * 18)), r * math.sin(math.radians(k * 18))) for k in range(6)]
        d = f"M {fmt(pts[0][0])} {fmt(pts[0][1])}"
        for (ax, ay), (bx, by) in zip(pts, pts[1:]):
            d += f" Q {fmt((ax + bx) / 2 * 0.9)} {fmt((ay + by) / 2 * 0.9)} {fmt(bx)} {fmt(by)}"
        web += path(d, fill="none", stroke="#FFFFFF", stroke_width=2.5)
    body += group(web, opacity=0.4)
    body += path(f"M {w - 60} {h * 0.12} L {w - 170} {h * 0.12 - 80}", stroke="#FFFFFF", stroke_width=18,
                 stroke_linecap="round", opacity=0.25)
    return svg(w, h, body, defs)


def danger_line():
    """Glowing embers in a row: red-orange dashes with a hot core."""
    w, h = bc.INNER_W, 24
    body = ""
    for x, dw in bc.dashes(16, 16):
        body += rect(x, 3, dw, 18, 9, fill="#FF4A2E", stroke="#7A0E1E", stroke_width=3)
        body += rect(x + 6, 8, dw - 12, 6, 3, fill="#FFD36A")
    return svg(w, h, body)


def danger_zone():
    """A red glow with slime dripping from its top edge."""
    w, h = bc.INNER_W, 160
    defs = linear("dz", [(0, "#FF4F5E", 0.45), (1, "#FF4F5E", 0)])
    body = rect(0, 0, w, h, 0, fill="url(#dz)")
    rnd = random.Random(9)
    d = "M 0 0 L 0 12"
    x = 0
    while x < w:
        step = rnd.uniform(40, 80)
        depth = rnd.uniform(22, 48)
        d += f" L {fmt(x + step * 0.3)} 12 Q {fmt(x + step * 0.3)} {fmt(depth)} {fmt(x + step * 0.5)} {fmt(depth)} " \
             f"Q {fmt(x + step * 0.7)} {fmt(depth)} {fmt(x + step * 0.7)} 12"
        x += step
    d += f" L {w} 12 L {w} 0 Z"
    body += path(d, fill="#FFFFFF", opacity=0.22)
    return svg(w, h, body, defs)


def warning_sign():
    """A lit pumpkin with an exclamation mark carved into it."""
    s = bc.SIGN
    body = ""
    for dx, rx in ((-24, 34), (24, 34), (0, 40)):
        body += ellipse(64 + dx, 72, rx, 46, fill="#FF8A2A" if dx else "#FFA040", stroke="#A84A12", stroke_width=6)
    body += path("M 64 28 q 4 -14 16 -18", fill="none", stroke="#4E7A2A", stroke_width=9, stroke_linecap="round")
    body += rect(56, 42, 16, 40, 8, fill="#FFE27A", stroke="#7A0E1E", stroke_width=4)
    body += circle(64, 98, 9, fill="#FFE27A", stroke="#7A0E1E", stroke_width=4)
    return svg(s, s, body)


# ---- the dropper: a little witch -------------------------------------------------------------

SKIN = "#D6F2C4"
EDGE = "#4E3A5E"
HAT = "#6A3A9A"


def witch_body():
    s = bc.DROPPER
    defs = radial("skin", [(0, "#EEFBE4"), (0.6, SKIN), (1, "#B2DCA0")], cx=0.4, cy=0.35, r=0.75)
    defs += linear("hat", [(0, "#8A5AC0"), (1, "#4E2A78")])
    body = ""
    for sx in (-1, 1):  # arms in black-purple sleeves reaching down to the hand slot
        x0 = 128 + sx * 70
        d = f"M {x0} 182 Q {128 + sx * 86} 224 {128 + sx * 50} 236"
        body += path(d, fill="none", stroke="#1E1030", stroke_width=28, stroke_linecap="round")
        body += path(d, fill="none", stroke="#4A3460", stroke_width=19, stroke_linecap="round")
        body += circle(128 + sx * 48, 236, 14, fill=SKIN, stroke=EDGE, stroke_width=5)
    # orange braids
    for sx in (-1, 1):
        bx = 128 + sx * 90
        for k in range(3):
            body += ellipse(bx + sx * 4 * k, 150 + k * 22, 15, 13, fill="#FF8A3A", stroke="#A8481A", stroke_width=4)
        body += path(f"M {bx + sx * 8 - 10} 206 L {bx + sx * 8 + 10} 206", stroke="#6AD0A0", stroke_width=6,
                     stroke_linecap="round")
    body += ellipse(128, 162, 90, 70, fill="url(#skin)", stroke=EDGE, stroke_width=7)
    body += path("M 56 124 Q 90 100 128 108 Q 166 100 200 124 Q 170 118 150 126 Q 128 116 106 126 Q 86 118 56 124 Z",
                 fill="#FF8A3A", stroke="#A8481A", stroke_width=4, stroke_linejoin="round")
    # the hat: a wide brim and a bent point with a star on the tip
    body += ellipse(128, 110, 120, 22, fill="url(#hat)", stroke="#2E1A44", stroke_width=6)
    body += path("M 78 110 Q 90 70 118 40 Q 140 14 176 10 Q 156 26 152 50 Q 168 84 180 110 Z", fill="url(#hat)",
                 stroke="#2E1A44", stroke_width=6, stroke_linejoin="round")
    body += path("M 82 98 Q 130 112 176 98 L 180 110 Q 128 124 78 110 Z", fill="#FF9A3A")
    body += rect(116, 96, 22, 18, 4, fill="none", stroke="#FFD23F", stroke_width=5)
    body += path("M 176 10 l 4 -8 l 2 8 l 8 2 l -8 3 l -2 8 l -3 -8 l -8 -2 Z", fill="#FFD23F")
    # a little cape clasp below the chin
    body += circle(128, 236, 9, fill="#FFD23F", stroke="#8A6418", stroke_width=3)
    body += ellipse(92, 134, 16, 8, fill="#FFFFFF", opacity=0.5, transform="rotate(-20 92 134)")
    return svg(s, s, body, defs)


def witch_face(kind):
    return bc.face_svg(kind, 128, 164, INK, cheek="#FF9AB0", mouth_fill="#5A1A3A")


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
        "generator_body": witch_body(),
        "generator_face_normal": witch_face("normal"),
        "generator_face_drop": witch_face("drop"),
        "generator_face_bad": witch_face("bad"),
    }


def build():
    p = pieces()
    for name, text in p.items():
        write(ATLAS, name, text)
    write(SHOP_ATLAS, "bg_Halloween", bc.preview(p))
    bc.write_stage("Halloween", ATLAS, "#2E1A4A")


if __name__ == "__main__":
    build()
