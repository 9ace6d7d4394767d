"""The Fernwick background: a storybook village at golden hour (thatched cottages with lit
windows, a windmill on the hill, patchwork fields, hedgerows and lamp posts on a cobbled lane), a
container of cream fence posts twined with ivy on a painted flower-box plank, a bunting danger
line, and the dropper (a villager in a straw hat) with its three faces.

The pieces have the Kitchen's sizes (see bg_common.py); the box stands on the lane at y = 1600.
"""

import math
import random

import bg_common as bc
from svgkit import circle, darken, ellipse, fmt, group, lighten, linear, path, poly, radial, rect, svg, write

ATLAS = "BG_Fernwick"
SHOP_ATLAS = "ShopAtlas"

W, H = bc.W, bc.H
GROUND = bc.GROUND_Y
POST = "#FFF3DA"
POST_DARK = "#8A5A3C"
IVY = "#5FA84E"
SAGE = "#7FAF7A"
INK = "#4A2C22"
LAMP = "#FFD36A"


# ---- background ------------------------------------------------------------------------------


def cottage(x, y, w, h, wall, roof, seed):
    """A cottage whose front foot is centred at (x, y): thatched roof, chimney, lit windows."""
    rnd = random.Random(seed)
    out = ""
    left, top = x - w / 2, y - h
    # chimney with a wisp of smoke
    cx = x + w * 0.22
    out += rect(cx, top - h * 0.7, w * 0.12, h * 0.5, 3, fill="#B66A4A", stroke=POST_DARK, stroke_width=4)
    out += path(f"M {fmt(cx + w * 0.06)} {fmt(top - h * 0.75)} q -18 -30 6 -56 q 22 -26 0 -58", fill="none",
                stroke="#FFFFFF", stroke_width=9, stroke_linecap="round", opacity=0.55)
    out += rect(left, top, w, h, 6, fill=wall, stroke=POST_DARK, stroke_width=5)
    # timber frame
    for fx in (left + w * 0.33, left + w * 0.66):
        out += path(f"M {fmt(fx)} {fmt(top)} L {fmt(fx)} {fmt(y)}", stroke="#A8744E", stroke_width=5, opacity=0.7)
    # thatched roof overhanging the walls
    rh = h * 0.8
    out += path(f"M {fmt(left - 18)} {fmt(top + 8)} Q {fmt(x)} {fmt(top - rh * 1.25)} {fmt(left + w + 18)} {fmt(top + 8)} Z",
                fill=roof, stroke=darken(roof, 0.35), stroke_width=5, stroke_linejoin="round")
    for k in range(4):
        t = 0.2 + k * 0.2
        out += path(f"M {fmt(left - 6 + (w + 12) * t)} {fmt(top + 2)} q 4 {fmt(-rh * 0.3)} 0 {fmt(-rh * 0.5)}", fill="none",
                    stroke=darken(roof, 0.25), stroke_width=3, opacity=0.6)
    # a round door and two glowing windows
    out += path(f"M {fmt(x - w * 0.09)} {fmt(y)} L {fmt(x - w * 0.09)} {fmt(y - h * 0.36)} A {fmt(w * 0.09)} {fmt(w * 0.09)} 0 0 1 "
                f"{fmt(x + w * 0.09)} {fmt(y - h * 0.36)} L {fmt(x + w * 0.09)} {fmt(y)} Z", fill="#8A4E2E",
                stroke=POST_DARK, stroke_width=4)
    for wx in (left + w * 0.17, left + w * 0.83):
        ww = w * 0.16
        out += circle(wx, y - h * 0.55, ww * 1.1, fill=LAMP, opacity=0.35)
        out += rect(wx - ww / 2, y - h * 0.55 - ww / 2, ww, ww, 4, fill=LAMP, stroke=POST_DARK, stroke_width=4)
        out += path(f"M {fmt(wx)} {fmt(y - h * 0.55 - ww / 2)} L {fmt(wx)} {fmt(y - h * 0.55 + ww / 2)} M {fmt(wx - ww / 2)} "
                    f"{fmt(y - h * 0.55)} L {fmt(wx + ww / 2)} {fmt(y - h * 0.55)}", stroke=POST_DARK, stroke_width=3)
        if rnd.random() < 0.7:  # a window box of flowers
            out += rect(wx - ww * 0.7, y - h * 0.55 + ww / 2, ww * 1.4, 10, 3, fill="#9C6A44")
            for k in range(4):
                out += circle(wx - ww * 0.5 + k * ww / 3, y - h * 0.55 + ww / 2, 5, fill=rnd.choice(("#FF7A8C", "#FFFFFF", "#FFD24A")))
    return out


