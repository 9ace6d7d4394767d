"""The Winter skin: eleven winter characters (body_00..body_10) and three faces per size.

Sizes 00-10: snowball, holly berry, ice crystal, green bauble, knitted mitten, penguin,
gingerbread cookie, peppermint, snowman head, snow globe, polar bear. Every sprite is a
256 x 256 square whose inscribed circle is the physics circle; caps, hats, ears and leaves stay
inside it. Each size carries its own marking (sparkles, holly leaf, six-point flake, gold cap
and band, cuff and knit, white belly patch, icing scallops, red swirl, top hat and scarf,
glass dome with flakes, round ears and earmuffs), and lightness alternates from size to size,
so neighbours read apart without colour.
"""

import math
import random

from make_fruit import INK, Ink, sparkle
from svgkit import (circle, darken, ellipse, embed, fmt, group, lighten, linear, path, poly, radial, rect, star,
                    svg, write)

ATLAS = "Winter"
S = 256
C = 128
R = 124
OUTLINE_W = 8


def circle_d(r=R, cx=C, cy=C):
    return (f"M {fmt(cx - r)} {fmt(cy)} A {fmt(r)} {fmt(r)} 0 1 1 {fmt(cx + r)} {fmt(cy)} "
            f"A {fmt(r)} {fmt(r)} 0 1 1 {fmt(cx - r)} {fmt(cy)} Z")


def ball(idx, colours, outline, pattern="", details="", under="", shape=None, shine=True):
    """A round body: shaded fill, clipped pattern, frosty rim light, outline, details on top."""
    shape = shape or circle_d()
    gid, cid = f"wg{idx:02d}", f"wc{idx:02d}"
    defs = radial(gid, [(0, colours[0]), (0.6, colours[1]), (1, colours[2])], cx=0.38, cy=0.3, r=0.8)
    defs += f'<clipPath id="{cid}"><path d="{shape}"/></clipPath>'
    body = under + path(shape, fill=f"url(#{gid})")
    inner = pattern
    # a cold blue bounce light along the lower rim
    inner += path("M 10 150 Q 128 300 246 150 L 246 160 Q 128 320 10 160 Z", fill="#BFE6FF", opacity=0.35)
    if shine:
        inner += ellipse(86, 66, 30, 16, fill="#FFFFFF", opacity=0.55, transform="rotate(-35 86 66)")
        inner += circle(56, 104, 7, fill="#FFFFFF", opacity=0.5)
    body += group(inner, clip_path=f"url(#{cid})")
    body += path(shape, fill="none", stroke=outline, stroke_width=OUTLINE_W, stroke_linejoin="round")
    return svg(S, S, body + details, defs)


def flake(cx, cy, r, colour, width):
    """A six-armed snowflake with side twigs."""
    d = ""
    for k in range(6):
        a = math.radians(k * 60 - 90)
        ex, ey = cx + r * math.cos(a), cy + r * math.sin(a)
        d += f"M {fmt(cx)} {fmt(cy)} L {fmt(ex)} {fmt(ey)} "
        for t in (0.55,):
            bx, by = cx + r * t * math.cos(a), cy + r * t * math.sin(a)
            for side in (-1, 1):
                b = a + side * math.radians(40)
                d += (f"M {fmt(bx)} {fmt(by)} L {fmt(bx + r * 0.32 * math.cos(b))} "
                      f"{fmt(by + r * 0.32 * math.sin(b))} ")
    return path(d, fill="none", stroke=colour, stroke_width=width, stroke_linecap="round")


def leaf_holly(x, y, length, angle):
    """A spiky holly leaf from its base."""
    a = math.radians(angle)
    ux, uy = math.cos(a), math.sin(a)
    nx, ny = -uy, ux
    pts = [(x, y)]
    n = 3
    for i in range(1, n + 1):
        t = i / (n + 1)
        w = 15 * math.sin(math.pi * t) + 4
        pts.append((x + ux * length * (t - 0.12) + nx * w * 0.7, y + uy * length * (t - 0.12) + ny * w * 0.7))
        pts.append((x + ux * length * t + nx * w, y + uy * length * t + ny * w))
    pts.append((x + ux * length, y + uy * length))
    back = []
    for i in range(n, 0, -1):
        t = i / (n + 1)
        w = 15 * math.sin(math.pi * t) + 4
        back.append((x + ux * length * t - nx * w, y + uy * length * t - ny * w))
        back.append((x + ux * length * (t - 0.12) - nx * w * 0.7, y + uy * length * (t - 0.12) - ny * w * 0.7))
    out = path(poly(pts + back), fill="#2FA24A", stroke="#145A26", stroke_width=5, stroke_linejoin="round")
    out += path(f"M {fmt(x)} {fmt(y)} L {fmt(x + ux * length * 0.85)} {fmt(y + uy * length * 0.85)}", fill="none",
                stroke="#145A26", stroke_width=3, stroke_linecap="round")
    return out


