"""The results screens: the game-end title ribbon, light rays and confetti, the best-score medals,
the button glyphs (home, retry, share), the revive offer's spotlight and timer badge, and the
new-rank popup's laurel.

  python3 tools/art/make_gameend.py       # writes assets/art/Atlas/GameEndAtlas/*.svg

Sizes are reference pixels of the 1080 x 1920 canvas (see assets/art/README.md):

| sprite | size | use |
|---|---|---|
| `ribbon` | 840 x 240 | title banner; the label sits on the middle band (y 40..170) |
| `rays` | 1000 x 1000 | soft sunburst behind the title and the score |
| `confetti` | 1080 x 520 | falling bits across the top of the screen |
| `medal_1` .. `medal_3` | 112 x 112 | gold, silver, bronze row badges; the rank number is a text on top |
| `rank_badge` | 112 x 112 | the plain badge of the other rows |
| `trophy` | 200 x 200 | best-score heading icon |
| `icon_home`, `icon_retry`, `icon_share` | 128 x 128 | white button glyphs with a dark edge |
| `spotlight` | 640 x 640 | clear centre fading to the revive dim (#000000 at 0.55) at the edge |
| `timer_badge` | 280 x 280 | the revive countdown's clock badge |
| `laurel` | 560 x 320 | golden wreath over the new-rank percentage |
"""

import math
import random

from svgkit import circle, darken, ellipse, fmt, group, lighten, linear, path, poly, radial, rect, star, svg, write

ATLAS = "GameEndAtlas"
EDGE = "#5A3422"
DIM_OPACITY = 0.55


def ribbon():
    w, h = 840, 240
    defs = linear("rb", [(0, "#FF6B7D"), (1, "#E23550")])
    defs += linear("rbend", [(0, "#D72C46"), (1, "#A81A33")])
    body = ""
    # tails behind the band, with their notches
    for side in (-1, 1):
        x0 = 0 if side < 0 else w
        xi = 150 if side < 0 else w - 150
        tail = poly([(x0, 70), (xi, 70), (xi, 200), (x0, 200), (x0 + side * -60, 135)])
        body += path(tail, fill="url(#rbend)", stroke=EDGE, stroke_width=8, stroke_linejoin="round")
        fold = poly([(xi, 170), (xi + side * -0, 200), (xi + side * 50, 170)])
        body += path(fold, fill="#8E1428", stroke=EDGE, stroke_width=6, stroke_linejoin="round")
    # the band, gently arched
    band = (f"M 100 40 Q {w / 2} 0 {w - 100} 40 L {w - 100} 190 Q {w / 2} 150 100 190 Z")
    body += path(band, fill="url(#rb)", stroke=EDGE, stroke_width=9, stroke_linejoin="round")
    body += path(f"M 120 58 Q {w / 2} 22 {w - 120} 58", fill="none", stroke="#FFFFFF", stroke_width=8,
                 stroke_linecap="round", opacity=0.45)
    for x in (150, w - 150):
        body += star(x, 104, 18, 8, 5, fill="#FFE14D", stroke=EDGE, stroke_width=3, stroke_linejoin="round")
    return svg(w, h, body, defs)


def rays():
    s = 1000
    c = s / 2
    defs = ""
    for gid, col in (("rayA", "#FFF3B0"), ("rayB", "#FFE07A")):
        defs += (f'<radialGradient id="{gid}" cx="{c}" cy="{c}" r="{c}" gradientUnits="userSpaceOnUse">'
                 f'<stop offset="0" stop-color="{col}" stop-opacity="0.95"/>'
                 f'<stop offset="0.55" stop-color="{col}" stop-opacity="0.55"/>'
                 f'<stop offset="1" stop-color="{col}" stop-opacity="0"/></radialGradient>')
    body = ""
    n = 16
    for i in range(n):
        a0 = math.radians(i * 360 / n - 5.5)
        a1 = math.radians(i * 360 / n + 5.5)
        pts = [(c, c), (c + c * math.cos(a0), c + c * math.sin(a0)), (c + c * math.cos(a1), c + c * math.sin(a1))]
        body += path(poly(pts), fill="url(#rayA)" if i % 2 == 0 else "url(#rayB)")
    return svg(s, s, body, defs)


def confetti():
    w, h = 1080, 520
    rnd = random.Random(20240305)
    colours = ["#FF6B7D", "#FFC83D", "#6BD35A", "#4FB4FF", "#B07CFF", "#FF9F43"]
    body = ""
    for _ in range(46):
        x, y = rnd.uniform(20, w - 20), rnd.uniform(20, h - 20)
        col = rnd.choice(colours)
        rot = rnd.uniform(0, 180)
        # fewer bits further down, so it reads as falling from the top edge
        if rnd.random() < y / h * 0.6:
            continue
        kind = rnd.random()
        if kind < 0.45:
            body += rect(-14, -6, 28, 12, 4, fill=col, transform=f"translate({fmt(x)} {fmt(y)}) rotate({fmt(rot)})")
        elif kind < 0.75:
            body += circle(x, y, rnd.uniform(6, 10), fill=col)
        else:
            body += path(f"M -16 0 Q -8 -10 0 0 Q 8 10 16 0", fill="none", stroke=col, stroke_width=6,
                         stroke_linecap="round", transform=f"translate({fmt(x)} {fmt(y)}) rotate({fmt(rot)})")
    return svg(w, h, body)


