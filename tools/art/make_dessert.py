"""The Dessert skin: sweets grow into cakes, from a peppermint drop to a birthday cake.

Every treat fills the physics circle; cherries, candles and leaves stay inside it. Each size has
its own marking (swirl, filling band, chips, sprinkles, fluting, crimped crust, leaf wrap,
lattice, drizzle, strawberry ring, candles) so neighbours differ in more than colour.
"""

import math
import random

import mascot
from make_fruit import leaf, stem
from svgkit import circle, ellipse, fmt, group, linear, path, poly, radial, rect, smooth_closed

ATLAS = "Dessert"
C = mascot.C
CIRCLE = mascot.circle_d()

# each size's own marking, so neighbours differ in more than colour (tools/art/colour_check.py names them)
MARKINGS = [
    "peppermint: red swirl",
    "macaron: filling band, ruffled feet",
    "cookie: bumpy edge, chips",
    "donut: hole, icing, sprinkles",
    "jelly: fluted ribs, cherry",
    "lemon tart: crimped crust ring, lemon slice",
    "sakura mochi: leaf wrap, blossom",
    "pie: lattice, crimped rim",
    "truffle: zigzag drizzle, gold leaf",
    "shortcake: strawberry ring",
    "birthday cake: candles, rosette ring",
]

DESSERTS = []


def dessert(fn):
    DESSERTS.append(fn)
    return fn


FACE_LAYOUT = [
    ((128, 140), 1.2, "#FF9AB0"),
    ((128, 112), 1.1, "#FF8AA8"),
    ((128, 140), 1.06, "#FF8A6A"),
    ((128, 150), 1.02, "#FF5A8A"),
    ((128, 142), 1.0, "#F49AE8"),
    ((128, 136), 0.98, "#FF9A6A"),
    ((128, 130), 0.96, "#FF7AA0"),
    ((128, 140), 0.94, "#FF8A6A"),
    ((128, 146), 0.94, "#FF8A8A"),
    ((128, 134), 0.92, "#FF9AA0"),
    ((128, 150), 0.92, "#FF8AB0"),
]


def clear_of_face(idx, x, y, pad=0):
    """Keeps scattered decoration off the eyes and mouth."""
    (cx, cy), s, _ = FACE_LAYOUT[idx]
    return abs(x - cx) > (66 + pad) * s or y < cy - (34 + pad) * s or y > cy + (40 + pad) * s


def scatter(idx, seed, n, r_max, make, pad=0):
    rnd = random.Random(seed)
    out, tries = "", 0
    while n and tries < 2000:
        tries += 1
        a, r = rnd.uniform(0, 2 * math.pi), r_max * math.sqrt(rnd.random())
        x, y = C + r * math.cos(a), C + r * math.sin(a)
        if clear_of_face(idx, x, y, pad):
            out += make(rnd, x, y)
            n -= 1
    return out


@dessert
def peppermint():
    swirl = ""
    for k in range(8):
        a0 = math.radians(k * 45)
        a1 = a0 + math.radians(22.5)
        p0 = (C + 130 * math.cos(a0), C + 130 * math.sin(a0))
        p1 = (C + 130 * math.cos(a1), C + 130 * math.sin(a1))
        q0 = (C + 70 * math.cos(a0 + 0.9), C + 70 * math.sin(a0 + 0.9))
        q1 = (C + 70 * math.cos(a1 + 0.9), C + 70 * math.sin(a1 + 0.9))
        swirl += path(f"M {C} {C} Q {fmt(q0[0])} {fmt(q0[1])} {fmt(p0[0])} {fmt(p0[1])} "
                      f"L {fmt(p1[0])} {fmt(p1[1])} Q {fmt(q1[0])} {fmt(q1[1])} {C} {C} Z", fill="#F0283E")
    swirl += circle(C, C, 22, fill="#FFFFFF", opacity=0.9)
    swirl = group(swirl, opacity=0.92)
    return mascot.body(0, CIRCLE, ("#FFFFFF", "#FFF6F6", "#EAD6DA"), "#A81A34", swirl)


