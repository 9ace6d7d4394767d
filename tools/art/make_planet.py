"""The Planet skin: moons and planets growing up to a smiling sun.

Every world fills the physics circle; rings, caps and moonlets stay inside it (Saturn's ring
ends on the rim). Each size has its own marking (craters, polar caps, cloud swirls, continents,
the heart, a storm spot, the upright ring, the ring band, the red spot, an aurora and moonlet,
the flame rim), so neighbours read apart without colour.
"""

import math
import random

import mascot
from make_fruit import sparkle
from svgkit import blob, circle, ellipse, fmt, group, path, smooth_closed

ATLAS = "Planet"
C = mascot.C
CIRCLE = mascot.circle_d()

# each size's own marking, so neighbours differ in more than colour (tools/art/colour_check.py names them)
MARKINGS = [
    "moon: craters",
    "Mars: polar caps",
    "Venus: cloud swirls",
    "Earth: continents, clouds",
    "Pluto: the heart",
    "Neptune: dark storm spot, streaks",
    "Uranus: upright ring",
    "Saturn: ring band",
    "Jupiter: bands, red spot",
    "nebula world: aurora, moonlet",
    "sun: flame rim",
]

WORLDS = []


def world(fn):
    WORLDS.append(fn)
    return fn


FACE_LAYOUT = [
    ((128, 140), 1.2, "#FF9AB0"),
    ((128, 140), 1.1, "#FF7A5A"),
    ((128, 138), 1.06, "#FF9A6A"),
    ((128, 138), 1.02, "#FF8AB0"),
    ((128, 134), 1.0, "#FF8A8A"),
    ((128, 138), 0.98, "#FF8AC8"),
    ((128, 134), 0.96, "#FF9AC0"),
    ((128, 100), 0.94, "#FF9A6A"),
    ((128, 126), 0.94, "#FF7A5A"),
    ((128, 136), 0.92, "#FF9AE0"),
    ((128, 136), 0.92, "#FF7A3A"),
]


def crater(x, y, r, dark, light):
    return (circle(x, y, r, fill=dark, opacity=0.55) + circle(x + r * 0.15, y + r * 0.15, r * 0.78, fill=light,
                                                              opacity=0.5))


def band(y, amp, colour, width, phase=0.0, opacity=1.0):
    d = f"M -10 {fmt(y)}"
    for k in range(1, 10):
        x = -10 + k * 31
        d += f" Q {fmt(x - 15)} {fmt(y + amp * math.sin(k + phase))} {fmt(x)} {fmt(y)}"
    return path(d, fill="none", stroke=colour, stroke_width=width, stroke_linecap="round", opacity=opacity)


@world
def moon():
    out = ""
    for x, y, r in ((70, 60, 22), (176, 48, 14), (206, 118, 18), (40, 128, 12), (88, 214, 16), (186, 206, 24),
                    (140, 30, 8), (222, 170, 8)):
        out += crater(x, y, r, "#8A8AA0", "#E4E4EE")
    return mascot.body(0, CIRCLE, ("#F4F4F8", "#CACAD6", "#8A8A9E"), "#4A4A62", out)


@world
def mars():
    caps = path("M -4 40 Q 60 22 100 34 Q 128 44 160 30 Q 210 16 260 40 L 260 -4 L -4 -4 Z", fill="#FFFFFF")
    caps += path("M 40 232 Q 128 214 216 232 L 216 262 L 40 262 Z", fill="#FFF4F0", opacity=0.9)
    patches = (path(smooth_closed([(16, 160), (50, 150), (62, 182), (30, 196)]), fill="#A8401E", opacity=0.55)
               + path(smooth_closed([(190, 70), (236, 84), (228, 108), (196, 98)]), fill="#A8401E", opacity=0.55)
               + path(smooth_closed([(170, 196), (212, 180), (222, 206), (184, 214)]), fill="#B84A24", opacity=0.5))
    return mascot.body(1, CIRCLE, ("#FFA27A", "#E2663A", "#A83A1E"), "#6A1C0A", patches + caps)