def windmill(x, y, h):
    """A windmill whose foot is centred at (x, y), sails turned a little."""
    out = path(f"M {fmt(x - h * 0.2)} {fmt(y)} L {fmt(x - h * 0.12)} {fmt(y - h * 0.82)} L {fmt(x + h * 0.12)} {fmt(y - h * 0.82)} "
               f"L {fmt(x + h * 0.2)} {fmt(y)} Z", fill="#F3DDBB", stroke=POST_DARK, stroke_width=6, stroke_linejoin="round")
    out += path(f"M {fmt(x - h * 0.16)} {fmt(y - h * 0.8)} Q {fmt(x)} {fmt(y - h * 1.08)} {fmt(x + h * 0.16)} {fmt(y - h * 0.8)} Z",
                fill="#C2583E", stroke=POST_DARK, stroke_width=6, stroke_linejoin="round")
    out += path(f"M {fmt(x - h * 0.05)} {fmt(y)} L {fmt(x - h * 0.05)} {fmt(y - h * 0.16)} A {fmt(h * 0.05)} {fmt(h * 0.05)} 0 0 1 "
                f"{fmt(x + h * 0.05)} {fmt(y - h * 0.16)} L {fmt(x + h * 0.05)} {fmt(y)} Z", fill="#8A4E2E")
    out += circle(x, y - h * 0.5, h * 0.05, fill=LAMP, stroke=POST_DARK, stroke_width=4)
    hub = (x, y - h * 0.8)
    for k in range(4):
        a = math.radians(20 + k * 90)
        ca, sa = math.cos(a), math.sin(a)
        L, wd = h * 0.62, h * 0.11
        p0 = (hub[0] + ca * h * 0.08, hub[1] + sa * h * 0.08)
        p1 = (hub[0] + ca * L, hub[1] + sa * L)
        nx, ny = -sa * wd, ca * wd
        out += path(f"M {fmt(hub[0])} {fmt(hub[1])} L {fmt(p1[0])} {fmt(p1[1])}", stroke=POST_DARK, stroke_width=7)
        sail = [(p0[0] + nx * 0.2, p0[1] + ny * 0.2), (p1[0] + nx * 0.2, p1[1] + ny * 0.2), (p1[0] + nx, p1[1] + ny),
                (p0[0] + nx, p0[1] + ny)]
        out += path(bc_poly(sail), fill="#F8DDB4", stroke=POST_DARK, stroke_width=4, stroke_linejoin="round")
        for t in (0.4, 0.7):
            a0 = (p0[0] + (p1[0] - p0[0]) * t + nx * 0.2, p0[1] + (p1[1] - p0[1]) * t + ny * 0.2)
            out += path(f"M {fmt(a0[0])} {fmt(a0[1])} l {fmt(nx * 0.8)} {fmt(ny * 0.8)}", stroke="#D8B890", stroke_width=3)
    out += circle(hub[0], hub[1], h * 0.045, fill="#C2583E", stroke=POST_DARK, stroke_width=4)
    return out


def bc_poly(pts):
    return poly(pts)


