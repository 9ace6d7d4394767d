"""The default fruit skin: eleven bodies (body_00..body_10) and three faces per size.

Every sprite is a 256 x 256 square whose inscribed circle is the physics circle, so the
body touches all four edges and a face sprite drawn at the same size and centre lines up.
Stems, leaves and crowns stay inside that circle.
"""

import math
import random

from svgkit import (blob, circle, darken, ellipse, fmt, group, lighten, linear, path, poly, radial,
                    rect, smooth_closed, star, svg, write)

ATLAS = "Fruit"
S = 256
C = 128
R_BODY = 124  # leaves half of the 8-wide outline inside the square
OUTLINE_W = 8

INK = "#3A2430"


# ---- details ---------------------------------------------------------------------------------


def leaf(x, y, length, width, angle, fill, edge, vein=True):
    """A leaf from its base (x, y) pointing at `angle` degrees (0 = right, 90 = down)."""
    a = math.radians(angle)
    ux, uy = math.cos(a), math.sin(a)
    nx, ny = -uy, ux
    tx, ty = x + ux * length, y + uy * length
    m1 = (x + ux * length * 0.45 + nx * width, y + uy * length * 0.45 + ny * width)
    m2 = (x + ux * length * 0.45 - nx * width, y + uy * length * 0.45 - ny * width)
    d = (f"M {fmt(x)} {fmt(y)} Q {fmt(m1[0])} {fmt(m1[1])} {fmt(tx)} {fmt(ty)} "
         f"Q {fmt(m2[0])} {fmt(m2[1])} {fmt(x)} {fmt(y)} Z")
    out = path(d, fill=fill, stroke=edge, stroke_width=4, stroke_linejoin="round")
    if vein:
        vx, vy = x + ux * length * 0.8, y + uy * length * 0.8
        out += path(f"M {fmt(x + ux * 4)} {fmt(y + uy * 4)} L {fmt(vx)} {fmt(vy)}", fill="none",
                    stroke=edge, stroke_width=3, stroke_linecap="round", opacity=0.6)
    return out


def stem(d, colour="#7A4A26", width=10):
    return (path(d, fill="none", stroke=darken(colour, 0.35), stroke_width=width + 5, stroke_linecap="round")
            + path(d, fill="none", stroke=colour, stroke_width=width, stroke_linecap="round"))


def shine():
    return (ellipse(84, 70, 34, 19, fill="#FFFFFF", opacity=0.5, transform="rotate(-35 84 70)")
            + circle(52, 108, 8, fill="#FFFFFF", opacity=0.45))


def ellipse_radii(rx, ry, n, rot=0.0):
    """Radii of an ellipse sampled at n angles starting at the top, as blob() expects."""
    out = []
    for i in range(n):
        a = math.radians(-90 + i * 360 / n - rot)
        out.append(rx * ry / math.sqrt((ry * math.cos(a)) ** 2 + (rx * math.sin(a)) ** 2))
    return out


# ---- the eleven bodies -----------------------------------------------------------------------


FRUITS = []


def fruit(fn):
    FRUITS.append(fn)
    return fn


def body_doc(idx, shape_d, colours, outline, pattern="", details="", grad=None):
    gid = f"g{idx:02d}"
    cid = f"c{idx:02d}"
    g = grad or radial(gid, [(0, colours[0]), (0.55, colours[1]), (1, colours[2])], cx=0.36, cy=0.3, r=0.78)
    defs = g + f'<clipPath id="{cid}"><path d="{shape_d}"/></clipPath>'
    body = path(shape_d, fill=f"url(#{gid})")
    if pattern:
        body += group(pattern, clip_path=f"url(#{cid})")
    # soft rim shade on the lower right keeps the round volume readable over any pattern
    defs += radial(f"rim{idx:02d}", [(0.72, "#000000", 0), (1, "#000000", 0.16)], cx=0.44, cy=0.4, r=0.62)
    body += path(shape_d, fill=f"url(#rim{idx:02d})")
    body += group(shine(), clip_path=f"url(#{cid})")
    body += path(shape_d, fill="none", stroke=outline, stroke_width=OUTLINE_W, stroke_linejoin="round")
    body += details
    return svg(S, S, body, defs)


