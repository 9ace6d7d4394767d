"""Icons: the four items, six coin icons from one coin to a chest, heart, watermelon counter,
settings gear and a few small badges. All 256 x 256, drawn with a dark outline so they read on
any panel colour.
"""

import math

from make_burst import hammer, hammer_defs
from svgkit import circle, darken, ellipse, fmt, group, lighten, linear, path, poly, radial, rect, star, svg, write

ATLAS = "IconAtlas"
S = 256
EDGE = "#5A3422"
GOLD = "#FFCB2E"
GOLD_RIM = "#E89B00"
GOLD_EDGE = "#9A5A00"


def gold_defs():
    return (radial("coin", [(0, "#FFF6B8"), (0.55, GOLD), (1, "#F2A700")], cx=0.35, cy=0.3, r=0.8)
            + linear("coinside", [(0, "#F0A800"), (1, "#C77A00")], 0, 0, 1, 0))


def coin(cx, cy, r, tilt=0.0):
    """A coin seen face on (tilt 0) or turned about its vertical axis (tilt 0..0.7)."""
    sx = 1 - tilt
    g = ""
    if tilt:
        g += ellipse(r * 0.1 * tilt / 0.7 * 1.2, 0, r * sx, r, fill="url(#coinside)", stroke=GOLD_EDGE, stroke_width=r * 0.09)
    g += ellipse(0, 0, r * sx, r, fill="url(#coin)", stroke=GOLD_EDGE, stroke_width=r * 0.09)
    g += ellipse(0, 0, r * 0.74 * sx, r * 0.74, fill="none", stroke=GOLD_RIM, stroke_width=r * 0.08)
    # embossed star with a little shadow
    g += group(star(r * 0.03, r * 0.05, r * 0.42, r * 0.2, 5, fill=GOLD_RIM), transform=f"scale({fmt(sx)} 1)")
    g += group(star(0, 0, r * 0.42, r * 0.2, 5, fill="#FFF1A0"), transform=f"scale({fmt(sx)} 1)")
    g += ellipse(-r * 0.42 * sx, -r * 0.48, r * 0.16 * sx, r * 0.09, fill="#FFFFFF", opacity=0.75,
                 transform=f"rotate(-35 {fmt(-r * 0.42 * sx)} {fmt(-r * 0.48)})")
    return group(g, transform=f"translate({fmt(cx)} {fmt(cy)})")


def flat_coin(cx, cy, rx, ry, thick):
    """A coin lying flat, as in a stack: side band below, face ellipse on top."""
    g = path(f"M {fmt(cx - rx)} {fmt(cy)} L {fmt(cx - rx)} {fmt(cy + thick)} A {fmt(rx)} {fmt(ry)} 0 0 0 "
             f"{fmt(cx + rx)} {fmt(cy + thick)} L {fmt(cx + rx)} {fmt(cy)} Z", fill="url(#coinside)", stroke=GOLD_EDGE,
             stroke_width=5, stroke_linejoin="round")
    g += ellipse(cx, cy, rx, ry, fill="url(#coin)", stroke=GOLD_EDGE, stroke_width=5)
    g += ellipse(cx, cy, rx * 0.68, ry * 0.62, fill="none", stroke=GOLD_RIM, stroke_width=4)
    return g


def stack(cx, base_y, n, rx=46, ry=16, thick=14):
    out = ""
    for k in range(n):
        out += flat_coin(cx, base_y - k * thick, rx, ry, thick)
    return out


def sparkle(x, y, r, fill="#FFFFFF"):
    return path(f"M {fmt(x)} {fmt(y - r)} Q {fmt(x + r * 0.2)} {fmt(y - r * 0.2)} {fmt(x + r)} {fmt(y)} "
                f"Q {fmt(x + r * 0.2)} {fmt(y + r * 0.2)} {fmt(x)} {fmt(y + r)} Q {fmt(x - r * 0.2)} {fmt(y + r * 0.2)} "
                f"{fmt(x - r)} {fmt(y)} Q {fmt(x - r * 0.2)} {fmt(y - r * 0.2)} {fmt(x)} {fmt(y - r)} Z", fill=fill)


