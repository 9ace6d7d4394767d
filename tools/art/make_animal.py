"""The Animal skin: eleven round animal friends, chick to whale, growing in size order.

Each animal is a soft ball filling the physics circle; ears, tufts and spouts are drawn inside
the circle (clipped to it or kept clear of the rim), so nothing seems to stick out where it would
collide. Neighbouring sizes differ in silhouette marks (ear shape, mask, mane) as well as colour,
so they read apart without relying on red and green.
"""

import math

import mascot
from make_fruit import leaf
from svgkit import circle, ellipse, fmt, group, path, poly, rect

ATLAS = "Animal"
C = mascot.C
CIRCLE = mascot.circle_d()

# each size's own marking, so neighbours differ in more than colour (tools/art/colour_check.py names them)
MARKINGS = [
    "chick: head tuft, wings, beak",
    "mouse: round ears, whiskers",
    "bunny: long upright ears",
    "cat: pointed ears, tabby stripes",
    "dog: floppy dark ears, eye patch",
    "fox: white mask, dark ear tips",
    "panda: black ears and eye patches",
    "lion: mane ring, face disc",
    "bear: round ears, muzzle",
    "elephant: side ears, trunk, tusks",
    "whale: spout, grooved belly",
]

ANIMALS = []


def animal(fn):
    ANIMALS.append(fn)
    return fn


# centre of the face, scale, blush colour (small animals get relatively larger faces)
FACE_LAYOUT = [
    ((128, 146), 1.2, "#FF9A6A"),
    ((128, 150), 1.1, "#FF9AB8"),
    ((128, 158), 1.04, "#FF8CAA"),
    ((128, 148), 1.04, "#FF6A5A"),
    ((128, 146), 1.0, "#FF8C7A"),
    ((128, 146), 0.98, "#FF7A6A"),
    ((128, 146), 0.96, "#FF9AB4"),
    ((128, 142), 0.94, "#FF7E4E"),
    ((128, 140), 0.94, "#FF8C7A"),
    ((128, 128), 0.92, "#FF9AC0"),
    ((128, 124), 0.92, "#FF8AB0"),
]


def eye_y(idx, dy=-8):
    (cx, cy), s, _ = FACE_LAYOUT[idx]
    return cy + dy * s


def nose(cx, cy, rx, ry, colour="#3A2430"):
    return (ellipse(cx, cy, rx, ry, fill=colour)
            + ellipse(cx - rx * 0.3, cy - ry * 0.35, rx * 0.35, ry * 0.28, fill="#FFFFFF", opacity=0.7))


def whiskers(cy, colour, spread=1.0):
    out = ""
    for side in (-1, 1):
        for k, dy in enumerate((-6, 4, 14)):
            x0 = C + side * 62
            x1 = C + side * (62 + 44 * spread)
            out += path(f"M {fmt(x0)} {fmt(cy + dy * 0.5)} L {fmt(x1)} {fmt(cy + dy * 1.4)}", fill="none",
                        stroke=colour, stroke_width=3, stroke_linecap="round", opacity=0.55)
    return out


def mirrored(draw):
    return draw(1) + group(draw(1), transform="translate(256 0) scale(-1 1)")


@animal
def chick():
    wings = mirrored(lambda _: ellipse(26, 168, 22, 40, fill="#F6C21C", stroke="#C98A00", stroke_width=5,
                                       transform="rotate(18 26 168)"))
    belly = ellipse(C, 236, 70, 40, fill="#FFF6C4", opacity=0.7)
    tuft = (leaf(C, 34, 28, 8, -90, "#FFD93A", "#C98A00", vein=False)
            + leaf(C - 2, 34, 22, 7, -125, "#FFD93A", "#C98A00", vein=False)
            + leaf(C + 2, 34, 22, 7, -55, "#FFD93A", "#C98A00", vein=False))
    y = eye_y(0, 6)
    beak = path(f"M 114 {fmt(y)} Q 128 {fmt(y - 14)} 142 {fmt(y)} Q 128 {fmt(y + 12)} 114 {fmt(y)} Z",
                fill="#FF9A2A", stroke="#C0601A", stroke_width=4, stroke_linejoin="round")
    return mascot.body(0, CIRCLE, ("#FFF6A8", "#FFDC3A", "#F2B400"), "#B87E00", belly + wings, tuft + beak)


@animal
def mouse():
    ears = mirrored(lambda _: circle(52, 50, 46, fill="#B4B0C8", stroke="#5E5A78", stroke_width=6)
                    + circle(54, 52, 28, fill="#FFB8CC"))
    y = eye_y(1, 8)
    details = whiskers(y + 8, "#5E5A78") + nose(C, y, 10, 8, "#FF7A9A")
    return mascot.body(1, CIRCLE, ("#EEEDF5", "#C2BFD4", "#8E8AA8"), "#5E5A78", ears, details)