@dessert
def macaron():
    band = path("M -4 170 Q 32 162 64 170 T 128 170 T 192 170 T 260 170 L 260 196 Q 224 204 192 196 T 128 196 "
                "T 64 196 T -4 196 Z", fill="#FFF6E6", stroke="#E0C8A8", stroke_width=3)
    feet = ""
    for k in range(23):
        x = -4 + k * 12
        feet += circle(x, 162, 7, fill="#6AAEE4")
        feet += circle(x + 6, 206, 7, fill="#6AAEE4")
    shell = path("M -4 206 Q 128 226 260 206", fill="none", stroke="#4E8ED0", stroke_width=4, opacity=0.6)
    return mascot.body(1, CIRCLE, ("#D8F0FF", "#8CC6F2", "#4E8ED0"), "#245C98", feet + band + shell)


@dessert
def cookie():
    rnd = random.Random(12)
    radii = [rnd.uniform(117, 123) for _ in range(24)]
    for i in (0, 6, 12, 18):
        radii[i] = 124
    from svgkit import blob

    shape = blob(C, C, radii)

    def chip(r, x, y):
        pts = [(x + rr * math.cos(a), y + rr * math.sin(a)) for a, rr in
               ((k * math.pi / 3 + r.uniform(-0.2, 0.2), r.uniform(7, 12)) for k in range(6))]
        return path(smooth_closed(pts), fill="#4A2A16") + circle(x - 3, y - 3, 2.5, fill="#8A5A3A")

    chips = scatter(2, 5, 13, 104, chip)
    crumbs = scatter(2, 6, 30, 112, lambda r, x, y: circle(x, y, r.uniform(1.5, 2.6), fill="#FFF0C8", opacity=0.6))
    return mascot.body(2, shape, ("#F8D292", "#E2A65C", "#B8782E"), "#7A4A1A", crumbs + chips)


@dessert
def donut():
    radii = [106 if i % 2 == 0 else 114 for i in range(20)]
    icing = path(smooth_closed([(C + r * math.cos(math.radians(-90 + i * 18)),
                                 136 + r * 0.96 * math.sin(math.radians(-90 + i * 18))) for i, r in enumerate(radii)]),
                 fill="#FF8FC0", stroke="#E0588E", stroke_width=4)
    hole = (ellipse(C, 58, 30, 18, fill="#FFC4DC") + ellipse(C, 58, 22, 12, fill="#B0702E")
            + ellipse(C, 62, 18, 7, fill="#7A4A1A", opacity=0.5))
    colours = ("#FFFFFF", "#FFE04A", "#6AD0FF", "#8A5AE8", "#5ACB6A")

    def sprinkle(r, x, y):
        a = r.uniform(0, 180)
        col = colours[r.randrange(len(colours))]
        return rect(x - 8, y - 2.5, 16, 5, 2.5, fill=col, transform=f"rotate({fmt(a)} {fmt(x)} {fmt(y)})")

    sprinkles = scatter(3, 7, 30, 98, lambda r, x, y: sprinkle(r, x, y) if (x - C) ** 2 + (y - 58) ** 2 > 40 ** 2
                        else "")
    return mascot.body(3, CIRCLE, ("#F4C882", "#DA9C50", "#B07030"), "#7A4A1A", icing + hole + sprinkles)


