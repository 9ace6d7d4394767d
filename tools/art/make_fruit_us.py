"""The Fruit_US skin: the fruit line-up of the US store in a bold comic style.

Sizes 00-10: blueberry, cranberry, cherry, plum, orange, red apple, peach, pear, grapefruit,
cantaloupe, watermelon. Unlike the soft Fruit skin these are flat colours with a thick ink
outline, a hard-edged shadow crescent with halftone dots and a bold white glint. Every sprite is
a 256 x 256 square whose inscribed circle is the physics circle; stems and leaves stay inside
it. Neighbouring sizes differ in marking (star crown, speckles, twin stems, cleft, navel dimple,
apple dip, blush, pear neck, pink cheek band, net, stripes) as well as in colour.
"""

import math
import random

from svgkit import (blob, circle, darken, ellipse, embed, fmt, group, lighten, path, poly, rect, star, svg,
                    write)

ATLAS = "Fruit_US"
S = 256
C = 128
OUTLINE_W = 12
R = 122  # half of the outline stays inside the square
INK = "#1E1420"


def circle_d(r=R, cx=C, cy=C):
    return (f"M {fmt(cx - r)} {fmt(cy)} A {fmt(r)} {fmt(r)} 0 1 1 {fmt(cx + r)} {fmt(cy)} "
            f"A {fmt(r)} {fmt(r)} 0 1 1 {fmt(cx - r)} {fmt(cy)} Z")


def halftone(colour, op=0.35):
    """Comic dots along the lower right rim, growing toward it; few and large, so they stay
    dots rather than grain when a small fruit is drawn 40 pixels wide."""
    out = ""
    for j in range(-1, 13):
        for i in range(-1, 13):
            x = i * 24 + (12 if j % 2 else 0)
            y = j * 21
            t = ((x - 70) + (y - 70)) / 300
            if t < 0.6:
                continue
            r = min(8.5, (t - 0.6) * 30)
            out += circle(x, y, r, fill=colour)
    return group(out, opacity=op)


def comic(idx, shape_d, base, shade, pattern="", details="", outline=INK, glint=(72, 70)):
    cid = f"uc{idx:02d}"
    defs = f'<clipPath id="{cid}"><path d="{shape_d}"/></clipPath>'
    body = path(shape_d, fill=base)
    inner = pattern
    # hard-edged shadow crescent: the body minus a circle shifted up-left
    inner += path(f"M -10 -10 L 266 -10 L 266 266 L -10 266 Z {circle_d(R + 6, C - 22, C - 26)}", fill=shade,
                  fill_rule="evenodd")
    inner += halftone(darken(shade, 0.25), 0.45)
    body += group(inner, clip_path=f"url(#{cid})")
    gx, gy = glint
    body += path(f"M {fmt(gx - 30)} {fmt(gy + 34)} Q {fmt(gx - 26)} {fmt(gy - 6)} {fmt(gx + 14)} {fmt(gy - 22)}",
                 fill="none", stroke="#FFFFFF", stroke_width=14, stroke_linecap="round")
    body += circle(gx - 32, gy + 56, 7, fill="#FFFFFF")
    body += path(shape_d, fill="none", stroke=outline, stroke_width=OUTLINE_W, stroke_linejoin="round")
    body += details
    return svg(S, S, body, defs)


def leaf(x, y, length, width, angle, fill="#4CC24A"):
    a = math.radians(angle)
    ux, uy = math.cos(a), math.sin(a)
    nx, ny = -uy, ux
    tx, ty = x + ux * length, y + uy * length
    m1 = (x + ux * length * 0.45 + nx * width, y + uy * length * 0.45 + ny * width)
    m2 = (x + ux * length * 0.45 - nx * width, y + uy * length * 0.45 - ny * width)
    d = (f"M {fmt(x)} {fmt(y)} Q {fmt(m1[0])} {fmt(m1[1])} {fmt(tx)} {fmt(ty)} "
         f"Q {fmt(m2[0])} {fmt(m2[1])} {fmt(x)} {fmt(y)} Z")
    out = path(d, fill=fill, stroke=INK, stroke_width=7, stroke_linejoin="round")
    out += path(f"M {fmt(x + ux * 6)} {fmt(y + uy * 6)} L {fmt(x + ux * length * 0.7)} {fmt(y + uy * length * 0.7)}",
                fill="none", stroke=INK, stroke_width=4, stroke_linecap="round")
    return out


