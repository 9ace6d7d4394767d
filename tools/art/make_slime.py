"""The Slime skin: eleven jelly slimes (body_00..body_10) and three faces per size.

Every sprite is a 256 x 256 square whose inscribed circle is the physics circle: the slime's
sides and bottom touch the square's edges and its accessory reaches the top, all inside the
circle. Each size wears its own accessory (sprout, bow, daisy, star clip, cat ears, top hat,
headphones, wizard hat, horned helmet, flower crown, royal crown), so neighbouring sizes differ
in outline as well as in colour. Lightness alternates from size to size for the same reason.
"""

import math

from make_fruit import INK, Ink, sweat
from svgkit import (circle, darken, ellipse, fmt, group, lighten, linear, path, poly, radial, rect, smooth_closed,
                    star, svg, write)

ATLAS = "Slime"
S = 256
C = 128
OUTLINE_W = 8

# light, base, deep, outline
PALETTE = [
    ("#D9FFD0", "#7BE38A", "#34A852", "#1E7A38"),  # 00 mint, sprout
    ("#9EC2FF", "#4470E8", "#2340A8", "#18287A"),  # 01 blue, bow
    ("#FFF6B8", "#FFDA3A", "#E8A800", "#A06E00"),  # 02 lemon, daisy
    ("#E6C6FF", "#A664F0", "#6A2CB8", "#47187E"),  # 03 violet, star clip
    ("#FFE0C4", "#FFA25E", "#E66A1E", "#A8440A"),  # 04 apricot, cat ears
    ("#86E0DA", "#0E968F", "#06625E", "#033E3B"),  # 05 teal, top hat
    ("#FFE2F0", "#FF8CC6", "#E04C98", "#A02466"),  # 06 pink, headphones
    ("#B8B6FF", "#5552D6", "#33309A", "#201E6E"),  # 07 indigo, wizard hat
    ("#F4FFC4", "#C4E84A", "#8CB41C", "#5C7A0A"),  # 08 lime, horned helmet
    ("#FFB8BE", "#EE4A5C", "#B81C34", "#7C0A1E"),  # 09 red, flower crown
    ("#FFF4D0", "#FFD27A", "#F0A030", "#A8660A"),  # 10 gold, royal crown
]

# top of the slime's head (its accessory covers the rest of the circle above it)
HEAD_TOP = [40, 40, 44, 44, 62, 58, 44, 64, 56, 52, 58]


def slime_points(idx):
    """Outline of a slime: round sides and bottom at the circle, a soft drop-tip on the head,
    and a little wobble between the four points that touch the square."""
    n = 48
    pts = []
    top = HEAD_TOP[idx]
    for i in range(n):
        a = 2 * math.pi * i / n  # 0 at the top, clockwise
        r = 124.0
        # the head sinks to `top` with a smooth cosine shoulder
        d = min(abs(a), abs(2 * math.pi - a))
        if d < 1.1:
            r -= (top - 4) * (0.5 + 0.5 * math.cos(math.pi * d / 1.1)) ** 1.6
        # wobble, zero at the left, right and bottom so those still touch the edges
        w = 3.0 * math.sin(4 * a + idx) * abs(math.sin(2 * a))
        r = min(124.0, r + w) if d >= 1.1 else r
        pts.append((C + r * math.sin(a), C - r * math.cos(a)))
    # the drop-tip: a small upward curl at the top
    tip_h = 10 if idx % 2 == 0 else 7
    pts[0] = (C + 3, top - tip_h)
    return pts