# ---- the eleven bodies -----------------------------------------------------------------------


def snowball():
    rnd = random.Random(1)
    dots = ""
    for _ in range(22):
        a, r = rnd.uniform(0, 2 * math.pi), rnd.uniform(20, 110)
        dots += circle(C + r * math.cos(a), C + r * math.sin(a), rnd.uniform(2.5, 5), fill="#D6ECFF", opacity=0.9)
    details = sparkle(196, 60, 14) + sparkle(214, 96, 7) + sparkle(44, 180, 8)
    return ball(0, ("#FFFFFF", "#EAF5FF", "#A9CBEA"), "#5C86B0", dots, details)


def holly_berry():
    details = leaf_holly(132, 30, 48, -22) + leaf_holly(124, 30, 44, 202)
    details += circle(128, 26, 10, fill="#E8344A", stroke="#7A0A1E", stroke_width=4)
    details += circle(125, 23, 3, fill="#FFFFFF", opacity=0.8)
    pattern = circle(C, 34, 8, fill="#5A0A18", opacity=0.5)
    return ball(1, ("#FF6A78", "#D41C36", "#7E0A1E"), "#5A0616", pattern, details)


def ice_crystal():
    pattern = flake(C, C, 92, "#FFFFFF", 9)
    # facets
    for k in range(6):
        a = math.radians(k * 60 - 60)
        b = math.radians(k * 60)
        pattern += path(poly([(C, C), (C + 140 * math.cos(a), C + 140 * math.sin(a)),
                              (C + 140 * math.cos(b), C + 140 * math.sin(b))]),
                        fill="#FFFFFF", opacity=0.08 + 0.06 * (k % 2))
    pattern = group(flake(C, C, 92, "#7CC4E8", 15), opacity=0.6) + group(pattern, opacity=0.8)
    return ball(2, ("#F2FDFF", "#BFEFFF", "#6EC6EA"), "#2E86B4", pattern)


def bauble_cap(y, colour="#FFD23A", edge="#8A6200", w=44):
    out = path(f"M 128 {fmt(y - 24)} m -10 0 a 10 10 0 1 1 20 0 a 10 10 0 1 1 -20 0", fill="none", stroke=edge,
               stroke_width=5)
    out += rect(C - w / 2, y - 16, w, 24, 6, fill=colour, stroke=edge, stroke_width=5)
    for x in range(int(C - w / 2 + 9), int(C + w / 2 - 4), 9):
        out += path(f"M {x} {fmt(y - 12)} L {x} {fmt(y + 4)}", fill="none", stroke=edge, stroke_width=2.5,
                    opacity=0.6)
    return out


def green_bauble():
    shape = circle_d()
    band = ""
    pts = []
    for k in range(15):
        x = 0 + k * 256 / 14
        pts.append((x, 138 + (14 if k % 2 else -14)))
    band += path(poly(pts, close=False), fill="none", stroke="#FFD23A", stroke_width=12, stroke_linejoin="round")
    band += path(poly([(x, y + 40) for x, y in pts], close=False), fill="none", stroke="#FFFFFF",
                 stroke_width=5, stroke_linejoin="round", opacity=0.8)
    band += path(poly([(x, y - 40) for x, y in pts], close=False), fill="none", stroke="#FFFFFF",
                 stroke_width=5, stroke_linejoin="round", opacity=0.8)
    # the cap and loop fill the circle above the smaller ball
    details = bauble_cap(40)
    under = ""
    return ball(3, ("#6ED884", "#168A3E", "#08502A"), "#05361A", band, details, under, shape)