@animal
def bunny():
    ears = ""
    for x, rot in ((94, -10), (162, 10)):
        ears += ellipse(x, 54, 22, 52, fill="#FFF6F8", stroke="#D0708C", stroke_width=6,
                        transform=f"rotate({rot} {x} 54)")
        ears += ellipse(x, 58, 11, 38, fill="#FFB0C4", transform=f"rotate({rot} {x} 58)")
    y = eye_y(2, 6)
    snout = nose(C, y, 9, 6, "#FF6F94")
    snout += path(f"M {fmt(C)} {fmt(y + 4)} L {fmt(C)} {fmt(y + 12)}", fill="none", stroke="#D0708C", stroke_width=3,
                  stroke_linecap="round")
    return mascot.body(2, CIRCLE, ("#FFFFFF", "#FFF2F5", "#F0C2D0"), "#C4607E", ears, snout)


def pointed_ears(fill, edge, inner, tip=None):
    """Ears drawn on the ball: the tip stays just inside the rim, the base melts into the head."""

    def one(_):
        base1, top, base2 = (22, 124), (50, 40), (120, 24)
        out = path(poly([base1, top, base2]), fill=fill)
        out += path(poly([base1, top, base2], close=False), fill="none", stroke=edge, stroke_width=6,
                    stroke_linejoin="round", stroke_linecap="round")
        out += path(poly([(42, 108), (56, 56), (104, 42)]), fill=inner, stroke=inner, stroke_width=6,
                    stroke_linejoin="round")
        if tip:
            out += path(poly([(40, 78), top, (84, 32)]), fill=tip, stroke=tip, stroke_width=6,
                        stroke_linejoin="round")
        return out

    return mirrored(one)


@animal
def cat():
    stripes = ""
    for x, h in ((112, 34), (128, 42), (144, 34)):
        stripes += path(f"M {fmt(x)} 58 L {fmt(x)} {fmt(58 + h * 0.6)}", fill="none", stroke="#C8601A",
                        stroke_width=8, stroke_linecap="round")
    for y in (140, 168):
        stripes += mirrored(lambda _, y=y: path(f"M -4 {y} Q 20 {y - 4} 36 {y + 4}", fill="none", stroke="#C8601A",
                                                stroke_width=9, stroke_linecap="round"))
    ears = pointed_ears("#F59438", "#A8500E", "#FF9E9E")
    y = eye_y(3, 9)
    details = ears + nose(C, y, 8, 6, "#FF6F7A") + whiskers(y + 8, "#8A400E", 0.9)
    return mascot.body(3, CIRCLE, ("#FFD696", "#FFA64E", "#E27818"), "#A8500E", stripes, details)


@animal
def dog():
    def ear(_):
        return path("M 78 22 C 30 22 6 80 10 136 C 14 178 52 188 62 152 C 70 118 76 78 100 40 Z", fill="#8A5A2E",
                    stroke="#5A3818", stroke_width=6, stroke_linejoin="round")

    (cx, cy), s, _ = FACE_LAYOUT[4]
    patch = ellipse(cx + 36 * s, cy - 10 * s, 30, 28, fill="#A8743E", opacity=0.8)
    ears = mirrored(ear)
    y = eye_y(4, 8)
    muzzle = ellipse(C, y + 18, 42, 30, fill="#FFF0DA", opacity=0.9)
    details = nose(C, y + 2, 15, 10)
    return mascot.body(4, CIRCLE, ("#E8C498", "#BE8650", "#8A5A2C"), "#5E3A18", patch + muzzle + ears, details)


@animal
def fox():
    mask = path("M -4 126 C 40 112 92 124 128 168 C 164 124 216 112 260 126 L 260 260 L -4 260 Z",
                fill="#FFF6EA", stroke="#E8A070", stroke_width=4)
    ears = pointed_ears("#E8682A", "#8E340C", "#FFE2C8", tip="#5A2A14")
    y = eye_y(5, 9)
    details = ears + nose(C, y, 10, 7)
    return mascot.body(5, CIRCLE, ("#FFB070", "#F47A2E", "#D0561A"), "#8E340C", mask, details)


@animal
def panda():
    (cx, cy), s, _ = FACE_LAYOUT[6]
    ears = mirrored(lambda _: circle(42, 42, 38, fill="#2E2A36"))
    patches = ""
    for side in (-1, 1):
        x, y = cx + side * 36 * s, cy - 6 * s
        patches += ellipse(x, y, 25, 31, fill="#2E2A36", transform=f"rotate({-side * 32} {fmt(x)} {fmt(y)})")
    details = nose(C, cy + 4 * s, 11, 7, "#2E2A36")
    return mascot.body(6, CIRCLE, ("#FFFFFF", "#F4F4F7", "#C8C8D4"), "#2E2A36", ears + patches, details)