def coins():
    d = gold_defs()
    docs = {}
    docs["coin_01"] = svg(S, S, coin(128, 128, 104), d)
    docs["coin_02"] = svg(S, S, coin(84, 104, 66, 0.25) + coin(176, 112, 62, 0.15) + coin(124, 168, 72), d)
    docs["coin_03"] = svg(S, S, stack(98, 198, 8, 60, 21, 16) + coin(184, 168, 58, 0.3) + sparkle(196, 52, 16), d)
    pile = stack(70, 214, 5, 48, 17, 14) + stack(186, 214, 6, 48, 17, 14) + stack(128, 226, 8, 52, 18, 15)
    pile += coin(70, 150, 40, 0.35) + coin(196, 140, 38, 0.3) + sparkle(48, 70, 14) + sparkle(214, 58, 18)
    docs["coin_04"] = svg(S, S, pile, d)
    # a sack tied at the neck, coins spilling at its foot
    sack_d = ("M 92 78 C 60 100 30 150 34 196 C 38 232 76 246 128 246 C 180 246 218 232 222 196 "
              "C 226 150 196 100 164 78 Z")
    sack = linear("sack", [(0, "#E9B884"), (1, "#B97A44")], 0, 0, 1, 1)
    bag = path(sack_d, fill="url(#sack)", stroke=EDGE, stroke_width=8, stroke_linejoin="round")
    bag += path("M 84 40 Q 104 60 96 80 L 160 80 Q 152 60 172 40 Q 150 52 128 42 Q 106 52 84 40 Z", fill="#D9A56E",
                stroke=EDGE, stroke_width=7, stroke_linejoin="round")
    bag += rect(86, 72, 84, 20, 10, fill="#E2483E", stroke=EDGE, stroke_width=6)
    bag += ellipse(90, 130, 14, 26, fill="#FFFFFF", opacity=0.25, transform="rotate(20 90 130)")
    bag += coin(128, 170, 44)
    bag += flat_coin(44, 232, 28, 10, 8) + flat_coin(214, 236, 30, 10, 8) + coin(200, 206, 24, 0.3)
    docs["coin_05"] = svg(S, S, bag, d + sack)
    # an open chest overflowing with coins
    ch = linear("chest", [(0, "#C77A3E"), (1, "#8F5024")])
    chest = path("M 34 86 Q 128 30 222 86 L 214 118 L 42 118 Z", fill="url(#chest)", stroke=EDGE, stroke_width=8,
                 stroke_linejoin="round")
    chest += path("M 50 92 Q 128 52 206 92", fill="none", stroke="#FFCB2E", stroke_width=10, opacity=0.9)
    heap = ""
    for x, y, r in ((70, 124, 30), (112, 110, 34), (156, 112, 32), (194, 126, 28), (92, 138, 30), (140, 136, 32),
                    (178, 142, 26)):
        heap += coin(x, y, r, 0.3 if x % 2 else 0)
    chest += heap
    chest += rect(30, 136, 196, 100, 16, fill="url(#chest)", stroke=EDGE, stroke_width=8)
    for x in (30, 200):
        chest += rect(x, 136, 26, 100, 8, fill="#FFCB2E", stroke=EDGE, stroke_width=6)
    chest += rect(30, 150, 196, 16, 0, fill="#FFCB2E", stroke=EDGE, stroke_width=6)
    chest += rect(108, 150, 40, 50, 10, fill="#FFE27A", stroke=EDGE, stroke_width=6)
    chest += circle(128, 172, 7, fill=EDGE)
    chest += sparkle(40, 48, 16) + sparkle(222, 36, 20) + sparkle(128, 20, 12)
    docs["coin_06"] = svg(S, S, chest, d + ch)
    return docs