def mitten():
    # a round mitten: the palm fills the circle, the thumb bulges on the left, the cuff at the bottom
    shape = circle_d()
    knit = ""
    for row in range(8):
        y = 28 + row * 24
        for k in range(-1, 12):
            x = k * 24 + (12 if row % 2 else 0)
            knit += path(f"M {x - 8} {y - 6} L {x} {y + 6} L {x + 8} {y - 6}", fill="none", stroke="#FFF2C8",
                         stroke_width=4, stroke_linecap="round", stroke_linejoin="round", opacity=0.55)
    knit += path("M 0 178 L 256 178", fill="none", stroke="#E8344A", stroke_width=14, opacity=0.85)
    # the ribbed cuff fills the bottom of the circle, the thumb bulges on the left
    knit += path("M 0 198 L 256 198 L 256 256 L 0 256 Z", fill="#FFFFFF")
    for x in range(14, 250, 16):
        knit += path(f"M {x} 206 L {x} 256", fill="none", stroke="#D8CCBC", stroke_width=5, stroke_linecap="round")
    knit += path("M 48 168 C 14 160 8 112 40 100 C 56 94 70 106 72 124", fill="#FFD860", stroke="#9A5A00",
                 stroke_width=6, stroke_linecap="round", stroke_linejoin="round")
    details = path("M 28 198 L 228 198", fill="none", stroke="#9A5A00", stroke_width=6, stroke_linecap="round")
    details += flake(206, 150, 14, "#FFFFFF", 4.5)
    return ball(4, ("#FFF0B0", "#FFCC3A", "#F09A10"), "#9A5A00", knit, details, shape=shape)


def penguin():
    belly = ("M 128 52 C 170 52 206 92 210 140 C 214 196 176 232 128 232 C 80 232 42 196 46 140 "
             "C 50 92 86 52 128 52 Z")
    pattern = path(belly, fill="#FFFFFF")
    pattern += path("M 70 230 Q 128 252 186 230 L 190 260 L 66 260 Z", fill="#E8F2FF")
    details = ""
    for sx in (-1, 1):
        details += ellipse(C + sx * 34, 236, 22, 10, fill="#FF9A2A", stroke="#A04A00", stroke_width=4)
    # a tuft on the crown
    details += path("M 122 8 Q 128 -2 136 6 Q 132 10 130 16", fill="none", stroke="#142038", stroke_width=6,
                    stroke_linecap="round")
    return ball(5, ("#5A6E9A", "#26324E", "#0E1424"), "#070A14", pattern, details)


def gingerbread():
    pattern = ""
    # icing scallops round the rim
    n = 18
    d = ""
    for k in range(n):
        a0 = 2 * math.pi * k / n
        a1 = 2 * math.pi * (k + 1) / n
        r = 100
        x0, y0 = C + r * math.cos(a0), C + r * math.sin(a0)
        x1, y1 = C + r * math.cos(a1), C + r * math.sin(a1)
        am = (a0 + a1) / 2
        cx, cy = C + (r - 20) * math.cos(am), C + (r - 20) * math.sin(am)
        d += (f"M {fmt(x0)} {fmt(y0)} Q {fmt(cx)} {fmt(cy)} {fmt(x1)} {fmt(y1)} ")
    pattern += path(d, fill="none", stroke="#FFFFFF", stroke_width=9, stroke_linecap="round")
    # sprinkles and buttons
    for x, y, col in ((84, 60, "#FF5A7A"), (176, 62, "#4AC8FF"), (60, 120, "#7BE38A"), (200, 118, "#FFD23A"),
                      (92, 206, "#4AC8FF"), (164, 208, "#FF5A7A")):
        pattern += rect(x - 7, y - 3, 14, 6, 3, fill=col, transform=f"rotate({(x * 7) % 180} {x} {y})")
    details = ""
    return ball(6, ("#E8A868", "#B86A2E", "#7E4216"), "#4E2608", pattern, details)