@animal
def lion():
    mane = ""
    for k in range(18):
        a = math.radians(k * 20)
        x, y = C + 108 * math.cos(a), 130 + 108 * math.sin(a)
        mane += circle(x, y, 26, fill="#C2601E", opacity=0.55)
    mane += circle(C, 136, 96, fill="#E07E2C")
    face = mascot.circle_d(86, C, 138)
    ears = mirrored(lambda _: circle(62, 66, 20, fill="#F7C25E", stroke="#B8681E", stroke_width=5)
                    + circle(62, 66, 10, fill="#E8964A"))
    disc = path(face, fill="#FFD67E", stroke="#B8681E", stroke_width=5)
    y = eye_y(7, 9)
    disc += ellipse(C, y + 16, 36, 24, fill="#FFF0C8", opacity=0.9)
    details = path(f"M {fmt(C - 11)} {fmt(y - 4)} L {fmt(C + 11)} {fmt(y - 4)} L {fmt(C)} {fmt(y + 6)} Z",
                   fill="#7A3A1A", stroke="#7A3A1A", stroke_width=5, stroke_linejoin="round")
    return mascot.body(7, CIRCLE, ("#F8A850", "#DA742C", "#A84E18"), "#6E300E", mane + ears + disc, details)


@animal
def bear():
    ears = mirrored(lambda _: circle(46, 46, 38, fill="#8E5E36", stroke="#4A2C14", stroke_width=6)
                    + circle(48, 48, 20, fill="#E6BE92"))
    (cx, cy), s, _ = FACE_LAYOUT[8]
    muzzle = ellipse(C, cy + 18 * s, 44, 32, fill="#EBCFA6", stroke="#B08050", stroke_width=3)
    details = nose(C, cy + 2 * s, 15, 10)
    return mascot.body(8, CIRCLE, ("#C2946A", "#94643E", "#6A4222"), "#44280E", ears + muzzle, details)


@animal
def elephant():
    ears = mirrored(lambda _: ellipse(22, 132, 50, 78, fill="#97AECF", stroke="#4E6488", stroke_width=6)
                    + ellipse(20, 132, 32, 58, fill="#F4C4D4"))
    (cx, cy), s, _ = FACE_LAYOUT[9]
    top = cy + 2 * s
    trunk = (f"M {fmt(C - 16)} {fmt(top)} C {fmt(C - 18)} {fmt(top + 50)} {fmt(C - 10)} 214 {fmt(C + 14)} 222 "
             f"C {fmt(C + 30)} 226 {fmt(C + 40)} 212 {fmt(C + 32)} 202 C {fmt(C + 26)} 196 {fmt(C + 16)} 204 "
             f"{fmt(C + 10)} 196 C {fmt(C + 14)} {fmt(top + 40)} {fmt(C + 16)} {fmt(top + 20)} {fmt(C + 16)} {fmt(top)} Z")
    tr = path(trunk, fill="#AFC2DC", stroke="#4E6488", stroke_width=5, stroke_linejoin="round")
    for k in range(3):
        y = 186 + k * 10
        tr += path(f"M {fmt(C - 12)} {fmt(y)} Q {fmt(C)} {fmt(y + 4)} {fmt(C + 10)} {fmt(y - 2)}", fill="none",
                   stroke="#4E6488", stroke_width=3, stroke_linecap="round", opacity=0.5)
    tusks = mirrored(lambda _: path("M 92 176 Q 90 196 104 204", fill="none", stroke="#FFFBEE", stroke_width=9,
                                    stroke_linecap="round"))
    return mascot.body(9, CIRCLE, ("#E8EAF0", "#BCC0CE", "#8A90A6"), "#525A76", ears, tusks + tr)


@animal
def whale():
    belly = path("M -4 196 C 60 166 196 166 260 196 L 260 260 L -4 260 Z", fill="#E4F4FF")
    for k in range(3):
        y = 204 + k * 16
        belly += path(f"M 40 {y} Q 128 {y - 22} 216 {y}", fill="none", stroke="#98C4EA", stroke_width=4,
                      stroke_linecap="round")
    spots = "".join(circle(x, y, r, fill="#FFFFFF", opacity=0.22) for x, y, r in
                    ((190, 80, 10), (206, 104, 6), (60, 96, 7), (172, 58, 5)))
    fin = ellipse(16, 150, 26, 14, fill="#2A70C4", stroke="#143E7A", stroke_width=5, transform="rotate(-30 16 150)")
    spout = ""
    for d in ("M 128 44 C 126 30 116 22 102 22", "M 128 44 C 130 30 140 22 154 22", "M 128 44 L 128 14"):
        spout += path(d, fill="none", stroke="#2F7FC0", stroke_width=11, stroke_linecap="round")
        spout += path(d, fill="none", stroke="#BFE8FF", stroke_width=6, stroke_linecap="round")
    spout += "".join(circle(x, y, 5, fill="#BFE8FF", stroke="#2F7FC0", stroke_width=3) for x, y in
                     ((94, 30), (162, 30), (112, 12), (144, 12)))
    spout += ellipse(C, 46, 9, 4, fill="#143E7A")
    return mascot.body(10, CIRCLE, ("#6AB4F4", "#2A78D0", "#16489A"), "#0E2E64", belly + spots + fin, spout)


def shop_decor():
    return "".join(circle(x, y, r, fill="#FFFFFF", opacity=0.5) for x, y, r in ((30, 210, 10), (228, 28, 8),
                                                                                 (236, 220, 12)))


def build():
    mascot.build_skin(ATLAS, ANIMALS, FACE_LAYOUT, "#E4F4D8", shop_decor())


if __name__ == "__main__":
    build()