def lamp_post(x, top, bottom):
    out = circle(x, top + 30, 150, fill="url(#lampglow)")
    out += rect(x - 7, top + 50, 14, bottom - top - 50, 5, fill="#3E3A48")
    out += rect(x - 16, bottom - 24, 32, 24, 6, fill="#3E3A48")
    out += path(f"M {x - 24} {top + 10} L {x + 24} {top + 10} L {x + 18} {top + 52} L {x - 18} {top + 52} Z",
                fill=LAMP, stroke="#3E3A48", stroke_width=6, stroke_linejoin="round")
    out += path(f"M {x - 30} {top + 12} L {x} {top - 12} L {x + 30} {top + 12} Z", fill="#3E3A48", stroke="#3E3A48",
                stroke_width=6, stroke_linejoin="round")
    out += circle(x, top + 30, 9, fill="#FFFFFF", opacity=0.8)
    return out


def hedge(y, h, col, seed, x0=-20, x1=W + 20):
    rnd = random.Random(seed)
    pts = [(x0, y + h)]
    x = x0
    while x < x1:
        pts.append((x, y + rnd.uniform(-8, 8)))
        x += rnd.uniform(40, 60)
    pts.append((x1, y + h))
    d = f"M {fmt(x0)} {fmt(y + h)}"
    for (ax, ay), (bx, by) in zip(pts[1:-2], pts[2:-1]):
        d += f" L {fmt(ax)} {fmt(ay)} Q {fmt((ax + bx) / 2)} {fmt(min(ay, by) - 34)} {fmt(bx)} {fmt(by)}"
    d += f" L {fmt(x1)} {fmt(y + h)} Z"
    out = path(d, fill=col, stroke=darken(col, 0.25), stroke_width=5, stroke_linejoin="round")
    for _ in range(int((x1 - x0) / 40)):
        out += circle(rnd.uniform(x0, x1), y + rnd.uniform(0, h * 0.6), 5, fill=rnd.choice(("#FFFFFF", "#FF9EB8", "#FFE066")))
    return out


def background():
    defs = linear("sky", [(0, "#8C9BE0"), (0.25, "#C3B4E6"), (0.5, "#FFCBB0"), (0.68, "#FFDDA8"), (1, "#FFC88E")])
    defs += radial("sunglow", [(0, "#FFF6D8", 1), (0.4, "#FFE7A8", 0.7), (1, "#FFE7A8", 0)], cx=0.5, cy=0.5, r=0.5)
    defs += radial("lampglow", [(0, "#FFE08A", 0.75), (1, "#FFE08A", 0)], cx=0.5, cy=0.5, r=0.5)
    defs += linear("lane", [(0, "#E8D2B0"), (1, "#C9AE8A")])
    body = rect(0, 0, W, H, 0, fill="url(#sky)")
    body += circle(760, 980, 300, fill="url(#sunglow)")
    # storybook clouds: flat bottoms, drawn edge
    for cx, cy, s in ((760, 300, 1.0), (160, 140, 0.7), (880, 620, 0.75)):
        d = (f"M {fmt(cx - 110 * s)} {fmt(cy)} Q {fmt(cx - 120 * s)} {fmt(cy - 40 * s)} {fmt(cx - 70 * s)} {fmt(cy - 40 * s)} "
             f"Q {fmt(cx - 50 * s)} {fmt(cy - 90 * s)} {fmt(cx)} {fmt(cy - 70 * s)} Q {fmt(cx + 50 * s)} {fmt(cy - 100 * s)} "
             f"{fmt(cx + 70 * s)} {fmt(cy - 44 * s)} Q {fmt(cx + 120 * s)} {fmt(cy - 44 * s)} {fmt(cx + 110 * s)} {fmt(cy)} Z")
        body += path(d, fill="#FFFDF6", stroke="#E9C9A8", stroke_width=5, stroke_linejoin="round", opacity=0.95)
    # far patchwork hills
    body += path(f"M 0 1080 Q 200 960 420 1040 Q 640 1110 820 1010 Q 960 940 {W} 1000 L {W} 1500 L 0 1500 Z",
                 fill="#B9DB8E", stroke="#8EBB6A", stroke_width=5)
    fields = ""
    for k, (x0, col) in enumerate(((120, "#D6E69A"), (380, "#A8D07E"), (640, "#E4D98E"), (880, "#9CCB78"))):
        fields += path(f"M {x0 - 130} 1160 Q {x0} 1100 {x0 + 130} 1150 L {x0 + 150} 1260 Q {x0} 1230 {x0 - 150} 1270 Z",
                       fill=col, stroke="#8EBB6A", stroke_width=4, opacity=0.9)
    body += fields
    # the windmill on the far hill at the left, above the box
    body += windmill(190, 1040, 440)
    # cottages along the near hill
    body += path(f"M 0 1330 Q 270 1250 540 1300 Q 800 1350 {W} 1270 L {W} {GROUND} L 0 {GROUND} Z", fill="#9ACB74",
                 stroke="#76AA58", stroke_width=5)
    for x, y, w, h, wall, roof, seed in ((170, 1370, 200, 130, "#FFF1D6", "#E6B45A", 1), (470, 1340, 170, 110, "#FCE2D0", "#D9A24E", 2),
                                         (760, 1370, 220, 140, "#FFF6E4", "#E9BC66", 3), (1010, 1320, 150, 100, "#F6E2C8", "#D9A24E", 4)):
        body += cottage(x, y, w, h, wall, roof, seed)
    body += hedge(1440, 160, "#5FA84E", 7)
    # cobbled lane
    body += rect(0, GROUND, W, H - GROUND, 0, fill="url(#lane)")
    body += rect(0, GROUND, W, 16, 0, fill="#F6E6C8")
    rnd = random.Random(17)
    stones = ""
    for j, y in enumerate(range(GROUND + 40, H + 40, 56)):
        x = -30 + (j % 2) * 40
        while x < W + 40:
            w = rnd.uniform(60, 90)
            stones += rect(x, y, w - 10, 44, 18, fill=rnd.choice(("#D9C2A0", "#CDB490", "#E2CFB0")), stroke="#B0936E",
                           stroke_width=4)
            x += w
    body += stones
    # lamp posts at both edges of the lane, and a low hedge row under them
    body += lamp_post(34, 1140, 1900)
    body += lamp_post(1046, 1140, 1900)
    body += ellipse(W / 2, GROUND + 14, bc.OUTER_W / 2 + 20, 18, fill="#6A4A2E", opacity=0.2)
    return svg(W, H, body, defs)