@dessert
def jelly():
    ribs = ""
    for k in range(-3, 4):
        x = C + k * 34
        ribs += path(f"M {fmt(x)} 20 Q {fmt(C + k * 46)} 128 {fmt(x)} 250", fill="none", stroke="#F0D4FF",
                     stroke_width=6, opacity=0.35, stroke_linecap="round")
        ribs += path(f"M {fmt(x + 6)} 20 Q {fmt(C + k * 46 + 6)} 128 {fmt(x + 6)} 250", fill="none",
                     stroke="#4A1A82", stroke_width=4, opacity=0.18)
    bubbles = scatter(4, 9, 12, 100, lambda r, x, y: circle(x, y, r.uniform(3, 7), fill="none", stroke="#FFFFFF",
                                                            stroke_width=2.5, opacity=0.55))
    cherry = (circle(C, 30, 16, fill="#F0284A", stroke="#8A0A22", stroke_width=4)
              + circle(C - 5, 25, 4, fill="#FFFFFF", opacity=0.7)
              + path("M 128 16 Q 132 6 144 6", fill="none", stroke="#3E7A2A", stroke_width=4, stroke_linecap="round"))
    return mascot.body(4, CIRCLE, ("#E6C0FF", "#A85CE8", "#6A2AB0"), "#45167C", ribs + bubbles, cherry)


@dessert
def lemon_tart():
    crimp = ""
    for k in range(24):
        a = math.radians(k * 15)
        crimp += circle(C + 112 * math.cos(a), C + 112 * math.sin(a), 13, fill="#F2C27A", stroke="#B07A34",
                        stroke_width=3)
    curd_g = radial("curd", [(0, "#FFF6B0"), (0.6, "#FFE04A"), (1, "#F4B820")], cx=0.4, cy=0.35, r=0.7)
    curd = f"<defs>{curd_g}</defs>" + circle(C, C, 96, fill="url(#curd)", stroke="#D89A2A", stroke_width=4)
    slice_ = ""
    cx, cy, r = C, 52, 26
    slice_ += path(f"M {cx - r} {cy} A {r} {r} 0 0 1 {cx + r} {cy} Z", fill="#FFF27A", stroke="#E0A800",
                   stroke_width=4, stroke_linejoin="round")
    for k in (1, 2, 3):
        a = math.radians(180 + k * 45)
        slice_ += path(f"M {cx} {cy} L {fmt(cx + (r - 5) * math.cos(a))} {fmt(cy + (r - 5) * math.sin(a))}",
                       fill="none", stroke="#FFFBE0", stroke_width=3, stroke_linecap="round")
    mint = leaf(cx + 18, cy - 2, 22, 7, -40, "#5ACB6A", "#2E7A34", vein=False)
    return mascot.body(5, CIRCLE, ("#FBE0A8", "#EAB466", "#C08038"), "#86561C", crimp + curd, slice_ + mint)


@dessert
def sakura_mochi():
    dust = scatter(6, 13, 26, 112, lambda r, x, y: circle(x, y, r.uniform(1.5, 3), fill="#FFFFFF", opacity=0.7))
    wrap = path("M -10 150 C 40 170 96 200 150 262 L -10 262 Z", fill="#6CB85A", stroke="#2E6E2A", stroke_width=5,
                stroke_linejoin="round")
    for k in range(4):
        y0 = 170 + k * 20
        wrap += path(f"M {-4 + k * 8} {y0} Q {30 + k * 14} {y0 + 8} {54 + k * 18} {y0 + 28}", fill="none",
                     stroke="#A8E08A", stroke_width=3, stroke_linecap="round", opacity=0.8)
    wrap += path("M -10 150 C 40 170 96 200 150 262", fill="none", stroke="#2E6E2A", stroke_width=5)
    flower = ""
    for k in range(5):
        a = math.radians(-90 + k * 72)
        flower += ellipse(C + 10 * math.cos(a), 30 + 10 * math.sin(a), 8, 11, fill="#FFB8D0", stroke="#E0688E",
                          stroke_width=2.5, transform=f"rotate({fmt(k * 72)} {fmt(C + 10 * math.cos(a))} "
                                                      f"{fmt(30 + 10 * math.sin(a))})")
    flower += circle(C, 30, 5, fill="#FFE04A")
    return mascot.body(6, CIRCLE, ("#FFFFFF", "#FFD8E4", "#F2A8C0"), "#C85C80", dust + wrap, flower)