def stem(d, colour="#8A5A2E", width=11):
    return (path(d, fill="none", stroke=INK, stroke_width=width + 8, stroke_linecap="round")
            + path(d, fill="none", stroke=colour, stroke_width=width, stroke_linecap="round"))


def with_top(radii, dip, width=2):
    """Radii (first at the top) with a dip of `dip` at the top spread over `width` samples."""
    out = list(radii)
    out[0] -= dip
    for k in range(1, width + 1):
        f = (1 - k / (width + 1)) ** 1.5
        out[k] -= dip * f
        out[-k] -= dip * f
    return out


# ---- the eleven bodies -----------------------------------------------------------------------


def blueberry():
    shape = circle_d()
    rnd = random.Random(1)
    bloom = ""
    for _ in range(30):
        a, r = rnd.uniform(0, 2 * math.pi), rnd.uniform(30, 110)
        bloom += circle(C + r * math.cos(a), C + r * math.sin(a), rnd.uniform(3, 6), fill="#B8C8FF", opacity=0.5)
    crown = star(C, 30, 30, 14, 5, fill="#2A2E6E", stroke=INK, stroke_width=7, stroke_linejoin="round")
    crown += circle(C, 30, 8, fill="#14163E")
    return comic(0, shape, "#4E66D8", "#3144A6", bloom, crown, glint=(70, 84))


def cranberry():
    shape = blob(C, C, [122, 119, 119, 122, 119, 119, 122, 119, 119, 122, 119, 119])
    rnd = random.Random(2)
    spots = ""
    for _ in range(26):
        a, r = rnd.uniform(0, 2 * math.pi), rnd.uniform(20, 108)
        spots += ellipse(C + r * math.cos(a), C + r * math.sin(a), rnd.uniform(4, 8), rnd.uniform(3, 5),
                         fill="#FF9AA8", opacity=0.7)
    details = circle(C, 14, 8, fill="#5A2A1E", stroke=INK, stroke_width=5)
    return comic(1, shape, "#F03A50", "#B81E36", spots, details)


def cherry():
    radii = with_top([122] * 24, 16)
    shape = blob(C, C, radii)
    details = stem("M 126 40 C 124 28 136 18 154 14", "#5E9A2A", 8)
    details += stem("M 154 14 C 166 22 174 30 184 34", "#5E9A2A", 6)
    details += leaf(152, 16, 40, 11, 175)
    return comic(2, shape, "#A81838", "#70081E", "", details)


def plum():
    radii = [r for r in with_top([122] * 24, 10)]
    shape = blob(C, C, radii)
    cleft = path("M 128 28 C 156 70 162 140 140 222", fill="none", stroke="#4A1A72", stroke_width=7,
                 stroke_linecap="round")
    rnd = random.Random(4)
    bloom = ""
    for _ in range(30):
        a, r = rnd.uniform(0, 2 * math.pi), rnd.uniform(20, 108)
        bloom += circle(C + r * math.cos(a), C + r * math.sin(a), rnd.uniform(2, 4), fill="#E6D6FF", opacity=0.7)
    details = stem("M 128 30 L 124 12", "#7A4A26", 8)
    return comic(3, shape, "#9A64D8", "#6A3AA8", bloom + cleft, details)


def orange():
    shape = circle_d()
    rnd = random.Random(5)
    pores = ""
    for _ in range(90):
        a, r = rnd.uniform(0, 2 * math.pi), rnd.uniform(10, 116)
        pores += circle(C + r * math.cos(a), C + r * math.sin(a), rnd.uniform(2, 3.2), fill="#C85A00", opacity=0.4)
    # the navel at the bottom
    navel = circle(C, 222, 10, fill="#E8740A", stroke=INK, stroke_width=5)
    navel += path("M 120 222 L 136 222 M 128 214 L 128 230", fill="none", stroke=INK, stroke_width=3)
    details = circle(C, 18, 9, fill="#4C8A2A", stroke=INK, stroke_width=5)
    details += leaf(134, 18, 46, 13, 0)
    return comic(4, shape, "#FF8E1E", "#E0640A", pores + navel, details)