MEDALS = {
    "medal_1": ("#FFE27A", "#FFC21A", "#C98A00"),
    "medal_2": ("#F4F7FA", "#C9D3DD", "#8A97A6"),
    "medal_3": ("#FFD0A3", "#E59A5A", "#A35E26"),
}


def medal(light, mid, dark, gid):
    s = 112
    defs = radial(gid, [(0, light), (0.6, mid), (1, dark)], cx=0.38, cy=0.32, r=0.8)
    body = circle(56, 58, 48, fill=darken(dark, 0.25))
    body += circle(56, 54, 48, fill=f"url(#{gid})", stroke=EDGE, stroke_width=6)
    body += circle(56, 54, 36, fill="none", stroke=lighten(light, 0.4), stroke_width=4, opacity=0.8)
    body += ellipse(38, 34, 12, 7, fill="#FFFFFF", opacity=0.7, transform="rotate(-35 38 34)")
    return svg(s, s, body, defs)


def rank_badge():
    s = 112
    body = circle(56, 58, 44, fill="#E6C9A4")
    body += circle(56, 54, 44, fill="#FFF4E0", stroke="#C9A57A", stroke_width=6)
    return svg(s, s, body)


def trophy():
    s = 200
    defs = linear("tg", [(0, "#FFE98A"), (0.5, "#FFC83D"), (1, "#E89B00")], 0, 0, 1, 0)
    body = ""
    # handles
    for side in (-1, 1):
        x = 100 + side * 58
        body += path(f"M {100 + side * 44} 52 Q {x + side * 34} 52 {x + side * 20} 92 Q {x + side * 8} 118 {100 + side * 36} 112",
                     fill="none", stroke=EDGE, stroke_width=20, stroke_linecap="round")
        body += path(f"M {100 + side * 44} 52 Q {x + side * 34} 52 {x + side * 20} 92 Q {x + side * 8} 118 {100 + side * 36} 112",
                     fill="none", stroke="#FFC83D", stroke_width=9, stroke_linecap="round")
    cup = "M 48 36 L 152 36 Q 150 112 100 128 Q 50 112 48 36 Z"
    body += path(cup, fill="url(#tg)", stroke=EDGE, stroke_width=8, stroke_linejoin="round")
    body += rect(86, 126, 28, 24, 0, fill="#E89B00", stroke=EDGE, stroke_width=7)
    body += rect(58, 148, 84, 30, 10, fill="#B0683A", stroke=EDGE, stroke_width=8)
    body += rect(76, 156, 48, 12, 4, fill="#FFE14D", opacity=0.9)
    body += star(100, 76, 22, 10, 5, fill="#FFF6C8")
    body += path("M 64 46 Q 66 90 86 110", fill="none", stroke="#FFFFFF", stroke_width=7, stroke_linecap="round", opacity=0.6)
    return svg(s, s, body, defs)


def glyph(d_paths, fill_paths=""):
    """A white glyph with the dark edge drawn under it (strokes in 128 x 128 units)."""
    s = 128
    dark = "".join(path(d, fill="none", stroke=EDGE, stroke_width=w + 12, stroke_linecap="round", stroke_linejoin="round")
                   for d, w in d_paths)
    white = "".join(path(d, fill="none", stroke="#FFFFFF", stroke_width=w, stroke_linecap="round", stroke_linejoin="round")
                    for d, w in d_paths)
    return svg(s, s, dark + white + fill_paths)


def icon_home():
    roof = "M 22 64 L 64 26 L 106 64"
    house = "M 36 58 L 36 102 L 92 102 L 92 58"
    door = "M 56 102 L 56 78 L 72 78 L 72 102"
    return glyph([(roof, 14), (house, 12), (door, 9)])


def icon_retry():
    r = 34
    cx, cy = 64, 68
    # clockwise from the upper right round to the upper left, the head pointing on up and right
    a0, a1 = math.radians(-50), math.radians(230)
    x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
    x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
    arc = f"M {fmt(x0)} {fmt(y0)} A {r} {r} 0 1 1 {fmt(x1)} {fmt(y1)}"
    tx, ty = -math.sin(a1), math.cos(a1)
    nx, ny = math.cos(a1), math.sin(a1)
    tip = (x1 + tx * 28, y1 + ty * 28)
    left = (x1 + nx * 24, y1 + ny * 24)
    right = (x1 - nx * 24, y1 - ny * 24)
    head = path(poly([tip, left, right]), fill="#FFFFFF", stroke=EDGE, stroke_width=7, stroke_linejoin="round")
    return glyph([(arc, 14)], head)