def circle_d(r=R_BODY, cx=C, cy=C):
    return (f"M {fmt(cx - r)} {fmt(cy)} A {fmt(r)} {fmt(r)} 0 1 1 {fmt(cx + r)} {fmt(cy)} "
            f"A {fmt(r)} {fmt(r)} 0 1 1 {fmt(cx - r)} {fmt(cy)} Z")


@fruit
def cherry():
    radii = [112, 121, 124] + [124] * 19 + [124, 121]
    shape = blob(C, 130, radii)
    details = path("M 108 30 Q 128 44 148 30", fill="none", stroke="#6E0A22", stroke_width=5,
                   stroke_linecap="round", opacity=0.6)
    details += stem("M 128 34 C 132 20 146 10 170 10", "#5E8A2A", 7)
    details += leaf(166, 12, 40, 11, 40, "#6CCB4E", "#2F7D2A")
    gloss = ellipse(168, 188, 16, 9, fill="#FFFFFF", opacity=0.25, transform="rotate(-40 168 188)")
    return body_doc(0, shape, ("#FF5C78", "#D0173E", "#8E0A2A"), "#680822", gloss, details)


@fruit
def strawberry():
    radii = [106, 118, 122, 120, 115, 113, 123, 113, 115, 120, 122, 118]
    shape = blob(C, 130, radii)
    rnd = random.Random(11)
    seeds = ""
    for row in range(7):
        y = 78 + row * 26
        off = 13 if row % 2 else 0
        for col in range(-5, 6):
            x = C + col * 26 + off
            dx, dy = x - C, y - 130
            if dx * dx + dy * dy > 100 * 100:
                continue
            if ((x - C) / 84) ** 2 + ((y - 150) / 42) ** 2 < 1:
                continue
            ang = math.degrees(math.atan2(dy, dx)) + 90 + rnd.uniform(-12, 12)
            seeds += ellipse(x, y, 4, 6.5, fill="#FFE68A", stroke="#D98A2A", stroke_width=1.5,
                             transform=f"rotate({fmt(ang)} {fmt(x)} {fmt(y)})")
    details = ""
    for ang, ln in ((162, 44), (128, 40), (52, 40), (18, 44), (90, 34)):
        details += leaf(C, 36, ln, 14, ang, "#58C255", "#23752E", vein=False)
    details += stem("M 128 38 Q 126 22 132 12", "#4E9A34", 9)
    return body_doc(1, shape, ("#FF8C9A", "#FF4D6A", "#D21E45"), "#9C1438", seeds, details)


@fruit
def grape():
    shape = circle_d()
    rnd = random.Random(2)
    bloom = ""
    for _ in range(26):
        a, r = rnd.uniform(0, 2 * math.pi), rnd.uniform(20, 110)
        bloom += circle(C + r * math.cos(a), C + r * math.sin(a), rnd.uniform(2, 4), fill="#FFFFFF", opacity=0.16)
    details = stem("M 128 46 C 124 32 126 22 132 12", "#7A5230", 10)
    details += path("M 134 22 C 150 8 170 20 160 32 C 152 40 142 32 151 26", fill="none", stroke="#5BAA3C",
                    stroke_width=5, stroke_linecap="round")
    details += leaf(124, 28, 40, 13, 200, "#6CC24E", "#2F7A2A")
    return body_doc(2, shape, ("#C79AF7", "#8E54D8", "#5A2A9E"), "#431C77", bloom, details)


@fruit
def mandarin():
    radii = ellipse_radii(124, 111, 24)
    radii[0] -= 9
    radii[1] -= 3
    radii[-1] -= 3
    shape = blob(C, 137, radii)
    rnd = random.Random(3)
    pores = ""
    for _ in range(70):
        a, r = rnd.uniform(0, 2 * math.pi), rnd.uniform(10, 115)
        pores += circle(C + r * math.cos(a), 137 + r * 0.9 * math.sin(a), rnd.uniform(1.6, 2.6),
                        fill="#C85A00", opacity=0.22)
    details = star(C, 36, 14, 7, 5, fill="#5DA33A", stroke="#2E6E24", stroke_width=3, stroke_linejoin="round")
    details += stem("M 128 34 L 128 24", "#6B4A26", 7)
    details += leaf(132, 28, 52, 14, -8, "#6CCB4E", "#2F7D2A")
    return body_doc(3, shape, ("#FFCB7A", "#FF9A2A", "#E06A00"), "#B25000", pores, details)