# ---- container pieces ------------------------------------------------------------------------


def wall(side):
    """A cream painted fence post with ivy twining up it; the lit edge faces the inside."""
    w, h = bc.WALL_W, bc.WALL_H
    light, mid, dark = "#FFFFFF", POST, "#E9D2AE"
    stops = [(0, light), (0.5, mid), (1, dark)] if side == "left" else [(0, dark), (0.5, mid), (1, light)]
    defs = linear("post", stops, 0, 0, 1, 0)
    body = rect(3, 3, w - 6, h - 6, 17, fill="url(#post)", stroke=POST_DARK, stroke_width=6)
    # a rounded finial on top
    body += circle(w / 2, 22, 13, fill="#FFF9EE", stroke=POST_DARK, stroke_width=4)
    # ivy vine winding up
    d = f"M {w / 2} {h - 10}"
    y = h - 10
    k = 0
    leaves = ""
    while y > 80:
        nx = w / 2 + (12 if k % 2 else -12)
        d += f" Q {fmt(nx)} {fmt(y - 45)} {fmt(w / 2)} {fmt(y - 90)}"
        lx, ly = nx, y - 45
        leaves += path(f"M {fmt(lx)} {fmt(ly)} q {8 if k % 2 else -8} -14 {16 if k % 2 else -16} -6 q -4 14 {-16 if k % 2 else 16} 6 Z",
                       fill=IVY, stroke="#3E7A32", stroke_width=2.5, stroke_linejoin="round")
        if k % 3 == 1:
            leaves += circle(w / 2, y - 90, 5, fill="#FF9EB8", stroke="#C45A78", stroke_width=2)
        y -= 90
        k += 1
    body += path(d, fill="none", stroke="#3E7A32", stroke_width=3.5, stroke_linecap="round")
    body += leaves
    return svg(w, h, body, defs)