def red_apple():
    radii = with_top([122] * 24, 26, 3)
    radii[11] -= 4
    radii[13] -= 4
    shape = blob(C, C, radii)
    streaks = ""
    for k, x in enumerate(range(40, 230, 22)):
        streaks += path(f"M {x} 40 Q {x + 10 * math.sin(k)} 130 {x} 226", fill="none", stroke="#FFC0A0",
                        stroke_width=4, opacity=0.45, stroke_linecap="round")
    details = stem("M 128 40 Q 126 24 134 12", "#7A4A26", 10)
    details += leaf(134, 26, 50, 15, -4)
    return comic(5, shape, "#D8283C", "#9A1024", streaks, details)


def peach():
    radii = with_top([122] * 24, 14, 2)
    shape = blob(C, C, radii)
    blush = ellipse(170, 150, 74, 90, fill="#FF6A6A", opacity=0.55)
    cleft = path("M 128 28 C 96 64 90 120 104 176", fill="none", stroke="#D8525A", stroke_width=7,
                 stroke_linecap="round")
    details = stem("M 128 30 L 124 16", "#7A4A26", 9)
    details += leaf(126, 24, 46, 13, 188) + leaf(130, 24, 42, 12, -8, "#6AD25A")
    return comic(6, shape, "#FFB88C", "#F08A6A", blush + cleft, details)


def pear():
    # the neck narrows toward the top; the round bottom touches the sides and the bottom
    radii = []
    n = 36
    for i in range(n):
        a = 2 * math.pi * i / n
        d = min(a, 2 * math.pi - a)  # 0 at the top
        if d > 1.5:
            r = 122
        else:
            # pinch the sides of the upper half inward
            t = (1.5 - d) / 1.5
            r = 122 - 46 * math.sin(math.pi * min(1, t * 1.25)) ** 1.2 * (1 - 0.35 * t)
        radii.append(r)
    radii[0] = 114
    shape = blob(C, C, radii)
    rnd = random.Random(7)
    specks = ""
    for _ in range(40):
        a, r = rnd.uniform(0, 2 * math.pi), rnd.uniform(10, 110)
        specks += circle(C + r * math.cos(a), 150 + r * 0.7 * math.sin(a), rnd.uniform(2, 3), fill="#3E6A1A",
                         opacity=0.45)
    details = stem("M 128 22 Q 126 14 132 8", "#7A4A26", 9)
    details += leaf(132, 16, 36, 11, -20)
    return comic(7, shape, "#5EA432", "#3E7A1E", specks, details, glint=(76, 110))


def grapefruit():
    shape = circle_d()
    band = path("M -10 150 Q 128 110 266 150 L 266 266 L -10 266 Z", fill="#FF8C7A", opacity=0.55)
    rnd = random.Random(8)
    pores = ""
    for _ in range(80):
        a, r = rnd.uniform(0, 2 * math.pi), rnd.uniform(10, 116)
        pores += circle(C + r * math.cos(a), C + r * math.sin(a), rnd.uniform(2, 3.2), fill="#C8901A", opacity=0.35)
    details = circle(C, 16, 9, fill="#A8C84A", stroke=INK, stroke_width=5)
    return comic(8, shape, "#FFDC5A", "#F0A848", band + pores, details)


def cantaloupe():
    shape = circle_d()
    rnd = random.Random(9)
    step = 34
    pts = {}
    for i in range(-1, 10):
        for j in range(-1, 10):
            pts[(i, j)] = (i * step - 10 + rnd.uniform(-9, 9), j * step - 10 + rnd.uniform(-9, 9))
    net = ""
    for (i, j), (x, y) in pts.items():
        for ni, nj in ((i + 1, j), (i, j + 1)):
            if (ni, nj) in pts:
                x2, y2 = pts[(ni, nj)]
                net += f"M {fmt(x)} {fmt(y)} L {fmt(x2)} {fmt(y2)} "
    pattern = path(net, fill="none", stroke="#F6EAC8", stroke_width=7, stroke_linecap="round",
                   stroke_linejoin="round")
    # ribs: pale green grooves from top to bottom
    for k in (-2, -1, 0, 1, 2):
        pattern += path(f"M {C + k * 8} 6 Q {C + k * 58} 128 {C + k * 8} 250", fill="none", stroke="#9AB86A",
                        stroke_width=7, opacity=0.7)
    details = stem("M 128 24 L 128 8", "#6E8E2E", 10)
    return comic(9, shape, "#C8945A", "#A06C3A", pattern, details)