@fruit
def lemon():
    radii = ellipse_radii(110, 104, 24, rot=-18)
    # the two pointed tips lie along the tilted long axis
    for i in range(24):
        ang = -90 + i * 15
        for tip in (-18, 162):
            d = abs(((ang - tip + 180) % 360) - 180)
            if d < 30:
                radii[i] += 14 * (1 - d / 30) ** 1.5
    shape = blob(C, 130, radii)
    rnd = random.Random(4)
    pores = ""
    for _ in range(60):
        a, r = rnd.uniform(0, 2 * math.pi), rnd.uniform(10, 100)
        pores += circle(C + r * math.cos(a), 130 + r * math.sin(a), rnd.uniform(1.5, 2.4), fill="#C99400",
                        opacity=0.22)
    tip = (C + 123 * math.cos(math.radians(-18)), 130 + 123 * math.sin(math.radians(-18)))
    details = leaf(tip[0] - 22, tip[1] - 4, 40, 12, -120, "#6CCB4E", "#2F7D2A")
    return body_doc(4, shape, ("#FFF4A0", "#FFD83D", "#EDB000"), "#B08400", pores, details)


@fruit
def peach():
    radii = [108] + [124] * 15
    radii[1] = radii[-1] = 119
    radii[2] = radii[-2] = 123
    shape = blob(C, 130, radii)
    grad = radial("g05", [(0, "#FFE6BE"), (0.45, "#FFB08E"), (1, "#F0646E")], cx=0.3, cy=0.28, r=0.85)
    cleft = path("M 128 30 C 110 62 102 104 110 150", fill="none", stroke="#D2525E", stroke_width=6,
                 stroke_linecap="round", opacity=0.45)
    details = stem("M 128 30 L 126 18", "#7A4A26", 8)
    details += leaf(128, 26, 60, 16, 16, "#67C44E", "#2C7A2A")
    details += leaf(126, 26, 42, 12, 170, "#4FB047", "#2C7A2A")
    return body_doc(5, shape, None, "#C84B58", cleft, details, grad)


@fruit
def pineapple():
    shape = circle_d()
    lines = ""
    for k in range(-8, 9):
        off = k * 34
        lines += path(f"M {fmt(C + off - 160)} -10 L {fmt(C + off + 160)} 310", fill="none", stroke="#B96E10",
                      stroke_width=5, opacity=0.5)
        lines += path(f"M {fmt(C + off + 160)} -10 L {fmt(C + off - 160)} 310", fill="none", stroke="#B96E10",
                      stroke_width=5, opacity=0.5)
    ticks = ""
    for k in range(-8, 9):
        for m in range(-8, 9):
            # diamond centres sit halfway between neighbouring lines of both families
            u, v = 34 * k - 5, 34 * m + 295
            x, y = (u + v) / 2, (v - u) / 2
            if (x - C) ** 2 + (y - C) ** 2 < 116 ** 2:
                ticks += path(f"M {fmt(x - 6)} {fmt(y + 3)} Q {fmt(x)} {fmt(y - 5)} {fmt(x + 6)} {fmt(y + 3)}",
                              fill="none", stroke="#FFF0B0", stroke_width=3, stroke_linecap="round", opacity=0.85)
    crown = ""
    for ang, ln, w, col in ((-146, 42, 11, "#3F9E48"), (-34, 42, 11, "#3F9E48"), (-120, 54, 12, "#56B552"),
                            (-60, 54, 12, "#56B552"), (-90, 58, 13, "#72CC5E")):
        crown += leaf(C, 66, ln, w, ang, col, "#1F6A2C", vein=False)
    crown += ellipse(C, 68, 28, 10, fill="#3F9E48", stroke="#1F6A2C", stroke_width=4)
    return body_doc(6, shape, ("#FFE08A", "#F5B335", "#D5841A"), "#9C5A0C", lines + ticks, crown)