@dessert
def lattice_pie():
    filling = circle(C, C, 130, fill="#8A2E9A")
    filling += scatter(7, 21, 18, 110, lambda r, x, y: circle(x, y, r.uniform(5, 9), fill="#5A1A72", opacity=0.6), -30)
    strips = ""
    for k in range(-2, 3):
        x = C + k * 50
        strips += rect(x - 15, -4, 30, 264, 6, fill="#F4C274", stroke="#A8681E", stroke_width=3)
    for k in range(-2, 3):
        y = C + k * 50
        strips += rect(-4, y - 15, 264, 30, 6, fill="#F8CE84", stroke="#A8681E", stroke_width=3)
    # the weave: every other crossing has the vertical strip on top
    for i in range(-2, 3):
        for j in range(-2, 3):
            if (i + j) % 2 == 0:
                x, y = C + i * 50, C + j * 50
                strips += rect(x - 15, y - 18, 30, 36, 0, fill="#F4C274")
                strips += path(f"M {x - 15} {y - 18} L {x - 15} {y + 18} M {x + 15} {y - 18} L {x + 15} {y + 18}",
                               fill="none", stroke="#A8681E", stroke_width=3)
    crimp = "".join(circle(C + 118 * math.cos(math.radians(k * 12)), C + 118 * math.sin(math.radians(k * 12)), 10,
                           fill="#F0B860", stroke="#A8681E", stroke_width=2.5) for k in range(30))
    sugar = scatter(7, 22, 24, 106, lambda r, x, y: circle(x, y, 1.8, fill="#FFFFFF", opacity=0.8))
    return mascot.body(7, CIRCLE, ("#FFE0A0", "#F0B45A", "#C8843A"), "#82500F", filling + strips + crimp + sugar)


@dessert
def truffle():
    drizzle = ""
    pts = []
    for k in range(13):
        x = 24 + k * 17
        y = 46 + (16 if k % 2 else -8) + abs(k - 6) * 3
        pts.append((x, y))
    d = "M " + " L ".join(f"{fmt(x)} {fmt(y)}" for x, y in pts)
    drizzle += path(d, fill="none", stroke="#FFF0E0", stroke_width=7, stroke_linejoin="round", stroke_linecap="round")
    pts2 = [(x + 8, y + 34 - abs(x - C) * 0.05) for x, y in pts[1:-1]]
    d2 = "M " + " L ".join(f"{fmt(x)} {fmt(y)}" for x, y in pts2)
    drizzle += path(d2, fill="none", stroke="#FFB8C8", stroke_width=6, stroke_linejoin="round", stroke_linecap="round")
    cocoa = scatter(8, 31, 40, 116, lambda r, x, y: circle(x, y, r.uniform(1.2, 2.2), fill="#C89070", opacity=0.6))
    gold = path(smooth_closed([(188, 26), (206, 34), (200, 50), (184, 44)]), fill="#FFD24A", stroke="#C8961A",
                stroke_width=2)
    return mascot.body(8, CIRCLE, ("#A86E4E", "#6C3C22", "#40200E"), "#24100A", cocoa + drizzle, gold)


def strawberry_half(x, y, r, ang):
    d = (f"M {fmt(x)} {fmt(y + r)} C {fmt(x - r * 1.3)} {fmt(y + r * 0.1)} {fmt(x - r)} {fmt(y - r)} {fmt(x)} "
         f"{fmt(y - r * 0.75)} C {fmt(x + r)} {fmt(y - r)} {fmt(x + r * 1.3)} {fmt(y + r * 0.1)} {fmt(x)} {fmt(y + r)} Z")
    out = path(d, fill="#F0283E", stroke="#9A0A22", stroke_width=3, stroke_linejoin="round")
    out += path(d, fill="#FFB0B8", transform=f"translate({fmt(x)} {fmt(y)}) scale(0.55) translate({fmt(-x)} {fmt(-y)})")
    return group(out, transform=f"rotate({fmt(ang)} {fmt(x)} {fmt(y)})")


