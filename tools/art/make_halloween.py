"""The Halloween skin: friendly spooks growing from a candy corn to the great pumpkin.

Each spook fills the physics circle; ears, bolts, collars and the stem stay inside it. The sizes
alternate light and dark bodies and each has its own marking (bands, wings, hem, collar,
bandages, fringe and bolts, widow's peak, flower, chevrons and legs, stand, ribs), so neighbours
read apart without colour.
"""

import math
import random

import mascot
from make_fruit import leaf, sparkle, stem
from svgkit import blob, circle, ellipse, fmt, group, path, poly, rect, smooth_closed

ATLAS = "Halloween"
C = mascot.C
CIRCLE = mascot.circle_d()

# each size's own marking, so neighbours differ in more than colour (tools/art/colour_check.py names them)
MARKINGS = [
    "candy corn: three bands",
    "bat: scalloped wings, ears, fangs",
    "ghost: wavy hem, arms",
    "black cat: pointed ears, orange collar and bell",
    "mummy: bandage strips, eye slit",
    "monster: flat fringe, bolts, scar",
    "vampire: widow's peak, red collar",
    "sugar skull: flower, dotted eye rings, teeth",
    "spider: orange chevrons, curled legs",
    "crystal ball: gold stand, stars",
    "pumpkin: ribs, stem and vine",
]

SPOOKS = []


def spook(fn):
    SPOOKS.append(fn)
    return fn


FACE_LAYOUT = [
    ((128, 132), 1.2, "#FF7A5A"),
    ((128, 140), 1.1, "#FF8AC8"),
    ((128, 118), 1.06, "#FFB0D0"),
    ((128, 146), 1.02, "#FF7AB0"),
    ((128, 142), 1.0, "#FF9A8A"),
    ((128, 146), 0.98, "#FF9A8A"),
    ((128, 150), 0.96, "#FF8AAA"),
    ((128, 140), 0.94, "#FF8AB0"),
    ((128, 150), 0.94, "#FF8AC8"),
    ((128, 126), 0.92, "#FFB0E0"),
    ((128, 148), 0.92, "#FF6A3A"),
]


def mirrored(draw):
    return draw() + group(draw(), transform="translate(256 0) scale(-1 1)")


def ears(fill, edge, inner):
    def one():
        base1, top, base2 = (22, 124), (50, 40), (120, 24)
        out = path(poly([base1, top, base2]), fill=fill)
        out += path(poly([base1, top, base2], close=False), fill="none", stroke=edge, stroke_width=6,
                    stroke_linejoin="round", stroke_linecap="round")
        out += path(poly([(42, 108), (56, 56), (104, 42)]), fill=inner, stroke=inner, stroke_width=6,
                    stroke_linejoin="round")
        return out

    return mirrored(one)


@spook
def candy_corn():
    bands = path("M -4 84 Q 128 60 260 84 L 260 -4 L -4 -4 Z", fill="#FFF8EA")
    bands += path("M -4 176 Q 128 200 260 176 L 260 260 L -4 260 Z", fill="#FFD23A")
    edges = (path("M -4 84 Q 128 60 260 84", fill="none", stroke="#E07010", stroke_width=4, opacity=0.6)
             + path("M -4 176 Q 128 200 260 176", fill="none", stroke="#E07010", stroke_width=4, opacity=0.6))
    return mascot.body(0, CIRCLE, ("#FFB060", "#FF8A1E", "#E06A0A"), "#A8480A", bands + edges)


@spook
def bat():
    def wing():
        d = ("M 6 96 C 24 70 52 66 70 84 L 66 120 Q 56 138 44 126 Q 34 146 22 132 Q 14 150 4 138 Z")
        return path(d, fill="#2E1858", stroke="#8A6AC8", stroke_width=4, stroke_linejoin="round")

    def ear():
        return path(poly([(56, 66), (66, 26), (98, 44)]), fill="#3A2066", stroke="#8A6AC8", stroke_width=4,
                    stroke_linejoin="round")

    fangs = ""
    (cx, cy), s, _ = FACE_LAYOUT[1]
    for side in (-1, 1):
        x = cx + side * 9 * s
        y = cy + 22 * s
        fangs += path(poly([(x - 4 * s, y), (x + 4 * s, y), (x, y + 9 * s)]), fill="#FFFFFF", stroke="#241040",
                      stroke_width=2, stroke_linejoin="round")
    return mascot.body(1, CIRCLE, ("#9E7CD6", "#62409C", "#3A2066"), "#241040", mirrored(wing),
                       mirrored(ear) + fangs)