@fruit
def kiwi():
    radii = ellipse_radii(124, 118, 24)
    shape = blob(C, 131, radii)
    rnd = random.Random(7)
    fuzz = ""
    for _ in range(120):
        a, r = rnd.uniform(0, 2 * math.pi), rnd.uniform(6, 120)
        x, y = C + r * math.cos(a), 131 + r * math.sin(a)
        ang = rnd.uniform(0, 360)
        dx, dy = 4 * math.cos(math.radians(ang)), 4 * math.sin(math.radians(ang))
        fuzz += path(f"M {fmt(x - dx)} {fmt(y - dy)} L {fmt(x + dx)} {fmt(y + dy)}", fill="none",
                     stroke="#7A5224", stroke_width=2, stroke_linecap="round", opacity=0.28)
    details = ellipse(C, 22, 11, 7, fill="#5A3A1C", stroke="#3A240E", stroke_width=3)
    details += ellipse(C, 21, 5, 3, fill="#A7D65A")
    return body_doc(7, shape, ("#F0D29A", "#C99A58", "#96672E"), "#6B4520", fuzz, details)


@fruit
def green_apple():
    radii = [124] * 24
    radii[0] = 102
    radii[1] = radii[-1] = 117
    radii[2] = radii[-2] = 123
    radii[12] = 114
    radii[11] = radii[13] = 120
    shape = blob(C, 130, radii)
    rnd = random.Random(8)
    dots = ""
    for _ in range(40):
        a, r = rnd.uniform(0, 2 * math.pi), rnd.uniform(20, 108)
        dots += circle(C + r * math.cos(a), 134 + r * math.sin(a), rnd.uniform(1.6, 2.8), fill="#F4FFC8", opacity=0.55)
    details = path("M 108 34 Q 128 44 148 34", fill="none", stroke="#4E8A22", stroke_width=5,
                   stroke_linecap="round", opacity=0.6)
    details += stem("M 128 36 Q 128 22 138 10", "#7A4A26", 9)
    details += leaf(136, 22, 56, 16, 12, "#3FA040", "#1F6A2C")
    return body_doc(8, shape, ("#E0F7A0", "#A6DA48", "#67A82C"), "#3E7A1C", dots, details)


@fruit
def melon():
    shape = circle_d()
    rnd = random.Random(9)
    step = 40
    pts = {}
    for i in range(-1, 9):
        for j in range(-1, 9):
            pts[(i, j)] = (i * step - 12 + rnd.uniform(-11, 11), j * step - 12 + rnd.uniform(-11, 11))
    net = ""
    for (i, j), (x, y) in pts.items():
        for ni, nj in ((i + 1, j), (i, j + 1)):
            if (ni, nj) in pts:
                x2, y2 = pts[(ni, nj)]
                mx = (x + x2) / 2 + rnd.uniform(-5, 5)
                my = (y + y2) / 2 + rnd.uniform(-5, 5)
                net += f"M {fmt(x)} {fmt(y)} Q {fmt(mx)} {fmt(my)} {fmt(x2)} {fmt(y2)} "
    # the net bends around the ball: squeeze it toward the rim
    pattern = path(net, fill="none", stroke="#F7F6DC", stroke_width=3.5, stroke_linecap="round", opacity=0.7)
    pattern = group(pattern, transform="translate(128 128) scale(1.02) translate(-128 -128)")
    details = stem("M 128 34 L 128 16", "#6E8E2E", 10)
    details += stem("M 114 16 L 142 16", "#6E8E2E", 8)
    return body_doc(9, shape, ("#E4F5C0", "#B4DA84", "#7FAE4E"), "#557F2C", pattern, details)


@fruit
def watermelon():
    shape = circle_d()
    stripes = ""
    for k in range(-3, 4):
        left, right = [], []
        for n in range(0, 27):
            y = 2 + n * (252 / 26)
            t = (y - C) / 126
            w = math.sqrt(max(0.0, 1 - t * t))
            cx = C + k * 36 * w
            half = (9 + 3 * (n % 2)) * (0.4 + 0.6 * w)
            jag = 5 * w if n % 2 else -5 * w
            left.append((cx - half + jag, y))
            right.append((cx + half + jag, y))
        stripes += path(poly(left + right[::-1]), fill="#17612A", stroke="#17612A", stroke_width=2,
                        stroke_linejoin="round")
    details = circle(C, 12, 8, fill="#C9DE8A", stroke="#6E8E2E", stroke_width=3)
    details += path("M 128 10 C 126 2 138 0 140 6", fill="none", stroke="#6E8E2E", stroke_width=5,
                    stroke_linecap="round")
    return body_doc(10, shape, ("#7ED77E", "#34A84C", "#1E7A36"), "#115624", stripes, details)