def jelly_body(idx, accessory_back="", accessory=""):
    light, base, deep, outline = PALETTE[idx]
    shape = smooth_closed(slime_points(idx))
    gid, cid = f"sg{idx:02d}", f"sc{idx:02d}"
    defs = linear(gid, [(0, base), (0.55, base), (1, deep)])
    defs += radial(f"sl{idx:02d}", [(0, light, 0.95), (1, light, 0)], cx=0.5, cy=0.82, r=0.42)
    defs += f'<clipPath id="{cid}"><path d="{shape}"/></clipPath>'
    body = accessory_back
    body += path(shape, fill=f"url(#{gid})")
    inner = ""
    # translucent glow in the lower half: light passes through the jelly
    inner += ellipse(C, 200, 96, 56, fill=f"url(#sl{idx:02d})")
    # bubbles inside
    for k, (bx, by, br) in enumerate(((170, 170, 9), (188, 140, 5), (84, 196, 6), (150, 214, 4))):
        if (k + idx) % 4 == 3:
            continue
        inner += circle(bx, by, br, fill="none", stroke=light, stroke_width=3, opacity=0.75)
    # shade along the lower right rim
    inner += path(f"M 36 176 Q 128 290 222 170 L 256 256 L 0 256 Z", fill=deep, opacity=0.22)
    body += group(inner, clip_path=f"url(#{cid})")
    body += path(shape, fill="none", stroke=outline, stroke_width=OUTLINE_W, stroke_linejoin="round")
    # glossy highlights: a big wet streak and a dot, over the outline's inner edge
    top = HEAD_TOP[idx]
    hy = top + 40
    body += path(f"M {fmt(46)} {fmt(hy + 60)} Q {fmt(52)} {fmt(hy + 4)} {fmt(104)} {fmt(hy - 12)} "
                 f"Q {fmt(114)} {fmt(hy - 8)} {fmt(106)} {fmt(hy + 2)} Q {fmt(72)} {fmt(hy + 16)} {fmt(62)} "
                 f"{fmt(hy + 62)} Q {fmt(52)} {fmt(hy + 72)} {fmt(46)} {fmt(hy + 60)} Z", fill="#FFFFFF", opacity=0.8)
    body += circle(58, hy + 82, 6, fill="#FFFFFF", opacity=0.75)
    body += ellipse(196, hy + 8, 10, 6, fill="#FFFFFF", opacity=0.45, transform=f"rotate(30 196 {fmt(hy + 8)})")
    body += accessory
    return svg(S, S, body, defs)


# ---- accessories (all inside the circle of radius 128 about the centre) ------------------------


def leaf(x, y, length, width, angle, fill, edge):
    a = math.radians(angle)
    ux, uy = math.cos(a), math.sin(a)
    nx, ny = -uy, ux
    tx, ty = x + ux * length, y + uy * length
    m1 = (x + ux * length * 0.5 + nx * width, y + uy * length * 0.5 + ny * width)
    m2 = (x + ux * length * 0.5 - nx * width, y + uy * length * 0.5 - ny * width)
    return path(f"M {fmt(x)} {fmt(y)} Q {fmt(m1[0])} {fmt(m1[1])} {fmt(tx)} {fmt(ty)} "
                f"Q {fmt(m2[0])} {fmt(m2[1])} {fmt(x)} {fmt(y)} Z", fill=fill, stroke=edge, stroke_width=5,
                stroke_linejoin="round")


def sprout():
    out = path("M 130 44 Q 128 30 130 18", fill="none", stroke="#2E7A2A", stroke_width=9, stroke_linecap="round")
    out += path("M 130 44 Q 128 30 130 18", fill="none", stroke="#5CC24A", stroke_width=5, stroke_linecap="round")
    out += leaf(130, 24, 42, 15, -158, "#8EE06A", "#2E7A2A")
    out += leaf(130, 22, 40, 14, -22, "#6FD250", "#2E7A2A")
    return out


def bow():
    col, edge = "#FF7EB6", "#B02A6E"
    out = path("M 128 34 C 100 8 70 14 76 36 C 80 56 106 50 128 34 Z", fill=col, stroke=edge, stroke_width=6,
               stroke_linejoin="round")
    out += path("M 128 34 C 156 8 186 14 180 36 C 176 56 150 50 128 34 Z", fill=col, stroke=edge, stroke_width=6,
                stroke_linejoin="round")
    out += path("M 92 28 Q 100 34 110 36", fill="none", stroke="#FFFFFF", stroke_width=4, stroke_linecap="round",
                opacity=0.7)
    out += ellipse(128, 35, 13, 12, fill="#FF9ECB", stroke=edge, stroke_width=6)
    return out


def daisy():
    out = ""
    cx, cy = 150, 34
    for k in range(8):
        a = k * 45
        out += ellipse(cx, cy - 16, 8, 15, fill="#FFFFFF", stroke="#C08A00", stroke_width=4,
                       transform=f"rotate({a} {cx} {cy})")
    out += circle(cx, cy, 10, fill="#FF9A2A", stroke="#C05A00", stroke_width=4)
    out += leaf(132, 44, 30, 9, 200, "#6FD250", "#2E7A2A")
    return out


def star_clip():
    out = star(128, 30, 30, 14, 5, fill="#FFE04A", stroke="#B07A00", stroke_width=6, stroke_linejoin="round")
    out += circle(120, 24, 4, fill="#FFFFFF", opacity=0.85)
    return out