@spook
def ghost():
    pts = []
    for k in range(0, 11):
        a = math.radians(150 + k * 24)
        pts.append((C + 123 * math.cos(a), C + 123 * math.sin(a)))
    pts += [(222, 208), (194, 224), (164, 212), (128, 251), (92, 212), (62, 224), (34, 208)]
    shape = smooth_closed(pts)
    arms = mirrored(lambda: path("M 24 150 Q 10 160 20 174", fill="none", stroke="#6A5A9A", stroke_width=5,
                                 stroke_linecap="round"))
    wisps = "".join(circle(x, y, r, fill="#FFFFFF", opacity=0.5) for x, y, r in ((200, 70, 8), (214, 92, 5)))
    return mascot.body(2, shape, ("#FFFFFF", "#F2EEFF", "#C4BCE6"), "#5E4E94", wisps, arms)


@spook
def black_cat():
    collar = path("M 30 212 Q 128 250 226 212", fill="none", stroke="#FF8A1E", stroke_width=16, stroke_linecap="round")
    collar += circle(C, 236, 11, fill="#FFD23A", stroke="#B8780A", stroke_width=3)
    collar += path("M 120 238 L 136 238", fill="none", stroke="#B8780A", stroke_width=3)
    whisk = ""
    (cx, cy), s, _ = FACE_LAYOUT[3]
    for side in (-1, 1):
        for dy in (-4, 8):
            whisk += path(f"M {fmt(C + side * 64)} {fmt(cy + 8 + dy * 0.4)} L {fmt(C + side * 108)} {fmt(cy + 8 + dy)}",
                          fill="none", stroke="#D8D0F0", stroke_width=3, stroke_linecap="round", opacity=0.7)
    nose = ellipse(C, cy + 6 * s, 8, 6, fill="#FF8AB0")
    return mascot.body(3, CIRCLE, ("#6E6884", "#3A3448", "#1E1A28"), "#0E0A16", collar,
                       ears("#2A2536", "#0E0A16", "#C86A9A") + whisk + nose)


@spook
def mummy():
    (cx, cy), s, _ = FACE_LAYOUT[4]
    wraps = ""
    rnd = random.Random(4)
    y = -6
    k = 0
    while y < 262:
        h = rnd.uniform(24, 32)
        tilt = 8 if k % 2 else -7
        wraps += rect(-20, y, 296, h, 8, fill="#F4EAD2" if k % 2 else "#E8DCC0", stroke="#B8A882", stroke_width=3,
                      transform=f"rotate({tilt} 128 {fmt(y + h / 2)})")
        y += h - 4
        k += 1
    slit = rect(-10, cy - 34 * s, 276, 50 * s, 20, fill="#4A3A2A", transform=f"rotate(-3 128 {fmt(cy)})")
    slit += rect(-10, cy - 34 * s, 276, 8, 4, fill="#2A2018", opacity=0.5, transform=f"rotate(-3 128 {fmt(cy)})")
    loose = path("M 166 222 Q 188 232 204 212", fill="none", stroke="#B8A882", stroke_width=8, stroke_linecap="round")
    return mascot.body(4, CIRCLE, ("#FFF6E0", "#E8DCC0", "#B8A882"), "#5E5236", wraps + slit, loose)


@spook
def monster():
    fringe = "M -4 -4 L 260 -4 L 260 70 "
    for k in range(12, -1, -1):
        x = k * 22 - 6
        y = 70 if k % 2 == 0 else 88
        fringe += f"L {fmt(x)} {y} "
    hair = path(fringe + "Z", fill="#2A2A36", stroke="#101018", stroke_width=4, stroke_linejoin="round")
    hair += path("M 60 30 Q 100 20 150 28", fill="none", stroke="#5A5A70", stroke_width=5, stroke_linecap="round")
    scar = path("M 168 100 L 206 112", fill="none", stroke="#2A5E22", stroke_width=4, stroke_linecap="round")
    for t in (0.2, 0.5, 0.8):
        x, y = 168 + 38 * t, 100 + 12 * t
        scar += path(f"M {fmt(x - 3)} {fmt(y - 8)} L {fmt(x + 3)} {fmt(y + 8)}", fill="none", stroke="#2A5E22",
                     stroke_width=3, stroke_linecap="round")
    bolts = mirrored(lambda: rect(16, 146, 18, 24, 4, fill="#B8BCC8", stroke="#4A4E5A", stroke_width=4)
                     + rect(28, 151, 12, 14, 3, fill="#8A8E9A", stroke="#4A4E5A", stroke_width=3))
    return mascot.body(5, CIRCLE, ("#C0F4A8", "#80C86C", "#4E9A3E"), "#245A1E", hair + scar, bolts)