def peppermint():
    swirl = ""
    for k in range(6):
        a0, a1 = math.radians(k * 60), math.radians(k * 60 + 40)
        d = (f"M 128 128 L {fmt(C + 140 * math.cos(a0))} {fmt(C + 140 * math.sin(a0))} "
             f"A 140 140 0 0 1 {fmt(C + 140 * math.cos(a1))} {fmt(C + 140 * math.sin(a1))} Z")
        swirl += path(d, fill="#DC2038")
    # twist the wedges into a swirl
    swirl = group(swirl, transform="rotate(12 128 128)")
    spiral = ""
    for k in range(4):
        spiral += path(f"M 128 128 Q {fmt(C + 60 * math.cos(math.radians(k * 90 + 40)))} "
                       f"{fmt(C + 60 * math.sin(math.radians(k * 90 + 40)))} "
                       f"{fmt(C + 130 * math.cos(math.radians(k * 90 + 12)))} "
                       f"{fmt(C + 130 * math.sin(math.radians(k * 90 + 12)))}", fill="none", stroke="#B8102A",
                       stroke_width=4, opacity=0.5)
    inner = swirl + spiral + circle(C, C, 104, fill="none", stroke="#FFFFFF", stroke_width=10, opacity=0.9)
    # a white middle for the face
    inner += circle(C, C + 6, 58, fill="#FFFFFF", stroke="#FFC2CA", stroke_width=6)
    return ball(7, ("#FFFFFF", "#FFF2F2", "#E6C8CC"), "#9A0A22", inner)


def snowman():
    shape = circle_d()
    pattern = ""
    rnd = random.Random(8)
    for _ in range(14):
        a, r = rnd.uniform(0, 2 * math.pi), rnd.uniform(30, 100)
        pattern += circle(C + r * math.cos(a), C + 10 + r * math.sin(a), rnd.uniform(3, 6), fill="#D6ECFF")
    # scarf round the neck
    pattern += path("M 0 222 Q 128 262 256 222 L 256 256 L 0 256 Z", fill="#3A7AE0")
    pattern += path("M 0 226 Q 128 266 256 226", fill="none", stroke="#FFFFFF", stroke_width=6,
                    stroke_dasharray="14 12", opacity=0.9)
    hat = ellipse(C, 50, 66, 12, fill="#23232E", stroke="#0C0C14", stroke_width=5)
    hat += path("M 90 50 L 94 6 Q 128 0 162 6 L 166 50 Z", fill="#23232E", stroke="#0C0C14", stroke_width=5,
                stroke_linejoin="round")
    hat += path("M 92 34 L 164 34 L 165 46 L 91 46 Z", fill="#2FA24A")
    hat += leaf_holly(150, 38, 24, -30)
    hat += circle(150, 38, 5, fill="#E8344A")
    # the carrot nose sits between the face's eyes and mouth
    nose = path("M 122 148 L 170 156 L 122 160 Z", fill="#FF8A1A", stroke="#A04A00", stroke_width=3,
                stroke_linejoin="round")
    return ball(8, ("#FFFFFF", "#E8F3FF", "#A4C6EA"), "#3E6E9E", pattern, hat + nose, shape=shape)


def snow_globe():
    shape = circle_d()
    inside = path("M 0 186 Q 64 160 128 176 Q 192 192 256 170 L 256 256 L 0 256 Z", fill="#FFFFFF")
    # a tiny pine tree inside
    inside += path(poly([(C + 74, 118), (C + 96, 180), (C + 52, 180)]), fill="#2FA24A", stroke="#145A26",
                   stroke_width=4, stroke_linejoin="round")
    inside += star(C + 74, 116, 9, 4, 5, fill="#FFD23A")
    rnd = random.Random(9)
    for _ in range(18):
        x, y = rnd.uniform(20, 236), rnd.uniform(20, 170)
        if (x - C) ** 2 + (y - C + 8) ** 2 < 108 ** 2:
            inside += circle(x, y, rnd.uniform(2.5, 5), fill="#FFFFFF", opacity=0.95)
    # the wooden base fills the bottom of the circle; the glass rim sits on it
    inside += path("M 0 204 L 256 204 L 256 256 L 0 256 Z", fill="#A8642E")
    inside += path("M 0 228 L 256 228", fill="none", stroke="#FFD23A", stroke_width=6)
    base = path("M 30 196 Q 128 216 226 196", fill="none", stroke="#5A2E0E", stroke_width=7, stroke_linecap="round")
    return ball(9, ("#7AC8FF", "#2E6ED8", "#14307A"), "#0C1E50", inside, base, shape=shape)