@world
def venus():
    swirls = ""
    for k, y in enumerate((40, 76, 178, 212)):
        swirls += band(y, 10, "#FFFBEA" if k % 2 else "#D8AE5A", 10, k, 0.7)
    swirls += path("M 20 110 C 40 90 70 100 66 120 C 62 136 42 130 46 118", fill="none", stroke="#FFFBEA",
                   stroke_width=7, stroke_linecap="round", opacity=0.8)
    swirls += path("M 236 150 C 216 170 186 160 190 140 C 194 124 214 130 210 142", fill="none", stroke="#D8AE5A",
                   stroke_width=7, stroke_linecap="round", opacity=0.8)
    return mascot.body(2, CIRCLE, ("#FFF8CE", "#F4D88A", "#D0A850"), "#86661E", swirls)


@world
def earth():
    land = ""
    for pts in ([(10, 70), (60, 44), (92, 66), (70, 100), (40, 110), (8, 100)],
                [(150, 20), (210, 30), (236, 70), (200, 80), (170, 60)],
                [(180, 170), (236, 150), (246, 196), (210, 236), (176, 214)],
                [(30, 180), (70, 196), (80, 236), (40, 240)]):
        land += path(smooth_closed(pts), fill="#5ACB6A", stroke="#2E7A34", stroke_width=4)
    clouds = ""
    for d in ("M 96 30 Q 120 20 140 30", "M 16 150 Q 40 140 60 152", "M 150 240 Q 180 230 204 242",
              "M 196 110 Q 220 100 244 112"):
        clouds += path(d, fill="none", stroke="#FFFFFF", stroke_width=9, stroke_linecap="round", opacity=0.85)
    return mascot.body(3, CIRCLE, ("#94D4FF", "#3C90E6", "#1E5AB0"), "#0E3A7A", land + clouds)


@world
def pluto():
    heart = path("M 186 226 C 150 206 140 182 156 168 C 168 158 182 166 186 176 C 190 166 204 158 216 168 "
                 "C 232 182 222 206 186 226 Z", fill="#FFF8F0", stroke="#E0C2A8", stroke_width=3)
    dark = path(smooth_closed([(-4, 150), (30, 176), (80, 196), (96, 226), (40, 240), (-4, 210)]), fill="#8A5A42",
                opacity=0.75)
    specks = "".join(circle(x, y, r, fill="#B8906E", opacity=0.6) for x, y, r in ((60, 50, 6), (190, 60, 8),
                                                                                  (214, 110, 5), (100, 28, 4)))
    return mascot.body(4, CIRCLE, ("#FFF2E6", "#E8C4A8", "#B8906E"), "#6A462E", dark + heart + specks)


@world
def neptune():
    streaks = ""
    for k, y in enumerate((46, 82, 188, 220)):
        streaks += band(y, 4, "#B8CCFF", 5 if k % 2 else 8, k * 2, 0.55)
    spot = (ellipse(190, 186, 28, 15, fill="#1A2470", transform="rotate(-10 190 186)")
            + ellipse(190, 176, 22, 5, fill="#FFFFFF", opacity=0.7, transform="rotate(-10 190 176)"))
    cloud = path("M 30 196 Q 60 186 90 196", fill="none", stroke="#FFFFFF", stroke_width=7, stroke_linecap="round",
                 opacity=0.8)
    return mascot.body(5, CIRCLE, ("#7C9CFF", "#3656D2", "#1E2E8A"), "#0C144C", streaks + spot + cloud)


@world
def uranus():
    bands = ""
    for k, x in enumerate((40, 78, 178, 216)):
        bands += path(f"M {x} -4 Q {x + (8 if k % 2 else -8)} 128 {x} 260", fill="none", stroke="#D8FFFF",
                      stroke_width=9, opacity=0.5)
    ring = ellipse(C, C, 150, 22, fill="none", stroke="#FFFFFF", stroke_width=7, opacity=0.8,
                   transform="rotate(-78 128 128)")
    ring += ellipse(C, C, 150, 30, fill="none", stroke="#5AB8C8", stroke_width=3, opacity=0.7,
                    transform="rotate(-78 128 128)")
    return mascot.body(6, CIRCLE, ("#EAFFFF", "#A0E6EA", "#5AB8C8"), "#256A7A", bands + ring)