def cat_ears():
    _, base, deep, outline = PALETTE[4]
    out = ""
    for sx in (-1, 1):
        x0 = C + sx * 18
        tip = (C + sx * 58, 18)
        x1 = C + sx * 100
        d = f"M {fmt(x0)} 66 L {fmt(tip[0])} {fmt(tip[1])} L {fmt(x1)} 80"
        # no stroke along the base, so the ear grows out of the jelly
        out += path(d + " Z", fill=base)
        out += path(d, fill="none", stroke=outline, stroke_width=OUTLINE_W, stroke_linejoin="round",
                    stroke_linecap="round")
        inner = f"M {fmt(C + sx * 34)} 62 L {fmt(C + sx * 60)} 30 L {fmt(C + sx * 82)} 70 Z"
        out += path(inner, fill="#FFB8C8", stroke_linejoin="round")
    return out


def top_hat():
    out = ellipse(128, 66, 52, 10, fill="#2A2440", stroke="#100C20", stroke_width=5)
    out += path("M 96 64 L 100 14 Q 128 8 156 14 L 160 64 Z", fill="#2A2440", stroke="#100C20", stroke_width=5,
                stroke_linejoin="round")
    out += path("M 99 48 L 157 48 L 158 60 L 98 60 Z", fill="#FF5A7A")
    out += path("M 108 20 L 106 44", fill="none", stroke="#FFFFFF", stroke_width=4, stroke_linecap="round",
                opacity=0.35)
    return out


def headphones():
    out = path("M 30 116 C 30 20 226 20 226 116", fill="none", stroke="#2E2A3E", stroke_width=16,
               stroke_linecap="round")
    out += path("M 30 116 C 30 20 226 20 226 116", fill="none", stroke="#6E6A86", stroke_width=7,
                stroke_linecap="round")
    for sx in (-1, 1):
        x = C + sx * 100
        out += rect(x - 16, 96, 32, 56, 14, fill="#2E2A3E", stroke="#15121E", stroke_width=5)
        out += rect(x - 9, 104, 18, 40, 8, fill="#FFE04A")
    return out


def wizard_hat():
    out = path("M 74 74 Q 128 88 182 74 L 146 14 Q 140 2 132 8 Z", fill="#3A2E8E", stroke="#1C1450",
               stroke_width=6, stroke_linejoin="round")
    out += ellipse(128, 76, 62, 11, fill="#3A2E8E", stroke="#1C1450", stroke_width=6)
    out += star(122, 46, 11, 5, 5, fill="#FFE04A")
    out += star(148, 62, 7, 3, 5, fill="#FFE04A")
    out += circle(138, 28, 3.5, fill="#FFE04A")
    return out


def horned_helmet():
    out = ""
    for sx in (-1, 1):
        d = (f"M {fmt(C + sx * 44)} 62 C {fmt(C + sx * 70)} 56 {fmt(C + sx * 80)} 44 {fmt(C + sx * 72)} 28 "
             f"C {fmt(C + sx * 90)} 38 {fmt(C + sx * 90)} 66 {fmt(C + sx * 62)} 80 Z")
        out += path(d, fill="#FFF4DC", stroke="#8A6A3A", stroke_width=6, stroke_linejoin="round")
    out += path("M 72 80 C 72 30 184 30 184 80 Z", fill="#B8C2D2", stroke="#4A5468", stroke_width=6,
                stroke_linejoin="round")
    out += rect(70, 72, 116, 14, 7, fill="#8A96AA", stroke="#4A5468", stroke_width=5)
    for x in (88, 128, 168):
        out += circle(x, 79, 3, fill="#E8EEF6")
    out += path("M 96 56 Q 104 44 120 40", fill="none", stroke="#FFFFFF", stroke_width=5, stroke_linecap="round",
                opacity=0.6)
    return out


def flower_crown():
    out = path("M 48 76 Q 128 40 208 76", fill="none", stroke="#2E7A2A", stroke_width=8, stroke_linecap="round")
    cols = ("#FFE04A", "#FFFFFF", "#7EC8FF", "#FFFFFF", "#FFE04A")
    for k, (x, y) in enumerate(((62, 66), (94, 52), (128, 46), (162, 52), (194, 66))):
        for p in range(5):
            a = math.radians(p * 72 - 90)
            out += circle(x + 9 * math.cos(a), y + 9 * math.sin(a), 8, fill=cols[k], stroke="#8A4A2A",
                          stroke_width=3)
        out += circle(x, y, 6, fill="#FF8A3A")
    for x, y, a in ((78, 62, -30), (112, 48, -60), (146, 48, -120), (178, 58, -150)):
        out += leaf(x, y, 18, 6, a, "#6FD250", "#2E7A2A")
    return out