def watermelon():
    shape = circle_d()
    stripes = ""
    for k in range(-4, 5):
        d = f"M {C + k * 30} -4"
        for n in range(1, 17):
            y = -4 + n * 17
            t = (y - C) / 128
            w = math.sqrt(max(0.0, 1 - t * t))
            x = C + k * 30 * (0.3 + 0.7 * w) + (7 if n % 2 else -7) * w
            d += f" L {fmt(x)} {fmt(y)}"
        stripes += path(d, fill="none", stroke="#0E4A1E", stroke_width=14, stroke_linejoin="round")
    details = circle(C, 12, 8, fill="#B8D86A", stroke=INK, stroke_width=5)
    return comic(10, shape, "#4AC25A", "#2A8A3A", stripes, details)


BODIES = [blueberry, cranberry, cherry, plum, orange, red_apple, peach, pear, grapefruit, cantaloupe, watermelon]
MARKINGS = ["star crown", "pink speckles", "twin stems, leaf", "cleft, bloom", "navel, pores, leaf",
            "apple dip, streaks", "blush, cleft, two leaves", "pear neck", "pink cheek band", "net, ribs",
            "zigzag stripes"]


# ---- faces: bold comic ink -------------------------------------------------------------------

FACE_LAYOUT = [  # centre, scale
    ((128, 140), 1.22), ((128, 136), 1.16), ((128, 146), 1.1), ((112, 138), 1.02), ((128, 130), 1.0),
    ((128, 142), 1.0), ((140, 140), 0.98), ((128, 160), 0.96), ((128, 140), 0.96), ((128, 140), 0.94),
    ((128, 140), 0.92),
]


def inked(d, s, w, halo):
    if halo:
        return path(d, fill="none", stroke="#FFFFFF", stroke_width=(w + 8) * s, stroke_linecap="round",
                    stroke_linejoin="round")
    return path(d, fill="none", stroke=INK, stroke_width=w * s, stroke_linecap="round", stroke_linejoin="round")


def pill_eye(x, y, s, halo, h=17):
    if halo:
        return rect(x - 14 * s, y - (h + 4) * s, 28 * s, (2 * h + 8) * s, 14 * s, fill="#FFFFFF")
    return (rect(x - 10 * s, y - h * s, 20 * s, 2 * h * s, 10 * s, fill=INK)
            + circle(x - 2 * s, y - (h - 8) * s, 5 * s, fill="#FFFFFF"))


def cheek_dots(cx, cy, s, op=0.9):
    out = ""
    for sx in (-1, 1):
        out += circle(cx + sx * 60 * s, cy + 14 * s, 12 * s, fill="#FF5A7A", opacity=op)
        out += circle(cx + sx * 60 * s - 4 * s, cy + 10 * s, 3.5 * s, fill="#FFFFFF", opacity=0.8)
    return out


def normal_face(cx, cy, s):
    out = cheek_dots(cx, cy, s)
    for halo in (True, False):
        out += pill_eye(cx - 32 * s, cy - 10 * s, s, halo) + pill_eye(cx + 32 * s, cy - 10 * s, s, halo)
        out += inked(f"M {fmt(cx - 22 * s)} {fmt(cy + 14 * s)} Q {fmt(cx)} {fmt(cy + 36 * s)} "
                     f"{fmt(cx + 22 * s)} {fmt(cy + 14 * s)}", s, 9, halo)
    return out


def bad_face(cx, cy, s):
    out = cheek_dots(cx, cy, s, 0.45)
    for halo in (True, False):
        for sx in (-1, 1):
            x, y = cx + sx * 32 * s, cy - 4 * s
            out += pill_eye(x, y, s, halo, 12)
            out += inked(f"M {fmt(x + sx * 16 * s)} {fmt(y - 20 * s)} L {fmt(x - sx * 12 * s)} {fmt(y - 30 * s)}",
                         s, 7, halo)
        out += inked(f"M {fmt(cx - 20 * s)} {fmt(cy + 32 * s)} Q {fmt(cx)} {fmt(cy + 14 * s)} "
                     f"{fmt(cx + 20 * s)} {fmt(cy + 32 * s)}", s, 8, halo)
    # a big comic sweat drop
    dx, dy = cx + 70 * s, cy - 44 * s
    out += path(f"M {fmt(dx)} {fmt(dy - 20 * s)} Q {fmt(dx + 14 * s)} {fmt(dy)} {fmt(dx + 12 * s)} {fmt(dy + 8 * s)} "
                f"A {fmt(12 * s)} {fmt(12 * s)} 0 0 1 {fmt(dx - 12 * s)} {fmt(dy + 8 * s)} "
                f"Q {fmt(dx - 14 * s)} {fmt(dy)} {fmt(dx)} {fmt(dy - 20 * s)} Z",
                fill="#7AD6FF", stroke=INK, stroke_width=5 * s, stroke_linejoin="round")
    return out