@world
def saturn():
    bands = ""
    for k, y in enumerate((30, 60, 190, 226)):
        bands += path(f"M -4 {y} Q 128 {y + 10} 260 {y}", fill="none", stroke="#C08440" if k % 2 else "#FFE8B8",
                      stroke_width=12, opacity=0.7)
    # the ring's front half, ending on the rim at both sides
    arc = f"M {C - 124} {C} A 124 34 0 0 0 {C + 124} {C}"
    ring = ""
    for col, w, op in (("#5E3E10", 32, 1), ("#FFF2D0", 25, 1), ("#D8B070", 3, 1)):
        ring += path(arc, fill="none", stroke=col, stroke_width=w, opacity=op, transform="rotate(-10 128 128)")
    shadow = path(f"M {C - 122} {C + 18} A 122 34 0 0 0 {C + 122} {C + 18}", fill="none", stroke="#6A4E1C",
                  stroke_width=10, opacity=0.25, transform="rotate(-10 128 128)")
    return mascot.body(7, CIRCLE, ("#FFF6D0", "#F0DA90", "#C8A450"), "#6A4E14", bands + shadow + ring)


@world
def jupiter():
    bands = ""
    for k, (y, col, w) in enumerate(((34, "#C8844E", 14), (62, "#F8E2C0", 12), (92, "#B0683A", 10),
                                      (170, "#C8844E", 16), (200, "#F8E2C0", 10), (228, "#B0683A", 12))):
        bands += band(y, 5, col, w, k, 0.85)
    spot = (ellipse(184, 186, 30, 17, fill="#D0503A", stroke="#8A2A1A", stroke_width=4)
            + ellipse(180, 182, 16, 7, fill="#F08A6A"))
    return mascot.body(8, CIRCLE, ("#F8D0A8", "#D48A52", "#98542A"), "#5A2A10", bands + spot)


@world
def nebula():
    aurora = path("M -10 190 C 40 150 90 210 140 170 C 180 140 220 180 266 150", fill="none", stroke="#5AE8D8",
                  stroke_width=18, stroke_linecap="round", opacity=0.7)
    aurora += path("M -10 214 C 50 184 100 230 150 200 C 190 176 226 206 266 186", fill="none", stroke="#FF9AE8",
                   stroke_width=10, stroke_linecap="round", opacity=0.7)
    rnd = random.Random(9)
    twinkles = ""
    for _ in range(12):
        x, y = rnd.uniform(20, 236), rnd.uniform(20, 90)
        twinkles += circle(x, y, rnd.uniform(1.5, 3), fill="#FFFFFF", opacity=0.8)
    twinkles += sparkle(70, 56, 10) + sparkle(196, 92, 7)
    orbit = ellipse(C, 60, 86, 18, fill="none", stroke="#FFFFFF", stroke_width=3, opacity=0.45,
                    stroke_dasharray="6 8")
    moonlet = circle(210, 64, 13, fill="#E4E4EE", stroke="#6A6A86", stroke_width=4) + circle(206, 60, 4,
                                                                                               fill="#B8B8C8")
    return mascot.body(9, CIRCLE, ("#F2B8FF", "#B45AE0", "#6A2AA8"), "#3A106A", aurora + twinkles + orbit, moonlet)


@world
def sun():
    radii = [124 if i % 2 == 0 else 113 for i in range(24)]
    shape = blob(C, C, radii)
    glow = circle(C, C, 98, fill="#FFE46A", opacity=0.8)
    glow += circle(C, C, 98, fill="none", stroke="#FFB02A", stroke_width=5, opacity=0.7)
    spots = "".join(circle(x, y, r, fill="#FFB02A", opacity=0.55) for x, y, r in ((70, 70, 7), (186, 60, 5),
                                                                                 (204, 176, 8), (60, 190, 5)))
    return mascot.body(10, shape, ("#FFF6A0", "#FFC83A", "#FF8A1A"), "#C8500A", glow + spots)


def shop_decor():
    out = "".join(circle(x, y, r, fill="#FFFFFF", opacity=0.7) for x, y, r in ((30, 220, 2.5), (60, 240, 1.8),
                                                                                (236, 200, 2.2), (18, 120, 2)))
    return out + group(sparkle(226, 28, 9) + sparkle(24, 24, 6), opacity=0.85)


def build():
    mascot.build_skin(ATLAS, WORLDS, FACE_LAYOUT, "#24306A", shop_decor())


if __name__ == "__main__":
    build()