# ---- faces -----------------------------------------------------------------------------------

# centre of the face, scale, blush colour; small fruits get relatively larger faces so they read
FACE_LAYOUT = [
    ((128, 150), 1.22, "#FFB4C2"),
    ((128, 152), 1.12, "#FFC2CE"),
    ((128, 140), 1.12, "#F6B4F0"),
    ((128, 148), 1.06, "#FF6A5A"),
    ((128, 136), 1.02, "#FF9A70"),
    ((128, 146), 1.0, "#FF5C72"),
    ((128, 160), 0.96, "#FF7E4E"),
    ((128, 140), 0.96, "#FF8C8C"),
    ((128, 146), 0.96, "#FF8888"),
    ((128, 142), 0.92, "#FF9AA0"),
    ((128, 140), 0.92, "#FF86A6"),
]


HALO = "#FFFFFF"
HALO_OPACITY = 0.85


class Ink:
    """Draws the dark features of a face; the halo pass draws the same shapes fatter in white
    first, so eyes and mouths stay readable on dark or striped bodies."""

    def __init__(self, halo):
        self.halo = halo

    def line(self, d, s, w=6.5):
        if self.halo:
            return path(d, fill="none", stroke=HALO, stroke_width=(w + 7) * s, stroke_linecap="round",
                        stroke_linejoin="round")
        return path(d, fill="none", stroke=INK, stroke_width=w * s, stroke_linecap="round", stroke_linejoin="round")

    def blot(self, x, y, rx, ry, s):
        if self.halo:
            return ellipse(x, y, rx + 3.5 * s, ry + 3.5 * s, fill=HALO)
        return ellipse(x, y, rx, ry, fill=INK)

    def eye(self, x, y, s, rx=12, ry=16):
        out = self.blot(x, y, rx * s, ry * s, s)
        if not self.halo:
            out += circle(x - 3.5 * s, y - 6 * s, 4.6 * s, fill="#FFFFFF")
            out += circle(x + 4 * s, y + 6 * s, 2 * s, fill="#FFFFFF", opacity=0.9)
        return out


def blush(cx, cy, s, colour, op=0.6, k=1.0):
    return (ellipse(cx - 60 * s, cy + 14 * s, 15 * s * k, 8.5 * s * k, fill=colour, opacity=op)
            + ellipse(cx + 60 * s, cy + 14 * s, 15 * s * k, 8.5 * s * k, fill=colour, opacity=op))


def with_halo(draw, cx, cy, s):
    return group(draw(Ink(True), cx, cy, s), opacity=HALO_OPACITY) + draw(Ink(False), cx, cy, s)


def normal_ink(ink, cx, cy, s):
    out = ink.eye(cx - 36 * s, cy - 8 * s, s) + ink.eye(cx + 36 * s, cy - 8 * s, s)
    out += ink.line(f"M {fmt(cx - 15 * s)} {fmt(cy + 13 * s)} Q {fmt(cx)} {fmt(cy + 29 * s)} "
                    f"{fmt(cx + 15 * s)} {fmt(cy + 13 * s)}", s)
    return out


def face_normal(cx, cy, s, bl):
    return blush(cx, cy, s, bl) + with_halo(normal_ink, cx, cy, s)


def bad_ink(ink, cx, cy, s):
    ex, ey = 34 * s, cy - 4 * s
    out = ink.eye(cx - ex, ey, s, 10, 13) + ink.eye(cx + ex, ey, s, 10, 13)
    # brows rise toward the middle: worried
    out += ink.line(f"M {fmt(cx - 52 * s)} {fmt(cy - 22 * s)} L {fmt(cx - 22 * s)} {fmt(cy - 33 * s)}", s, 5.5)
    out += ink.line(f"M {fmt(cx + 52 * s)} {fmt(cy - 22 * s)} L {fmt(cx + 22 * s)} {fmt(cy - 33 * s)}", s, 5.5)
    out += ink.line(f"M {fmt(cx - 17 * s)} {fmt(cy + 27 * s)} Q {fmt(cx - 8 * s)} {fmt(cy + 17 * s)} {fmt(cx)} "
                    f"{fmt(cy + 22 * s)} Q {fmt(cx + 8 * s)} {fmt(cy + 17 * s)} {fmt(cx + 17 * s)} "
                    f"{fmt(cy + 27 * s)}", s, 6)
    return out