def polar_bear():
    radii = [124] * 36
    for k in range(-5, 6):
        radii[k] = 124 - 10 * math.cos(math.pi * k / 11) ** 2
    from svgkit import blob

    shape = blob(C, C, radii)
    ears = ""
    for sx in (-1, 1):
        ex, ey = C + sx * 100 * math.sin(math.radians(38)), C - 100 * math.cos(math.radians(38))
        ears += circle(ex, ey, 22, fill="#FFF8EC", stroke="#7A6A5A", stroke_width=OUTLINE_W)
        ears += circle(ex, ey + 2, 11, fill="#F4C8C0")
    # earmuffs: a teal band over the head and two fluffy muffs
    muffs = path("M 28 150 C 28 40 228 40 228 150", fill="none", stroke="#0E8A8A", stroke_width=12,
                 stroke_linecap="round")
    for sx in (-1, 1):
        muffs += circle(C + sx * 94, 150, 26, fill="#3ED6C8", stroke="#0A5E5A", stroke_width=6)
        muffs += circle(C + sx * 94 - 6, 142, 8, fill="#FFFFFF", opacity=0.6)
    snout = ellipse(C, 176, 40, 30, fill="#FFFFFF", stroke="#C8B8A4", stroke_width=4)
    snout += ellipse(C, 164, 14, 9, fill="#3A2A2A")
    return ball(10, ("#FFFFFF", "#FFF6E6", "#E2D2BA"), "#7A6A5A", snout, ears + muffs, shape=shape)


BODIES = [snowball, holly_berry, ice_crystal, green_bauble, mitten, penguin, gingerbread, peppermint, snowman,
          snow_globe, polar_bear]
MARKINGS = ["sparkles", "holly leaf", "six-point flake", "gold cap, zigzag band", "cuff, thumb, knit",
            "white belly, feet", "icing scallops", "red pinwheel", "top hat, scarf, nose", "globe on a wooden base",
            "round ears, earmuffs"]


# ---- faces: coal-dot eyes and rosy frozen cheeks -------------------------------------------------

FACE_LAYOUT = [  # centre, scale
    ((128, 140), 1.18), ((128, 150), 1.12), ((128, 136), 1.06), ((128, 156), 1.0), ((120, 110), 0.96),
    ((128, 132), 0.98), ((128, 134), 0.98), ((128, 136), 0.96), ((128, 144), 0.96), ((128, 112), 0.9),
    ((128, 142), 0.92),
]
# the snowman's nose and the bear's snout sit between eyes and mouth: lower mouths there
MOUTH_DROP = {8: 18, 10: 30}

CHEEK = "#FF8AA0"


def rosy(cx, cy, s, op=0.7):
    return (circle(cx - 58 * s, cy + 12 * s, 12 * s, fill=CHEEK, opacity=op)
            + circle(cx + 58 * s, cy + 12 * s, 12 * s, fill=CHEEK, opacity=op))


def coal_eye(ink, x, y, s, r=12):
    out = ink.blot(x, y, r * s, r * s, s)
    if not ink.halo:
        out += circle(x - 4 * s, y - 4 * s, 4 * s, fill="#FFFFFF")
    return out


def halo_pair(draw, cx, cy, s, drop):
    return group(draw(Ink(True), cx, cy, s, drop), opacity=0.85) + draw(Ink(False), cx, cy, s, drop)


def normal_ink(ink, cx, cy, s, drop):
    out = coal_eye(ink, cx - 34 * s, cy - 8 * s, s) + coal_eye(ink, cx + 34 * s, cy - 8 * s, s)
    my = cy + drop
    out += ink.line(f"M {fmt(cx - 18 * s)} {fmt(my + 12 * s)} Q {fmt(cx)} {fmt(my + 30 * s)} "
                    f"{fmt(cx + 18 * s)} {fmt(my + 12 * s)}", s)
    return out


def bad_ink(ink, cx, cy, s, drop):
    out = ""
    for sx in (-1, 1):
        x, y = cx + sx * 34 * s, cy - 6 * s
        out += coal_eye(ink, x, y, s, 10)
        out += ink.line(f"M {fmt(x + sx * 14 * s)} {fmt(y - 16 * s)} L {fmt(x - sx * 10 * s)} {fmt(y - 26 * s)}",
                        s, 5.5)
    # chattering teeth: a zigzag mouth
    my = cy + drop + 22 * s
    d = f"M {fmt(cx - 20 * s)} {fmt(my)}"
    for k in range(1, 6):
        d += f" L {fmt(cx - 20 * s + k * 8 * s)} {fmt(my + (-5 if k % 2 else 5) * s)}"
    out += ink.line(d, s, 5.5)
    return out