def royal_crown():
    pts = [(70, 80), (64, 30), (96, 52), (128, 14), (160, 52), (192, 30), (186, 80)]
    out = path(poly(pts), fill="#FFD23A", stroke="#9A6200", stroke_width=7, stroke_linejoin="round")
    out += rect(68, 70, 120, 16, 6, fill="#F0A800", stroke="#9A6200", stroke_width=6)
    for x, y in ((64, 30), (128, 14), (192, 30)):
        out += circle(x, y, 7, fill="#FFFFFF", stroke="#9A6200", stroke_width=4)
    out += circle(128, 56, 9, fill="#E8345A", stroke="#8A0A2A", stroke_width=4)
    out += circle(96, 78, 5, fill="#3AA8FF")
    out += circle(160, 78, 5, fill="#3AA8FF")
    out += path("M 80 68 L 78 40", fill="none", stroke="#FFFFFF", stroke_width=4, stroke_linecap="round",
                opacity=0.6)
    # a little ermine cape peeking out on both sides
    return out


def royal_cape():
    out = ""
    for sx in (-1, 1):
        d = f"M {fmt(C + sx * 60)} 150 Q {fmt(C + sx * 128)} 160 {fmt(C + sx * 116)} 224 L {fmt(C + sx * 80)} 236 Z"
        out += path(d, fill="#C0283E", stroke="#7C0A1E", stroke_width=6, stroke_linejoin="round")
    return out


ACCESSORIES = [sprout, bow, daisy, star_clip, cat_ears, top_hat, headphones, wizard_hat, horned_helmet,
               flower_crown, royal_crown]
ACCESSORY_NAMES = ["sprout", "bow", "daisy", "star clip", "cat ears", "top hat", "headphones", "wizard hat",
                   "horned helmet", "flower crown", "royal crown"]

# ears sit behind the head so the jelly overlaps their base
BEHIND = set()


def body(idx):
    acc = ACCESSORIES[idx]()
    if idx in BEHIND:
        return jelly_body(idx, accessory_back=acc)
    return jelly_body(idx, accessory=acc)


# ---- faces: big glossy eyes, open smiles -------------------------------------------------------

FACE_LAYOUT = [  # centre, scale
    ((128, 156), 1.18), ((128, 156), 1.12), ((128, 154), 1.08), ((128, 154), 1.04), ((128, 160), 1.0),
    ((128, 160), 1.0), ((128, 158), 0.98), ((128, 164), 0.96), ((128, 160), 0.96), ((128, 158), 0.94),
    ((128, 162), 0.92),
]

CHEEK = "#FF7AA8"


def cheeks(cx, cy, s, op=0.55):
    return (ellipse(cx - 62 * s, cy + 12 * s, 14 * s, 8 * s, fill=CHEEK, opacity=op)
            + ellipse(cx + 62 * s, cy + 12 * s, 14 * s, 8 * s, fill=CHEEK, opacity=op))


def glossy_eye(ink, x, y, s, rx=14, ry=18):
    out = ink.blot(x, y, rx * s, ry * s, s)
    if not ink.halo:
        out += ellipse(x - 4 * s, y - 7 * s, 6 * s, 7 * s, fill="#FFFFFF")
        out += circle(x + 5 * s, y + 7 * s, 3 * s, fill="#FFFFFF", opacity=0.9)
    return out


def halo_pair(draw, cx, cy, s):
    return group(draw(Ink(True), cx, cy, s), opacity=0.85) + draw(Ink(False), cx, cy, s)


def normal_ink(ink, cx, cy, s):
    out = glossy_eye(ink, cx - 38 * s, cy - 10 * s, s) + glossy_eye(ink, cx + 38 * s, cy - 10 * s, s)
    d = (f"M {fmt(cx - 16 * s)} {fmt(cy + 10 * s)} Q {fmt(cx)} {fmt(cy + 14 * s)} {fmt(cx + 16 * s)} "
         f"{fmt(cy + 10 * s)} Q {fmt(cx + 14 * s)} {fmt(cy + 32 * s)} {fmt(cx)} {fmt(cy + 32 * s)} "
         f"Q {fmt(cx - 14 * s)} {fmt(cy + 32 * s)} {fmt(cx - 16 * s)} {fmt(cy + 10 * s)} Z")
    if ink.halo:
        out += path(d, fill="#FFFFFF", stroke="#FFFFFF", stroke_width=8 * s, stroke_linejoin="round")
    else:
        out += path(d, fill="#5A1830", stroke=INK, stroke_width=5 * s, stroke_linejoin="round")
        out += ellipse(cx, cy + 26 * s, 8 * s, 4.5 * s, fill="#FF7A9A")
    return out