def good_face(cx, cy, s):
    out = cheek_dots(cx, cy, s, 1.0)
    for halo in (True, False):
        for sx in (-1, 1):
            x, y = cx + sx * 34 * s, cy - 10 * s
            # squeezed-shut happy eyes: > <
            d = (f"M {fmt(x - sx * 12 * s)} {fmt(y - 12 * s)} L {fmt(x + sx * 10 * s)} {fmt(y)} "
                 f"L {fmt(x - sx * 12 * s)} {fmt(y + 12 * s)}")
            out += inked(d, s, 8, halo)
        mx, my = cx, cy + 16 * s
        d = (f"M {fmt(mx - 28 * s)} {fmt(my)} L {fmt(mx + 28 * s)} {fmt(my)} Q {fmt(mx + 26 * s)} {fmt(my + 30 * s)} "
             f"{fmt(mx)} {fmt(my + 30 * s)} Q {fmt(mx - 26 * s)} {fmt(my + 30 * s)} {fmt(mx - 28 * s)} {fmt(my)} Z")
        if halo:
            out += path(d, fill="#FFFFFF", stroke="#FFFFFF", stroke_width=10 * s, stroke_linejoin="round")
        else:
            out += path(d, fill="#7A1028", stroke=INK, stroke_width=6 * s, stroke_linejoin="round")
            out += path(f"M {fmt(mx - 24 * s)} {fmt(my + 3 * s)} L {fmt(mx + 24 * s)} {fmt(my + 3 * s)} "
                        f"L {fmt(mx + 20 * s)} {fmt(my + 10 * s)} L {fmt(mx - 20 * s)} {fmt(my + 10 * s)} Z",
                        fill="#FFFFFF")
            out += ellipse(mx, my + 22 * s, 12 * s, 6 * s, fill="#FF7A8C")
    # action lines
    for a in (-60, -35, 215, 240):
        r0, r1 = 86 * s, 102 * s
        ca, sa = math.cos(math.radians(a)), math.sin(math.radians(a))
        out += path(f"M {fmt(cx + r0 * ca)} {fmt(cy - 10 * s + r0 * sa)} L {fmt(cx + r1 * ca)} "
                    f"{fmt(cy - 10 * s + r1 * sa)}", fill="none", stroke="#FFE04A", stroke_width=7 * s,
                    stroke_linecap="round")
    return out


def faces(idx):
    (cx, cy), s = FACE_LAYOUT[idx]
    return {
        "normal01": svg(S, S, normal_face(cx, cy, s)),
        "bad": svg(S, S, bad_face(cx, cy, s)),
        "good": svg(S, S, good_face(cx, cy, s)),
    }


def skin_image():
    """The shop card: watermelon, apple and blueberry on a star-spangled card."""
    out = rect(0, 0, 256, 256, 40, fill="#FFF4E0")
    out += path("M 0 196 L 256 196 L 256 216 A 40 40 0 0 1 216 256 L 40 256 A 40 40 0 0 1 0 216 Z", fill="#E8344A",
                opacity=0.18)
    for x, y in ((30, 40), (220, 200), (208, 34), (44, 214)):
        out += star(x, y, 12, 5, 5, fill="#3A5AD8", opacity=0.5)
    for x, y, d, idx, face in ((20, 84, 160, 10, "good"), (150, 120, 96, 5, "normal01"), (140, 24, 84, 6, "good"),
                               (34, 22, 62, 0, "normal01")):
        out += embed(BODIES[idx](), x, y, d, d, f"u{idx}b") + embed(faces(idx)[face], x, y, d, d, f"u{idx}f")
    return svg(256, 256, out)


def build():
    for idx, fn in enumerate(BODIES):
        write(ATLAS, f"body_{idx:02d}", fn())
        for kind, doc in faces(idx).items():
            write(ATLAS, f"face_{idx:02d}_{kind}", doc)
    write("ShopAtlas", "skin_Fruit_US", skin_image())


if __name__ == "__main__":
    build()