@spook
def vampire():
    hair = path("M -4 -4 L 260 -4 L 260 96 C 210 70 170 64 128 100 C 86 64 46 70 -4 96 Z", fill="#2A1A38")
    hair += path("M 260 96 C 210 70 170 64 128 100 C 86 64 46 70 -4 96", fill="none", stroke="#120818",
                 stroke_width=4)
    hair += path("M 70 40 Q 110 26 150 34", fill="none", stroke="#5A3A78", stroke_width=6, stroke_linecap="round")
    collar = mirrored(lambda: path("M -4 140 L 60 208 L 84 262 L -4 262 Z", fill="#D0203A", stroke="#7A0A1E",
                                   stroke_width=4, stroke_linejoin="round"))
    collar += path("M 84 262 L 100 226 L 156 226 L 172 262 Z", fill="#2A1A38")
    brooch = circle(C, 236, 10, fill="#FFD23A", stroke="#A8780A", stroke_width=3) + circle(C, 236, 4, fill="#D0203A")
    return mascot.body(6, CIRCLE, ("#FFFFFF", "#ECE4F6", "#BEB2D6"), "#3E2250", hair + collar, brooch)


@spook
def sugar_skull():
    (cx, cy), s, _ = FACE_LAYOUT[7]
    deco = ""
    for side in (-1, 1):
        ex, ey = cx + side * 36 * s, cy - 8 * s
        for k in range(10):
            a = math.radians(k * 36)
            deco += circle(ex + 31 * math.cos(a), ey + 31 * math.sin(a), 4, fill="#3AC0C8")
    for k in range(6):
        a = math.radians(-90 + k * 60)
        deco += ellipse(C + 16 * math.cos(a), 52 + 16 * math.sin(a), 9, 14, fill="#FF6AA0", stroke="#C83A70",
                        stroke_width=2.5, transform=f"rotate({k * 60} {fmt(C + 16 * math.cos(a))} "
                                                    f"{fmt(52 + 16 * math.sin(a))})")
    deco += circle(C, 52, 7, fill="#FFD23A")
    deco += leaf(C - 30, 58, 24, 8, 200, "#5ACB6A", "#2E7A34", vein=False)
    deco += leaf(C + 30, 58, 24, 8, -20, "#5ACB6A", "#2E7A34", vein=False)
    teeth = ""
    for k in range(-3, 4):
        x = C + k * 12
        teeth += path(f"M {x} {fmt(cy + 44 * s)} L {x} {fmt(cy + 58 * s)}", fill="none", stroke="#6A4A3A",
                      stroke_width=3, stroke_linecap="round", opacity=0.6)
    teeth += path(f"M {C - 42} {fmt(cy + 51 * s)} L {C + 42} {fmt(cy + 51 * s)}", fill="none", stroke="#6A4A3A",
                  stroke_width=3, stroke_linecap="round", opacity=0.6)
    nose = path(f"M {C} {fmt(cy + 10 * s)} C {C - 12} {fmt(cy)} {C - 6} {fmt(cy - 6)} {C} {fmt(cy - 1)} "
                f"C {C + 6} {fmt(cy - 6)} {C + 12} {fmt(cy)} {C} {fmt(cy + 10 * s)} Z", fill="#8A4A6A")
    cheeks = mirrored(lambda: circle(36, 196, 12, fill="#FFB0D0", stroke="#E06A9A", stroke_width=2.5)
                      + circle(36, 196, 4, fill="#E06A9A"))
    return mascot.body(7, CIRCLE, ("#FFFFFF", "#FFF4E4", "#DCCCB4"), "#5E4232", deco + teeth + cheeks, nose)