def bad_ink(ink, cx, cy, s):
    out = ""
    for sx in (-1, 1):
        x, y = cx + sx * 36 * s, cy - 6 * s
        out += glossy_eye(ink, x, y, s, 11, 13)
        out += ink.line(f"M {fmt(x + sx * 16 * s)} {fmt(y - 18 * s)} L {fmt(x - sx * 10 * s)} {fmt(y - 28 * s)}",
                        s, 5.5)
    # a wobbly, melting mouth
    out += ink.line(f"M {fmt(cx - 20 * s)} {fmt(cy + 26 * s)} Q {fmt(cx - 10 * s)} {fmt(cy + 16 * s)} {fmt(cx)} "
                    f"{fmt(cy + 24 * s)} Q {fmt(cx + 10 * s)} {fmt(cy + 32 * s)} {fmt(cx + 20 * s)} "
                    f"{fmt(cy + 22 * s)}", s, 6)
    return out


def good_ink(ink, cx, cy, s):
    out = ""
    for sx in (-1, 1):
        x, y = cx + sx * 38 * s, cy - 10 * s
        if ink.halo:
            out += star(x, y, 24 * s, 12 * s, 5, fill="#FFFFFF", stroke="#FFFFFF", stroke_width=8 * s,
                        stroke_linejoin="round")
        else:
            out += star(x, y, 21 * s, 10 * s, 5, fill="#FFD23A", stroke=INK, stroke_width=4.5 * s,
                        stroke_linejoin="round")
            out += circle(x - 4 * s, y - 4 * s, 3 * s, fill="#FFFFFF")
    mx, my = cx, cy + 22 * s
    d = (f"M {fmt(mx - 22 * s)} {fmt(my - 8 * s)} Q {fmt(mx)} {fmt(my - 2 * s)} {fmt(mx + 22 * s)} {fmt(my - 8 * s)} "
         f"Q {fmt(mx + 20 * s)} {fmt(my + 20 * s)} {fmt(mx)} {fmt(my + 20 * s)} Q {fmt(mx - 20 * s)} "
         f"{fmt(my + 20 * s)} {fmt(mx - 22 * s)} {fmt(my - 8 * s)} Z")
    if ink.halo:
        out += path(d, fill="#FFFFFF", stroke="#FFFFFF", stroke_width=9 * s, stroke_linejoin="round")
    else:
        out += path(d, fill="#5A1830", stroke=INK, stroke_width=5 * s, stroke_linejoin="round")
        out += ellipse(mx, my + 12 * s, 11 * s, 6 * s, fill="#FF7A9A")
    return out


def faces(idx):
    (cx, cy), s = FACE_LAYOUT[idx]
    drip = sweat(cx + 66 * s, cy - 42 * s, s)
    return {
        "normal01": svg(S, S, cheeks(cx, cy, s) + halo_pair(normal_ink, cx, cy, s)),
        "bad": svg(S, S, cheeks(cx, cy, s, 0.3) + halo_pair(bad_ink, cx, cy, s) + drip),
        "good": svg(S, S, cheeks(cx, cy, s, 0.75) + halo_pair(good_ink, cx, cy, s)),
    }


def skin_image():
    """The shop card: the royal slime with two small friends."""
    from svgkit import embed

    out = rect(0, 0, 256, 256, 40, fill="#E8F6FF")
    for x, y, d, idx, face in ((24, 70, 170, 10, "good"), (160, 140, 92, 6, "normal01"), (170, 28, 70, 1, "good"),
                               (20, 24, 56, 0, "normal01")):
        out += embed(body(idx), x, y, d, d, f"sl{idx}b") + embed(faces(idx)[face], x, y, d, d, f"sl{idx}f")
    return svg(256, 256, out)


def build():
    for idx in range(11):
        write(ATLAS, f"body_{idx:02d}", body(idx))
        for kind, doc in faces(idx).items():
            write(ATLAS, f"face_{idx:02d}_{kind}", doc)
    write("ShopAtlas", "skin_Slime", skin_image())


if __name__ == "__main__":
    build()