def shiver(cx, cy, s):
    out = ""
    for sx in (-1, 1):
        for k in (0, 1):
            x = cx + sx * (80 + k * 10) * s
            out += path(f"M {fmt(x)} {fmt(cy - 16 * s + k * 6 * s)} Q {fmt(x + sx * 6 * s)} {fmt(cy - 6 * s)} "
                        f"{fmt(x)} {fmt(cy + 4 * s + k * 4 * s)}", fill="none", stroke="#5AB4F0",
                        stroke_width=4.5 * s, stroke_linecap="round")
    return out


def icicle(x, y, s):
    return (path(f"M {fmt(x - 7 * s)} {fmt(y)} L {fmt(x + 7 * s)} {fmt(y)} L {fmt(x)} {fmt(y + 22 * s)} Z",
                 fill="#CFF0FF", stroke="#3A8AC8", stroke_width=3 * s, stroke_linejoin="round")
            + circle(x, y + 28 * s, 3 * s, fill="#8FD8FF"))


def good_ink(ink, cx, cy, s, drop):
    out = ""
    for sx in (-1, 1):
        x, y = cx + sx * 34 * s, cy - 8 * s
        # happy closed eyes: upward arcs
        out += ink.line(f"M {fmt(x - 13 * s)} {fmt(y + 4 * s)} Q {fmt(x)} {fmt(y - 16 * s)} {fmt(x + 13 * s)} "
                        f"{fmt(y + 4 * s)}", s, 7)
    mx, my = cx, cy + drop + 22 * s
    if ink.halo:
        out += ellipse(mx, my, 21 * s, 18 * s, fill="#FFFFFF")
    else:
        out += path(f"M {fmt(mx - 16 * s)} {fmt(my - 8 * s)} Q {fmt(mx)} {fmt(my - 4 * s)} {fmt(mx + 16 * s)} "
                    f"{fmt(my - 8 * s)} Q {fmt(mx + 14 * s)} {fmt(my + 14 * s)} {fmt(mx)} {fmt(my + 14 * s)} "
                    f"Q {fmt(mx - 14 * s)} {fmt(my + 14 * s)} {fmt(mx - 16 * s)} {fmt(my - 8 * s)} Z",
                    fill="#6A1C2C", stroke=INK, stroke_width=5 * s, stroke_linejoin="round")
        out += ellipse(mx, my + 7 * s, 8 * s, 4 * s, fill="#FF7A8C")
    return out


def faces(idx):
    (cx, cy), s = FACE_LAYOUT[idx]
    drop = MOUTH_DROP.get(idx, 0)
    stars = flake(cx + 70 * s, cy - 46 * s, 12 * s, "#FFFFFF", 4 * s) + flake(cx - 72 * s, cy - 40 * s, 8 * s,
                                                                            "#FFFFFF", 3 * s)
    stars = group(flake(cx + 70 * s, cy - 46 * s, 12 * s, "#3A8AC8", 8 * s), opacity=0.7) + stars
    return {
        "normal01": svg(S, S, rosy(cx, cy, s) + halo_pair(normal_ink, cx, cy, s, drop)),
        "bad": svg(S, S, rosy(cx, cy, s, 0.35) + halo_pair(bad_ink, cx, cy, s, drop) + shiver(cx, cy, s)
                   + icicle(cx + 62 * s, cy + 20 * s, s)),
        "good": svg(S, S, rosy(cx, cy, s, 0.85) + halo_pair(good_ink, cx, cy, s, drop) + stars),
    }


def skin_image():
    """The shop card: the polar bear, a snowman and a snowball on a frosty card."""
    out = rect(0, 0, 256, 256, 40, fill="#DDF0FF")
    out += flake(210, 210, 26, "#FFFFFF", 6) + flake(40, 150, 14, "#FFFFFF", 4)
    for x, y, d, idx, face in ((18, 86, 164, 10, "good"), (156, 118, 96, 8, "normal01"),
                               (150, 20, 86, 4, "good"), (26, 26, 62, 0, "normal01")):
        out += embed(BODIES[idx](), x, y, d, d, f"w{idx}b") + embed(faces(idx)[face], x, y, d, d, f"w{idx}f")
    return svg(256, 256, out)


def build():
    for idx, fn in enumerate(BODIES):
        write(ATLAS, f"body_{idx:02d}", fn())
        for kind, doc in faces(idx).items():
            write(ATLAS, f"face_{idx:02d}_{kind}", doc)
    write("ShopAtlas", "skin_Winter", skin_image())


if __name__ == "__main__":
    build()