@dessert
def shortcake():
    ring = ""
    for k in range(10):
        a = math.radians(-90 + k * 36)
        x, y = C + 94 * math.cos(a), C + 94 * math.sin(a)
        ring += circle(x, y, 18, fill="#FFFFFF", stroke="#E8D8CC", stroke_width=3)
        ring += path(f"M {fmt(x - 9)} {fmt(y)} Q {fmt(x)} {fmt(y - 14)} {fmt(x + 9)} {fmt(y)}", fill="none",
                     stroke="#E8D8CC", stroke_width=3, stroke_linecap="round")
    for k in range(10):
        a = math.radians(-72 + k * 36)
        x, y = C + 92 * math.cos(a), C + 92 * math.sin(a)
        ring += strawberry_half(x, y, 16, k * 36 + 18)
    sponge = path("M 30 232 Q 128 262 226 232", fill="none", stroke="#F4D08A", stroke_width=8, opacity=0.7)
    return mascot.body(9, CIRCLE, ("#FFFFFF", "#FFF8F2", "#EADCD2"), "#B0665A", sponge + ring)


@dessert
def birthday_cake():
    rosettes = ""
    for k in range(16):
        a = math.radians(k * 22.5)
        x, y = C + 106 * math.cos(a), C + 106 * math.sin(a)
        rosettes += circle(x, y, 15, fill="#FFFFFF", stroke="#9ACCEE", stroke_width=3)
        rosettes += path(f"M {fmt(x - 6)} {fmt(y + 2)} Q {fmt(x)} {fmt(y - 10)} {fmt(x + 6)} {fmt(y + 2)} "
                         f"Q {fmt(x)} {fmt(y + 8)} {fmt(x - 2)} {fmt(y)}", fill="none", stroke="#9ACCEE",
                         stroke_width=2.5, stroke_linecap="round")
    colours = ("#FF5A7A", "#FFE04A", "#5ACB6A", "#8A5AE8", "#FF9A2A")

    def sprinkle(r, x, y):
        if math.hypot(x - C, y - C) > 86:
            return ""
        col = colours[r.randrange(len(colours))]
        return rect(x - 6, y - 2, 12, 4, 2, fill=col, transform=f"rotate({fmt(r.uniform(0, 180))} {fmt(x)} {fmt(y)})")

    sprinkles = scatter(10, 41, 28, 86, sprinkle)
    candles = ""
    for x, h in ((92, 50), (128, 62), (164, 50)):
        top = 90 - h
        candles += rect(x - 7, top, 14, h, 4, fill="#FFFFFF", stroke="#E05A7A", stroke_width=3)
        for k in range(3):
            yy = top + 8 + k * 14
            candles += path(f"M {x - 7} {yy + 6} L {x + 7} {yy}", fill="none", stroke="#FF7A9A", stroke_width=4)
        candles += path(f"M {x} {top - 22} Q {x + 9} {top - 8} {x} {top - 2} Q {x - 9} {top - 8} {x} {top - 22} Z",
                        fill="#FFC83D", stroke="#FF7A1A", stroke_width=2.5, stroke_linejoin="round")
        candles += ellipse(x, top - 8, 2.5, 4, fill="#FFFFFF")
    return mascot.body(10, CIRCLE, ("#DAF2FF", "#8ECEF6", "#4E9ADA"), "#245892", sprinkles + rosettes, candles)


def shop_decor():
    return "".join(circle(x, y, r, fill="#FFFFFF", opacity=0.55) for x, y, r in ((26, 200, 9), (230, 30, 7),
                                                                                  (234, 222, 11), (20, 26, 6)))


def build():
    mascot.build_skin(ATLAS, DESSERTS, FACE_LAYOUT, "#FFE4EE", shop_decor())


if __name__ == "__main__":
    build()