@spook
def spider():
    legs = ""
    for side in (-1, 1):
        for k in range(4):
            y0 = 120 + k * 30
            x0 = C + side * 70
            x1 = C + side * 120
            d = f"M {fmt(x0)} {fmt(y0)} Q {fmt(x1)} {fmt(y0 - 30)} {fmt(C + side * 112)} {fmt(y0 + 24)}"
            legs += path(d, fill="none", stroke="#8A6AC8", stroke_width=13, stroke_linecap="round")
            legs += path(d, fill="none", stroke="#1E1430", stroke_width=8, stroke_linecap="round")
    chevrons = ""
    for k, y in enumerate((36, 64)):
        chevrons += path(f"M {C - 44 + k * 8} {y} L {C} {y + 20} L {C + 44 - k * 8} {y}", fill="none",
                         stroke="#FF8A1E", stroke_width=12, stroke_linecap="round", stroke_linejoin="round")
    thread = path("M 128 -4 L 128 14", fill="none", stroke="#E8E0FF", stroke_width=3)
    return mascot.body(8, CIRCLE, ("#6C5294", "#3C2C5A", "#1E1430"), "#0C0616", legs + chevrons + thread)


@spook
def crystal_ball():
    mist = path("M 30 150 C 60 110 100 170 140 130 C 170 100 200 140 226 118", fill="none", stroke="#FFFFFF",
                stroke_width=16, stroke_linecap="round", opacity=0.35)
    mist += path("M 40 90 C 80 60 120 110 170 76", fill="none", stroke="#F0D8FF", stroke_width=12,
                 stroke_linecap="round", opacity=0.35)
    stars = "".join(sparkle(x, y, r) for x, y, r in ((60, 60, 10), (196, 70, 8), (206, 160, 7), (44, 176, 6),
                                                     (150, 40, 6)))
    stand = path("M -4 214 Q 128 196 260 214 L 260 262 L -4 262 Z", fill="#FFC83D", stroke="#A8700A",
                 stroke_width=5, stroke_linejoin="round")
    stand += path("M 30 232 Q 128 218 226 232", fill="none", stroke="#FFF0A0", stroke_width=4, opacity=0.8)
    stand += "".join(circle(x, 240, 5, fill="#D0203A", stroke="#7A0A1E", stroke_width=2) for x in (88, 128, 168))
    return mascot.body(9, CIRCLE, ("#EAFFFF", "#7CD8F0", "#5A66D0"), "#26267A", mist + group(stars, opacity=0.9)
                       + stand)


@spook
def pumpkin():
    radii = []
    for i in range(48):
        a = i * 360 / 48
        lobe = abs(math.cos(math.radians(a * 4)))
        radii.append(120 + 4 * lobe)
    for i in (12, 24, 36):
        radii[i] = 124
    radii[0], radii[1], radii[-1] = 124, 121, 121
    shape = blob(C, C, radii)
    ribs = ""
    for k in (-2, -1, 0, 1, 2):
        x = C + k * 46
        bend = k * 30
        ribs += path(f"M {fmt(C + k * 10)} 26 Q {fmt(x + bend)} 128 {fmt(C + k * 12)} 246", fill="none",
                     stroke="#D0600E", stroke_width=5, stroke_linecap="round", opacity=0.75)
    details = stem("M 128 30 C 128 20 130 15 133 11", "#6E8E2E", 12)
    details += path("M 136 20 C 154 8 172 24 158 30 C 150 34 144 26 151 23", fill="none", stroke="#5A8A2A",
                    stroke_width=4, stroke_linecap="round")
    details += leaf(122, 26, 34, 11, 195, "#6CB84A", "#2E6E2A")
    return mascot.body(10, shape, ("#FFC070", "#FF8A1E", "#D85A08"), "#8A3404", ribs, details)


def shop_decor():
    out = ""
    for x, y, r in ((28, 210, 8), (226, 26, 7), (232, 222, 10)):
        out += sparkle(x, y, r)
    return group(out, opacity=0.8)


def build():
    mascot.build_skin(ATLAS, SPOOKS, FACE_LAYOUT, "#3E2A5E", shop_decor())


if __name__ == "__main__":
    build()