def heart_d(cx, cy, w):
    k = w / 200
    pts = [(0, 70), (-100, -10), (-96, -62), (-50, -90), (0, -50), (50, -90), (96, -62), (100, -10)]
    return (f"M {fmt(cx)} {fmt(cy + 80 * k)} C {fmt(cx - 40 * k)} {fmt(cy + 50 * k)} {fmt(cx - 104 * k)} {fmt(cy + 10 * k)} "
            f"{fmt(cx - 104 * k)} {fmt(cy - 38 * k)} C {fmt(cx - 104 * k)} {fmt(cy - 78 * k)} {fmt(cx - 74 * k)} "
            f"{fmt(cy - 100 * k)} {fmt(cx - 50 * k)} {fmt(cy - 100 * k)} C {fmt(cx - 24 * k)} {fmt(cy - 100 * k)} "
            f"{fmt(cx - 6 * k)} {fmt(cy - 84 * k)} {fmt(cx)} {fmt(cy - 64 * k)} C {fmt(cx + 6 * k)} {fmt(cy - 84 * k)} "
            f"{fmt(cx + 24 * k)} {fmt(cy - 100 * k)} {fmt(cx + 50 * k)} {fmt(cy - 100 * k)} C {fmt(cx + 74 * k)} "
            f"{fmt(cy - 100 * k)} {fmt(cx + 104 * k)} {fmt(cy - 78 * k)} {fmt(cx + 104 * k)} {fmt(cy - 38 * k)} "
            f"C {fmt(cx + 104 * k)} {fmt(cy + 10 * k)} {fmt(cx + 40 * k)} {fmt(cy + 50 * k)} {fmt(cx)} {fmt(cy + 80 * k)} Z")


def heart():
    d = radial("heart", [(0, "#FF9AAE"), (0.6, "#FF4D6D"), (1, "#D91A45")], cx=0.35, cy=0.3, r=0.8)
    body = path(heart_d(128, 140, 224), fill="url(#heart)", stroke="#8E1030", stroke_width=10, stroke_linejoin="round")
    body += ellipse(80, 92, 24, 14, fill="#FFFFFF", opacity=0.6, transform="rotate(-35 80 92)")
    body += circle(58, 124, 7, fill="#FFFFFF", opacity=0.55)
    return svg(S, S, body, d)


def watermelon_slice(cx=128, cy=150, r=116, stroke=10):
    """A slice seen from the side: a half disc, rind at the bottom."""
    out = path(f"M {fmt(cx - r)} {fmt(cy - 30)} A {fmt(r)} {fmt(r)} 0 0 0 {fmt(cx + r)} {fmt(cy - 30)} Z", fill="#2E9E47",
               stroke="#125A26", stroke_width=stroke, stroke_linejoin="round")
    r2 = r * 0.86
    out += path(f"M {fmt(cx - r2)} {fmt(cy - 30)} A {fmt(r2)} {fmt(r2)} 0 0 0 {fmt(cx + r2)} {fmt(cy - 30)} Z", fill="#EFFAD8")
    r3 = r * 0.76
    out += path(f"M {fmt(cx - r3)} {fmt(cy - 30)} A {fmt(r3)} {fmt(r3)} 0 0 0 {fmt(cx + r3)} {fmt(cy - 30)} Z", fill="#FF5468")
    out += path(f"M {fmt(cx - r)} {fmt(cy - 30)} L {fmt(cx + r)} {fmt(cy - 30)}", stroke="#125A26", stroke_width=stroke,
                stroke_linecap="round")
    for dx, dy, a in ((-40, 6, -20), (0, 22, 0), (40, 6, 20), (-18, 44, -10), (20, 44, 10)):
        k = r / 116
        x, y = cx + dx * k, cy - 30 + dy * k + 4
        out += ellipse(x, y, 5 * k, 8 * k, fill="#3A2430", transform=f"rotate({a} {fmt(x)} {fmt(y)})")
    out += path(f"M {fmt(cx - r3 + 12)} {fmt(cy - 20)} Q {fmt(cx - r3 + 20)} {fmt(cy + 20)} {fmt(cx - 30)} {fmt(cy + 34)}",
                fill="none", stroke="#FFFFFF", stroke_width=7, stroke_linecap="round", opacity=0.45)
    return out