def icon_share():
    pts = [(90, 30), (36, 64), (90, 98)]
    lines = f"M 90 30 L 36 64 L 90 98"
    dots = ""
    for x, y in pts:
        dots += circle(x, y, 21, fill=EDGE)
        dots += circle(x, y, 14, fill="#FFFFFF")
    return glyph([(lines, 10)], dots)


def spotlight():
    s = 640
    defs = radial("spot", [(0, "#000000", 0), (0.52, "#000000", 0), (0.78, "#000000", DIM_OPACITY * 0.7),
                           (0.99, "#000000", DIM_OPACITY), (1, "#000000", DIM_OPACITY)], cx=0.5, cy=0.5, r=0.5)
    body = rect(0, 0, s, s, 0, fill="url(#spot)")
    # past the circle the gradient pads with its last stop, so the corners carry the full dim
    return svg(s, s, body, defs)


def timer_badge():
    s = 280
    defs = radial("tb", [(0, "#FFB86B"), (0.7, "#FF8A1F"), (1, "#E86A00")], cx=0.4, cy=0.35, r=0.75)
    body = circle(140, 148, 118, fill="#B85400")
    body += circle(140, 140, 118, fill="url(#tb)", stroke=EDGE, stroke_width=9)
    body += circle(140, 140, 94, fill="#FFF4E0", stroke="#FFFFFF", stroke_width=8)
    for i in range(12):
        a = math.radians(i * 30 - 90)
        r0, r1 = (80, 90) if i % 3 else (74, 90)
        body += path(f"M {fmt(140 + r0 * math.cos(a))} {fmt(140 + r0 * math.sin(a))} L {fmt(140 + r1 * math.cos(a))} "
                     f"{fmt(140 + r1 * math.sin(a))}", stroke="#E0B48A", stroke_width=6, stroke_linecap="round")
    # the knob and the two bells on top
    body += rect(124, 6, 32, 26, 8, fill="#FF8A1F", stroke=EDGE, stroke_width=7)
    for side in (-1, 1):
        body += ellipse(140 + side * 92, 44, 26, 18, fill="#FF8A1F", stroke=EDGE, stroke_width=7,
                        transform=f"rotate({side * 35} {140 + side * 92} 44)")
    body += ellipse(96, 66, 22, 10, fill="#FFFFFF", opacity=0.55, transform="rotate(-35 96 66)")
    return svg(s, s, body, defs)


def laurel():
    w, h = 560, 320
    cx, cy, rx, ry = 280, 150, 230, 140
    defs = linear("lf", [(0, "#FFE98A"), (1, "#E8A400")])
    body = ""
    for side in (-1, 1):
        # from the bottom centre up either side: angles in SVG space (y down), 90 = straight below
        angles = [90 + side * (22 + i * 24) for i in range(7)]
        pts = [(cx - side * 0 + rx * math.cos(math.radians(a)) * -1 if False else cx + rx * math.cos(math.radians(a)),
                cy + ry * math.sin(math.radians(a))) for a in angles]
        stem = "M " + " L ".join(f"{fmt(x)} {fmt(y)}" for x, y in [(cx, cy + ry + 6)] + pts)
        body += path(stem, fill="none", stroke=EDGE, stroke_width=9, stroke_linecap="round", stroke_linejoin="round")
        for i, (a, (x, y)) in enumerate(zip(angles, pts)):
            tangent = a + side * 90  # the direction the branch grows in
            size = 1 - i * 0.06
            for k in (-1, 1):
                rot = tangent + 90 + k * 38
                lx = x + 16 * math.cos(math.radians(tangent + 90 * k))
                ly = y + 16 * math.sin(math.radians(tangent + 90 * k))
                body += ellipse(0, 0, 16 * size, 34 * size, fill="url(#lf)", stroke=EDGE, stroke_width=5,
                                transform=f"translate({fmt(lx)} {fmt(ly)}) rotate({fmt(rot)})")
        tx, ty = pts[-1]
        body += ellipse(0, 0, 15, 32, fill="url(#lf)", stroke=EDGE, stroke_width=5,
                        transform=f"translate({fmt(tx)} {fmt(ty - 16)}) rotate({fmt(angles[-1] + side * 90 + 90)})")
    body += star(cx, cy + ry + 4, 26, 12, 5, fill="#FFE14D", stroke=EDGE, stroke_width=5, stroke_linejoin="round")
    return svg(w, h, body, defs)


def build():
    write(ATLAS, "ribbon", ribbon())
    write(ATLAS, "rays", rays())
    write(ATLAS, "confetti", confetti())
    for name, (light, mid, dark) in MEDALS.items():
        write(ATLAS, name, medal(light, mid, dark, "g" + name[-1]))
    write(ATLAS, "rank_badge", rank_badge())
    write(ATLAS, "trophy", trophy())
    write(ATLAS, "icon_home", icon_home())
    write(ATLAS, "icon_retry", icon_retry())
    write(ATLAS, "icon_share", icon_share())
    write(ATLAS, "spotlight", spotlight())
    write(ATLAS, "timer_badge", timer_badge())
    write(ATLAS, "laurel", laurel())


if __name__ == "__main__":
    build()