def floor():
    """A sage painted flower-box plank with cream trim and little painted daisies."""
    w, h = bc.OUTER_W, bc.FLOOR_H
    defs = linear("plank", [(0, lighten(SAGE, 0.25)), (0.45, SAGE), (1, darken(SAGE, 0.2))])
    body = rect(3, 3, w - 6, h - 6, 18, fill="url(#plank)", stroke="#3E6A3A", stroke_width=6)
    body += rect(18, 10, w - 36, h - 20, 10, fill="none", stroke="#FFF3DA", stroke_width=3, opacity=0.8)
    for k in range(9):
        x = 60 + k * (w - 120) / 8
        for j in range(5):
            a = math.radians(j * 72)
            body += circle(x + 7 * math.cos(a), h / 2 + 7 * math.sin(a), 4.5, fill="#FFFFFF")
        body += circle(x, h / 2, 4, fill="#FFD24A")
    return svg(w, h, body, defs)


def back_panel():
    """A leaded cottage window: warm glass with a faint diamond lattice."""
    w, h = bc.INNER_W, bc.WALL_H
    defs = linear("glass", [(0, "#FFFDF4", 0.5), (1, "#FFEBC8", 0.32)])
    defs += f'<clipPath id="pane"><rect x="0" y="0" width="{w}" height="{h}"/></clipPath>'
    body = rect(0, 0, w, h, 0, fill="url(#glass)")
    lattice = ""
    step = 108
    for k in range(-12, 12):
        x = k * step
        lattice += path(f"M {x} 0 L {x + h * 0.6} {h}", stroke="#C9A67A", stroke_width=3)
        lattice += path(f"M {x + h * 0.6} 0 L {x} {h}", stroke="#C9A67A", stroke_width=3)
    body += group(lattice, clip_path="url(#pane)", opacity=0.28)
    body += path(f"M 60 {h * 0.12} L 170 {h * 0.12 - 80}", stroke="#FFFFFF", stroke_width=18, stroke_linecap="round",
                 opacity=0.45)
    body += path(f"M 60 {h * 0.2} L 110 {h * 0.2 - 36}", stroke="#FFFFFF", stroke_width=12, stroke_linecap="round",
                 opacity=0.4)
    return svg(w, h, body, defs)


def danger_line():
    """A string of red bunting across the box."""
    w, h = bc.INNER_W, 24
    body = path(f"M 4 5 Q {w / 2} 9 {w - 4} 5", fill="none", stroke="#7A3A2A", stroke_width=4, stroke_linecap="round")
    for x, dw in bc.dashes(18, 10):
        body += path(poly([(x, 5), (x + dw, 5), (x + dw / 2, 22)]), fill="#EE4452", stroke="#A81E30", stroke_width=3,
                     stroke_linejoin="round")
        body += circle(x + dw / 2, 10, 2.8, fill="#FFF3DA")
    return svg(w, h, body)


def danger_zone():
    """A red wash whose top edge is scalloped like a shop awning."""
    w, h = bc.INNER_W, 160
    defs = linear("dz", [(0, "#FF4F5E", 0.42), (1, "#FF4F5E", 0)])
    body = rect(0, 0, w, h, 0, fill="url(#dz)")
    n = 20
    sw = w / n
    d = "M 0 0"
    for k in range(n):
        d += f" L {fmt(k * sw)} 14 A {fmt(sw / 2)} {fmt(sw / 2)} 0 0 0 {fmt((k + 1) * sw)} 14"
    d += f" L {w} 0 Z"
    body += path(d, fill="#FFFFFF", opacity=0.3)
    return svg(w, h, body, defs)


def warning_sign():
    """A hanging wooden shop sign with a red exclamation mark."""
    s = bc.SIGN
    body = path("M 30 8 L 30 30 M 98 8 L 98 30", stroke="#7A4E2C", stroke_width=6, stroke_linecap="round")
    body += rect(16, 8, 96, 8, 4, fill="#7A4E2C")
    body += rect(10, 28, 108, 90, 22, fill="#FFD23F", stroke="#B8202E", stroke_width=8)
    body += rect(20, 38, 88, 70, 14, fill="none", stroke="#F2A93A", stroke_width=3)
    body += rect(57, 44, 14, 38, 7, fill="#B8202E")
    body += circle(64, 96, 8, fill="#B8202E")
    return svg(s, s, body)