def sweat(dx, dy, s):
    out = path(f"M {fmt(dx)} {fmt(dy - 15 * s)} C {fmt(dx + 4 * s)} {fmt(dy - 5 * s)} {fmt(dx + 10 * s)} "
               f"{fmt(dy + 1 * s)} {fmt(dx + 10 * s)} {fmt(dy + 7 * s)} A {fmt(10 * s)} {fmt(10 * s)} 0 0 1 "
               f"{fmt(dx - 10 * s)} {fmt(dy + 7 * s)} C {fmt(dx - 10 * s)} {fmt(dy + 1 * s)} {fmt(dx - 4 * s)} "
               f"{fmt(dy - 5 * s)} {fmt(dx)} {fmt(dy - 15 * s)} Z",
               fill="#8FD8FF", stroke="#2F7FC0", stroke_width=3 * s, stroke_linejoin="round")
    return out + ellipse(dx - 3.5 * s, dy + 5 * s, 2.5 * s, 4 * s, fill="#FFFFFF", opacity=0.8)


def face_bad(cx, cy, s, bl):
    out = blush(cx, cy, s, bl, op=0.35, k=0.85)
    out += with_halo(bad_ink, cx, cy, s)
    return out + sweat(cx + 64 * s, cy - 40 * s, s)


def sparkle(x, y, r):
    return path(f"M {fmt(x)} {fmt(y - r)} Q {fmt(x + r * 0.18)} {fmt(y - r * 0.18)} {fmt(x + r)} {fmt(y)} "
                f"Q {fmt(x + r * 0.18)} {fmt(y + r * 0.18)} {fmt(x)} {fmt(y + r)} "
                f"Q {fmt(x - r * 0.18)} {fmt(y + r * 0.18)} {fmt(x - r)} {fmt(y)} "
                f"Q {fmt(x - r * 0.18)} {fmt(y - r * 0.18)} {fmt(x)} {fmt(y - r)} Z", fill="#FFFFFF")


def good_ink(ink, cx, cy, s):
    out = ""
    for sx in (-1, 1):
        x, y = cx + sx * 37 * s, cy - 9 * s
        out += ink.blot(x, y, 15 * s, 19 * s, s)
        if not ink.halo:
            out += sparkle(x - 4 * s, y - 6 * s, 8.5 * s)
            out += circle(x + 5 * s, y + 8 * s, 2.6 * s, fill="#FFFFFF")
        # raised brows: surprise
        out += ink.line(f"M {fmt(x - 12 * s)} {fmt(y - 30 * s)} Q {fmt(x)} {fmt(y - 38 * s)} {fmt(x + 12 * s)} "
                        f"{fmt(y - 30 * s)}", s, 5)
    mx, my = cx, cy + 22 * s
    if ink.halo:
        out += ellipse(mx, my, 19 * s, 20 * s, fill=HALO)
    else:
        out += ellipse(mx, my, 13 * s, 14 * s, fill="#6A1C2C", stroke=INK, stroke_width=5 * s)
        out += ellipse(mx, my + 6 * s, 8 * s, 5 * s, fill="#FF7A8C")
    return out


def face_good(cx, cy, s, bl):
    return blush(cx, cy, s, bl, op=0.75, k=1.12) + with_halo(good_ink, cx, cy, s)


def faces(idx):
    (cx, cy), s, bl = FACE_LAYOUT[idx]
    return {
        "normal01": svg(S, S, face_normal(cx, cy, s, bl)),
        "bad": svg(S, S, face_bad(cx, cy, s, bl)),
        "good": svg(S, S, face_good(cx, cy, s, bl)),
    }


def build():
    for idx, fn in enumerate(FRUITS):
        write(ATLAS, f"body_{idx:02d}", fn())
        for kind, doc in faces(idx).items():
            write(ATLAS, f"face_{idx:02d}_{kind}", doc)


if __name__ == "__main__":
    build()