def watermelon_icon():
    return svg(S, S, watermelon_slice())


def gear():
    teeth = []
    n = 8
    for i in range(n * 2):
        a0 = math.radians(i * 180 / n - 9)
        a1 = math.radians(i * 180 / n + 9)
        r = 112 if i % 2 == 0 else 88
        teeth += [(128 + r * math.cos(a0), 128 + r * math.sin(a0)), (128 + r * math.cos(a1), 128 + r * math.sin(a1))]
    d = linear("gear", [(0, "#A9B8D0"), (1, "#6E7F9E")])
    body = path(poly(teeth), fill="url(#gear)", stroke="#3C465E", stroke_width=10, stroke_linejoin="round")
    body += circle(128, 128, 40, fill="#FFFFFF", stroke="#3C465E", stroke_width=10)
    return svg(S, S, body, d)


# ---- items -----------------------------------------------------------------------------------


def arrow_arc(cx, cy, r, a0, a1, colour, width=20):
    """A thick circular arrow from angle a0 to a1 (degrees, clockwise), head at a1."""
    p0 = (cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0)))
    p1 = (cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1)))
    large = 1 if (a1 - a0) % 360 > 180 else 0
    arc = f"M {fmt(p0[0])} {fmt(p0[1])} A {r} {r} 0 {large} 1 {fmt(p1[0])} {fmt(p1[1])}"
    out = path(arc, fill="none", stroke=EDGE, stroke_width=width + 12, stroke_linecap="round")
    # head: a triangle pointing along the tangent at a1
    t = math.radians(a1)
    tx, ty = -math.sin(t), math.cos(t)
    nx, ny = math.cos(t), math.sin(t)
    tip = (p1[0] + tx * 30, p1[1] + ty * 30)
    b1 = (p1[0] + nx * 26 - tx * 4, p1[1] + ny * 26 - ty * 4)
    b2 = (p1[0] - nx * 26 - tx * 4, p1[1] - ny * 26 - ty * 4)
    head = poly([tip, b1, b2])
    out += path(head, fill=EDGE, stroke=EDGE, stroke_width=12, stroke_linejoin="round")
    out += path(arc, fill="none", stroke=colour, stroke_width=width, stroke_linecap="round")
    out += path(head, fill=colour, stroke=colour, stroke_width=2, stroke_linejoin="round")
    return out


def mini_fruit(cx, cy, r, colour, leaf=True):
    out = circle(cx, cy, r, fill=colour, stroke=EDGE, stroke_width=max(4, r * 0.14))
    out += ellipse(cx - r * 0.35, cy - r * 0.4, r * 0.28, r * 0.16, fill="#FFFFFF", opacity=0.6,
                   transform=f"rotate(-35 {fmt(cx - r * 0.35)} {fmt(cy - r * 0.4)})")
    if leaf:
        out += path(f"M {fmt(cx)} {fmt(cy - r)} Q {fmt(cx + r * 0.6)} {fmt(cy - r * 1.5)} {fmt(cx + r * 0.9)} {fmt(cy - r * 1.1)} "
                    f"Q {fmt(cx + r * 0.5)} {fmt(cy - r * 0.8)} {fmt(cx)} {fmt(cy - r)} Z", fill="#5CC255", stroke=EDGE,
                    stroke_width=max(3, r * 0.1), stroke_linejoin="round")
    return out