# ---- the dropper: a Fernwick villager in a straw hat -----------------------------------------

SKIN = "#FFE0C2"
EDGE = "#8A4E32"
STRAW = "#F2C46A"


def villager_body():
    s = bc.DROPPER
    defs = radial("skin", [(0, "#FFF2E2"), (0.6, SKIN), (1, "#F4C29C")], cx=0.4, cy=0.35, r=0.75)
    defs += linear("straw", [(0, "#FBDD92"), (1, "#DDA64A")])
    body = ""
    for sx in (-1, 1):  # arms in green sleeves reaching down to the hand slot
        x0 = 128 + sx * 70
        d = f"M {x0} 180 Q {128 + sx * 86} 224 {128 + sx * 50} 236"
        body += path(d, fill="none", stroke="#3E6A3A", stroke_width=28, stroke_linecap="round")
        body += path(d, fill="none", stroke="#6FAE5E", stroke_width=19, stroke_linecap="round")
        body += circle(128 + sx * 48, 236, 14, fill=SKIN, stroke=EDGE, stroke_width=5)
    # brown hair peeking out at the sides
    for sx in (-1, 1):
        body += ellipse(128 + sx * 84, 150, 20, 34, fill="#A8643A", stroke=EDGE, stroke_width=5)
    body += ellipse(128, 162, 92, 72, fill="url(#skin)", stroke=EDGE, stroke_width=7)
    # fringe
    body += path("M 62 128 Q 80 96 128 98 Q 176 96 194 128 Q 170 116 150 124 Q 128 110 106 124 Q 86 116 62 128 Z",
                 fill="#A8643A", stroke=EDGE, stroke_width=5, stroke_linejoin="round")
    # straw hat: wide brim, crown, red band with a daisy
    body += ellipse(128, 104, 118, 26, fill="url(#straw)", stroke="#9A6A2A", stroke_width=6)
    body += path("M 74 104 Q 74 36 128 34 Q 182 36 182 104 Z", fill="url(#straw)", stroke="#9A6A2A", stroke_width=6,
                 stroke_linejoin="round")
    for k in range(5):  # the weave
        y = 50 + k * 11
        body += path(f"M {fmt(80 + k * 0.6)} {y} Q 128 {y + 6} {fmt(176 - k * 0.6)} {y}", fill="none", stroke="#C8923C",
                     stroke_width=2.5, opacity=0.7)
    body += path("M 75 90 Q 128 104 181 90 L 181 104 Q 128 116 75 104 Z", fill="#E0474F")
    for j in range(6):
        a = math.radians(j * 60)
        body += circle(162 + 8 * math.cos(a), 98 + 8 * math.sin(a), 6, fill="#FFFFFF", stroke="#D8C8B0", stroke_width=1.5)
    body += circle(162, 98, 5, fill="#FFC83D")
    # a cream collar with a little bow, clear of the face
    body += path("M 100 226 Q 128 240 156 226 L 150 244 Q 128 252 106 244 Z", fill="#FFF8EC", stroke=EDGE, stroke_width=4,
                 stroke_linejoin="round")
    body += ellipse(92, 132, 16, 8, fill="#FFFFFF", opacity=0.5, transform="rotate(-20 92 132)")
    return svg(s, s, body, defs)


def villager_face(kind):
    return bc.face_svg(kind, 128, 166, INK, cheek="#FF8C8C")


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
        "generator_body": villager_body(),
        "generator_face_normal": villager_face("normal"),
        "generator_face_drop": villager_face("drop"),
        "generator_face_bad": villager_face("bad"),
    }


def build():
    p = pieces()
    for name, text in p.items():
        write(ATLAS, name, text)
    write(SHOP_ATLAS, "bg_Fernwick", bc.preview(p))
    bc.write_stage("Fernwick", ATLAS, "#FFCBB0")


if __name__ == "__main__":
    build()