def item_rotate():
    box = ""
    box += mini_fruit(100, 150, 26, "#FF9A2A", False) + mini_fruit(150, 156, 22, "#8E54D8", False)
    box += mini_fruit(124, 112, 20, "#E0314B", False)
    box += path("M 64 80 L 70 188 Q 72 200 84 200 L 172 200 Q 184 200 186 188 L 192 80", fill="none", stroke=EDGE,
                stroke_width=26, stroke_linecap="round", stroke_linejoin="round")
    box += path("M 64 80 L 70 188 Q 72 200 84 200 L 172 200 Q 184 200 186 188 L 192 80", fill="none", stroke="#E8AC70",
                stroke_width=13, stroke_linecap="round", stroke_linejoin="round")
    body = group(box, transform="translate(128 140) rotate(-14) scale(0.8) translate(-128 -140)")
    body += arrow_arc(128, 134, 96, 196, 258, "#4FA8FF", 17)
    body += arrow_arc(128, 134, 96, 16, 78, "#4FA8FF", 17)
    return svg(S, S, body)


def item_burst():
    body = star(150, 176, 70, 38, 10, fill="#FFE14D", stroke="#FF9F1C", stroke_width=6, stroke_linejoin="round")
    # the hammer of the burst effect, shrunk into the icon
    body += group(hammer(-50, (0, 0), prefix="i"), transform="translate(214 198) scale(0.56)")
    return svg(S, S, body, hammer_defs("i"))


def item_change():
    body = mini_fruit(88, 96, 44, "#E0314B") + mini_fruit(170, 166, 48, "#FF9A2A")
    body += arrow_arc(128, 130, 92, -62, -8, "#5CC255", 17)
    body += arrow_arc(128, 130, 92, 118, 172, "#5CC255", 17)
    return svg(S, S, body)


def item_nickname():
    tag = rect(24, 70, 180, 120, 26, fill="#FFF7EA", stroke=EDGE, stroke_width=10)
    tag += rect(24, 70, 180, 36, 0, fill="#4FA8FF")
    tag += path("M 24 106 L 24 96 Q 24 70 50 70 L 178 70 Q 204 70 204 96 L 204 106 Z", fill="#4FA8FF")
    tag += rect(24, 70, 180, 120, 26, fill="none", stroke=EDGE, stroke_width=10)
    for y, w in ((134, 110), (162, 76)):
        tag += rect(50, y - 6, w, 12, 6, fill="#C9B8A8")
    pencil = rect(-16, -96, 32, 150, 6, fill="#FFCB2E", stroke=EDGE, stroke_width=8)
    pencil += rect(-16, -110, 32, 26, 8, fill="#FF7A8C", stroke=EDGE, stroke_width=8)
    pencil += path("M -16 54 L 0 92 L 16 54 Z", fill="#F2D2A8", stroke=EDGE, stroke_width=8, stroke_linejoin="round")
    pencil += path("M -6 77 L 0 92 L 6 77 Z", fill=EDGE)
    body = group(tag, transform="translate(-8 0)") + group(pencil, transform="translate(186 140) rotate(38) scale(0.82)")
    return svg(S, S, body)


def plus_badge():
    body = circle(64, 64, 56, fill="#5CC255", stroke="#2E7A2A", stroke_width=10)
    body += rect(36, 54, 56, 20, 10, fill="#FFFFFF") + rect(54, 36, 20, 56, 10, fill="#FFFFFF")
    return svg(128, 128, body)


def build():
    write(ATLAS, "item_rotate", item_rotate())
    write(ATLAS, "item_burst", item_burst())
    write(ATLAS, "item_change", item_change())
    write(ATLAS, "item_nicknamechange", item_nickname())
    for name, doc in coins().items():
        write(ATLAS, name, doc)
    write(ATLAS, "heart", heart())
    write(ATLAS, "watermelon", watermelon_icon())
    write(ATLAS, "setting", gear())
    write(ATLAS, "plus", plus_badge())


if __name__ == "__main__":
    build()
