"""Country flags for the "WorldFlagsAtlas": 120 x 80 (3:2) with rounded corners, named by
lower-case ISO 3166 code, plus "etc" (a globe) for an unknown country. Emblems are simplified
so they stay recognisable at icon size; colours and layout follow the real flags.
"""

import math

from svgkit import circle, ellipse, fmt, group, path, poly, rect, star_points, svg, write

ATLAS = "WorldFlagsAtlas"
W, H = 120, 80
RADIUS = 8

FLAGS = {}


def flag(code):
    def deco(fn):
        FLAGS[code] = fn
        return fn
    return deco


def star(cx, cy, r, fill="#FFFFFF", n=5, rot=-90, inner=0.382):
    return path(poly(star_points(cx, cy, r, r * inner, n, rot)), fill=fill)


def hstripes(*cols, weights=None):
    weights = weights or [1] * len(cols)
    total, y, out = sum(weights), 0.0, ""
    for c, wgt in zip(cols, weights):
        h = H * wgt / total
        out += rect(0, y, W, h + 0.5, 0, fill=c)
        y += h
    return out


def vstripes(*cols, weights=None):
    weights = weights or [1] * len(cols)
    total, x, out = sum(weights), 0.0, ""
    for c, wgt in zip(cols, weights):
        w = W * wgt / total
        out += rect(x, 0, w + 0.5, H, 0, fill=c)
        x += w
    return out


def nordic(bg, cross, x, w, y, h, inner=None, ix=None, iw=None, iy=None, ih=None):
    out = rect(0, 0, W, H, 0, fill=bg)
    out += rect(x, 0, w, H, 0, fill=cross) + rect(0, y, W, h, 0, fill=cross)
    if inner:
        out += rect(ix, 0, iw, H, 0, fill=inner) + rect(0, iy, W, ih, 0, fill=inner)
    return out


def union_jack(w, h):
    """The Union Flag filling a w x h box at the origin."""
    t = h / 30
    out = rect(0, 0, w, h, 0, fill="#012169")
    out += path(f"M 0 0 L {fmt(w)} {fmt(h)} M {fmt(w)} 0 L 0 {fmt(h)}", stroke="#FFFFFF", stroke_width=6 * t)
    out += path(f"M 0 0 L {fmt(w)} {fmt(h)} M {fmt(w)} 0 L 0 {fmt(h)}", stroke="#C8102E", stroke_width=2 * t)
    out += rect(w / 2 - 5 * t, 0, 10 * t, h, 0, fill="#FFFFFF") + rect(0, h / 2 - 5 * t, w, 10 * t, 0, fill="#FFFFFF")
    out += rect(w / 2 - 3 * t, 0, 6 * t, h, 0, fill="#C8102E") + rect(0, h / 2 - 3 * t, w, 6 * t, 0, fill="#C8102E")
    clip = f'<clipPath id="ujc"><rect x="0" y="0" width="{fmt(w)}" height="{fmt(h)}"/></clipPath>'
    return clip, group(out, clip_path="url(#ujc)")


def crescent(cx, cy, r, bg, dx, r2=None, fill="#FFFFFF"):
    return circle(cx, cy, r, fill=fill) + circle(cx + dx, cy, r2 or r * 0.82, fill=bg)


@flag("kr")
def kr():
    out = rect(0, 0, W, H, 0, fill="#FFFFFF")
    ang = math.degrees(math.atan2(H, W))
    tg = circle(60, 40, 20, fill="#003478")
    tg += path("M 40 40 A 20 20 0 0 1 80 40 A 10 10 0 0 0 60 40 A 10 10 0 0 1 40 40 Z", fill="#C60C30")
    out += group(tg, transform=f"rotate({fmt(ang)} 60 40)")
    # trigrams: geon (solid), gon (broken), gam, ri; drawn perpendicular to their diagonal
    patterns = {(-1, -1): (1, 1, 1), (1, 1): (0, 0, 0), (1, -1): (0, 1, 0), (-1, 1): (1, 0, 1)}
    for (sx, sy), bars in patterns.items():
        cx, cy = 60 + sx * 36, 40 + sy * 24
        rot = ang if sx == sy else -ang
        g = ""
        for k, solid in enumerate(bars):
            y = -7 + k * 5.5
            if solid:
                g += rect(-8, y - 1.7, 16, 3.4, 0, fill="#000000")
            else:
                g += rect(-8, y - 1.7, 7, 3.4, 0, fill="#000000") + rect(1, y - 1.7, 7, 3.4, 0, fill="#000000")
        out += group(g, transform=f"translate({fmt(cx)} {fmt(cy)}) rotate({fmt(rot + 90)})")
    return out


@flag("jp")
def jp():
    return rect(0, 0, W, H, 0, fill="#FFFFFF") + circle(60, 40, 24, fill="#BC002D")


@flag("us")
def us():
    out = ""
    sh = H / 13
    for k in range(13):
        out += rect(0, k * sh, W, sh + 0.3, 0, fill="#B22234" if k % 2 == 0 else "#FFFFFF")
    cw, ch = 48, sh * 7
    out += rect(0, 0, cw, ch, 0, fill="#3C3B6E")
    for row in range(9):
        cols = 6 if row % 2 == 0 else 5
        for c in range(cols):
            x = (c * 2 + (1 if row % 2 else 0)) * cw / 12 + cw / 24 + 0.5
            y = (row + 1) * ch / 10
            out += star(x, y, 2.0)
    return out


@flag("gb")
def gb():
    clip, uj = union_jack(W, H)
    return clip + uj


@flag("fr")
def fr():
    return vstripes("#002395", "#FFFFFF", "#ED2939")


@flag("de")
def de():
    return hstripes("#000000", "#DD0000", "#FFCE00")


@flag("it")
def it():
    return vstripes("#009246", "#FFFFFF", "#CE2B37")


@flag("es")
def es():
    out = hstripes("#AA151B", "#F1BF00", "#AA151B", weights=[1, 2, 1])
    # simplified coat of arms: crowned shield between the pillars
    out += rect(30, 30, 12, 20, 3, fill="#AA151B") + rect(36, 30, 6, 20, 0, fill="#F1BF00")
    out += rect(33, 27, 6, 3, 1, fill="#C8A400")
    out += rect(25, 30, 3, 20, 1, fill="#B8B8B8") + rect(44, 30, 3, 20, 1, fill="#B8B8B8")
    return out


@flag("cn")
def cn():
    out = rect(0, 0, W, H, 0, fill="#EE1C25") + star(20, 20, 12, "#FFFF00")
    for x, y in ((40, 8), (48, 16), (48, 28), (40, 36)):
        rot = math.degrees(math.atan2(20 - y, 20 - x))
        out += star(x, y, 4, "#FFFF00", rot=rot)
    return out


@flag("tw")
def tw():
    out = rect(0, 0, W, H, 0, fill="#FE0000") + rect(0, 0, 60, 40, 0, fill="#000095")
    out += path(poly(star_points(30, 20, 15, 9, 12, -90)), fill="#FFFFFF")
    out += circle(30, 20, 8.5, fill="#000095") + circle(30, 20, 7, fill="#FFFFFF")
    return out


@flag("br")
def br():
    out = rect(0, 0, W, H, 0, fill="#009C3B")
    out += path(poly([(10, 40), (60, 8), (110, 40), (60, 72)]), fill="#FFDF00")
    out += circle(60, 40, 18, fill="#002776")
    out += path("M 43 36 Q 60 30 77 44", fill="none", stroke="#FFFFFF", stroke_width=3)
    for x, y in ((52, 46), (60, 50), (66, 45), (56, 54), (70, 52)):
        out += circle(x, y, 1, fill="#FFFFFF")
    return out


@flag("ca")
def ca():
    out = vstripes("#FF0000", "#FFFFFF", "#FF0000", weights=[1, 2, 1])
    right = [(0, -26), (5, -16), (10, -18), (8, -5), (16, -13), (18, -8), (26, -10), (23, -1), (27, 2), (14, 12),
             (16, 17), (2, 15), (2, 26)]
    pts = right + [(-x, y) for x, y in reversed(right)]
    out += path(poly([(60 + x, 40 + y * 1.0) for x, y in pts]), fill="#FF0000")
    return out


def commonwealth_star(cx, cy, r, fill="#FFFFFF"):
    return path(poly(star_points(cx, cy, r, r * 0.45, 7, -90)), fill=fill)


@flag("au")
def au():
    clip, uj = union_jack(60, 40)
    out = rect(0, 0, W, H, 0, fill="#012169") + uj
    out += commonwealth_star(30, 60, 10)
    for x, y, r in ((90, 64, 5), (74, 38, 5), (90, 14, 5), (104, 32, 5)):
        out += commonwealth_star(x, y, r)
    out += star(96, 44, 3)
    return clip + out


@flag("in")
def india():
    out = hstripes("#FF9933", "#FFFFFF", "#138808")
    out += circle(60, 40, 10, fill="none", stroke="#000080", stroke_width=1.8)
    spokes = ""
    for k in range(24):
        a = math.radians(k * 15)
        spokes += f"M 60 40 L {fmt(60 + 9 * math.cos(a))} {fmt(40 + 9 * math.sin(a))} "
    out += path(spokes, stroke="#000080", stroke_width=0.8) + circle(60, 40, 2, fill="#000080")
    return out


@flag("ru")
def ru():
    return hstripes("#FFFFFF", "#0039A6", "#D52B1E")


@flag("mx")
def mx():
    out = vstripes("#006847", "#FFFFFF", "#CE1126")
    # simplified emblem: eagle on a cactus inside a wreath
    out += path("M 48 48 Q 60 60 72 48", fill="none", stroke="#4C8A3A", stroke_width=3, stroke_linecap="round")
    out += ellipse(60, 38, 7, 9, fill="#8C5A2B") + circle(62, 28, 4, fill="#8C5A2B")
    out += path("M 53 36 Q 46 30 50 24 Q 56 30 56 36 Z", fill="#6E4420")
    out += path("M 67 36 Q 74 30 70 24 Q 64 30 64 36 Z", fill="#6E4420")
    out += rect(56, 46, 8, 4, 2, fill="#4C8A3A")
    return out


@flag("id")
def indonesia():
    return hstripes("#FF0000", "#FFFFFF")


@flag("th")
def th():
    return hstripes("#A51931", "#F4F5F8", "#2D2A4A", "#F4F5F8", "#A51931", weights=[1, 1, 2, 1, 1])


@flag("vn")
def vn():
    return rect(0, 0, W, H, 0, fill="#DA251D") + star(60, 41, 20, "#FFFF00")


@flag("ph")
def ph():
    out = hstripes("#0038A8", "#CE1126")
    out += path(poly([(0, 0), (69, 40), (0, 80)]), fill="#FFFFFF")
    rays = ""
    for k in range(8):
        a = math.radians(k * 45)
        rays += f"M {fmt(23 + 7 * math.cos(a))} {fmt(40 + 7 * math.sin(a))} L {fmt(23 + 12 * math.cos(a))} {fmt(40 + 12 * math.sin(a))} "
    out += path(rays, stroke="#FCD116", stroke_width=2.6, stroke_linecap="round") + circle(23, 40, 6, fill="#FCD116")
    for x, y in ((7, 9), (7, 71), (58, 40)):
        out += star(x, y, 4, "#FCD116")
    return out


@flag("tr")
def tr():
    out = rect(0, 0, W, H, 0, fill="#E30A17")
    out += crescent(44, 40, 20, "#E30A17", 5, 16)
    out += star(70, 40, 10, "#FFFFFF", rot=180)
    return out


@flag("nl")
def nl():
    return hstripes("#AE1C28", "#FFFFFF", "#21468B")


@flag("se")
def se():
    return nordic("#006AA7", "#FECC00", 37.5, 15, 32, 16)


@flag("pl")
def pl():
    return hstripes("#FFFFFF", "#DC143C")


@flag("my")
def my():
    out = ""
    sh = H / 14
    for k in range(14):
        out += rect(0, k * sh, W, sh + 0.3, 0, fill="#CC0001" if k % 2 == 0 else "#FFFFFF")
    out += rect(0, 0, 60, sh * 8, 0, fill="#010066")
    out += crescent(22, 23, 14, "#010066", 4, 11.5, "#FFCC00")
    out += path(poly(star_points(44, 23, 11, 4.5, 14, -90)), fill="#FFCC00")
    return out


@flag("sg")
def sg():
    out = hstripes("#EF3340", "#FFFFFF")
    out += crescent(22, 20, 12, "#EF3340", 5, 11)
    for k in range(5):
        a = math.radians(-90 + k * 72)
        out += star(34 + 7 * math.cos(a), 20 + 7 * math.sin(a), 2.6)
    return out


@flag("hk")
def hk():
    out = rect(0, 0, W, H, 0, fill="#DE2910")
    for k in range(5):
        a = -90 + k * 72
        out += group(ellipse(0, -12, 8, 13, fill="#FFFFFF") + path("M 0 -4 Q 3 -12 0 -20", fill="none", stroke="#DE2910",
                                                                          stroke_width=1.2),
                     transform=f"translate(60 40) rotate({a + 90 + 12})")
    out += circle(60, 40, 3, fill="#DE2910")
    return out


@flag("sa")
def sa():
    out = rect(0, 0, W, H, 0, fill="#006C35")
    # calligraphy suggested by a flowing line, with the sword beneath
    out += path("M 28 30 Q 36 22 42 30 T 56 30 T 70 30 T 84 28 L 92 24", fill="none", stroke="#FFFFFF", stroke_width=3,
                stroke_linecap="round")
    out += path("M 34 38 L 40 30 M 56 38 L 60 28 M 76 38 L 80 26", stroke="#FFFFFF", stroke_width=2.4, stroke_linecap="round")
    out += path("M 30 54 L 90 54", stroke="#FFFFFF", stroke_width=3, stroke_linecap="round")
    out += path("M 84 50 L 84 58", stroke="#FFFFFF", stroke_width=3, stroke_linecap="round")
    return out


@flag("ae")
def ae():
    out = hstripes("#00732F", "#FFFFFF", "#000000")
    return out + rect(0, 0, 30, H, 0, fill="#FF0000")


@flag("ar")
def ar():
    out = hstripes("#74ACDF", "#FFFFFF", "#74ACDF")
    out += path(poly(star_points(60, 40, 11, 6.5, 16, -90)), fill="#F6B40E") + circle(60, 40, 5.5, fill="#F6B40E",
                                                                                     stroke="#85340A", stroke_width=0.8)
    return out


@flag("cl")
def cl():
    out = hstripes("#FFFFFF", "#D52B1E")
    return out + rect(0, 0, 40, 40, 0, fill="#0039A6") + star(20, 20, 9)


@flag("co")
def co():
    return hstripes("#FCD116", "#003893", "#CE1126", weights=[2, 1, 1])


@flag("pe")
def pe():
    return vstripes("#D91023", "#FFFFFF", "#D91023")


@flag("eg")
def eg():
    out = hstripes("#CE1126", "#FFFFFF", "#000000")
    out += path("M 60 30 L 66 34 L 72 32 L 68 44 L 64 48 L 56 48 L 52 44 L 48 32 L 54 34 Z", fill="#C09300")
    out += circle(60, 30, 3, fill="#C09300")
    return out


@flag("za")
def za():
    out = hstripes("#E03C31", "#001489")
    # the white-edged green Y and the gold-edged black triangle at the hoist
    out += path("M 0 0 L 16 0 L 56 28 L 120 28 L 120 52 L 56 52 L 16 80 L 0 80 Z", fill="#FFFFFF")
    out += path("M 0 6 L 8 6 L 50 34 L 120 34 L 120 46 L 50 46 L 8 74 L 0 74 Z", fill="#007749")
    out += path("M 0 14 L 38 40 L 0 66 Z", fill="#FFB81C")
    out += path("M 0 20 L 30 40 L 0 60 Z", fill="#000000")
    return out


@flag("ng")
def ng():
    return vstripes("#008751", "#FFFFFF", "#008751")


@flag("ua")
def ua():
    return hstripes("#0057B7", "#FFD700")


@flag("pt")
def pt():
    out = vstripes("#006600", "#FF0000", weights=[2, 3])
    out += circle(48, 40, 15, fill="none", stroke="#FFE000", stroke_width=3.5)
    out += path("M 41 30 L 55 30 L 55 44 Q 55 52 48 54 Q 41 52 41 44 Z", fill="#FFFFFF", stroke="#FF0000", stroke_width=2.5)
    for x, y in ((48, 37), (44, 42), (52, 42), (48, 47)):
        out += circle(x, y, 1.6, fill="#003399")
    return out


@flag("be")
def be():
    return vstripes("#000000", "#FDDA24", "#EF3340")


@flag("ch")
def ch():
    out = rect(0, 0, W, H, 0, fill="#DA291C")
    return out + rect(53, 20, 14, 40, 0, fill="#FFFFFF") + rect(40, 33, 40, 14, 0, fill="#FFFFFF")


@flag("at")
def at():
    return hstripes("#C8102E", "#FFFFFF", "#C8102E")


@flag("dk")
def dk():
    return nordic("#C8102E", "#FFFFFF", 36, 12, 34, 12)


@flag("no")
def no():
    return nordic("#BA0C2F", "#FFFFFF", 33, 18, 31, 18, "#00205B", 37, 10, 35, 10)


@flag("fi")
def fi():
    return nordic("#FFFFFF", "#002F6C", 33, 20, 29, 22)


@flag("ie")
def ie():
    return vstripes("#169B62", "#FFFFFF", "#FF883E")


@flag("gr")
def gr():
    out = ""
    sh = H / 9
    for k in range(9):
        out += rect(0, k * sh, W, sh + 0.3, 0, fill="#0D5EAF" if k % 2 == 0 else "#FFFFFF")
    cs = sh * 5
    out += rect(0, 0, cs, cs, 0, fill="#0D5EAF")
    out += rect(cs / 2 - sh / 2, 0, sh, cs, 0, fill="#FFFFFF") + rect(0, cs / 2 - sh / 2, cs, sh, 0, fill="#FFFFFF")
    return out


@flag("nz")
def nz():
    clip, uj = union_jack(60, 40)
    out = rect(0, 0, W, H, 0, fill="#012169") + uj
    for x, y, r in ((90, 66, 7), (76, 36, 6), (90, 14, 6), (104, 30, 5.5)):
        out += star(x, y, r + 1.6, "#FFFFFF") + star(x, y, r, "#C8102E")
    return clip + out


@flag("il")
def il():
    out = rect(0, 0, W, H, 0, fill="#FFFFFF")
    out += rect(0, 8, W, 12, 0, fill="#0038B8") + rect(0, 60, W, 12, 0, fill="#0038B8")
    for rot in (-90, 90):
        out += path(poly(star_points(60, 40, 14, 14, 3, rot)[::2]), fill="none", stroke="#0038B8", stroke_width=3,
                    stroke_linejoin="miter")
    return out


@flag("pk")
def pk():
    out = rect(0, 0, W, H, 0, fill="#01411C") + rect(0, 0, 30, H, 0, fill="#FFFFFF")
    out += group(crescent(75, 40, 22, "#01411C", 6, 19), transform="rotate(-40 75 40)")
    out += star(86, 28, 7, rot=-130)
    return out


@flag("hu")
def hu():
    return hstripes("#CE2939", "#FFFFFF", "#477050")


@flag("cz")
def cz():
    return hstripes("#FFFFFF", "#D7141A") + path("M 0 0 L 60 40 L 0 80 Z", fill="#11457E")


@flag("bd")
def bd():
    return rect(0, 0, W, H, 0, fill="#006A4E") + circle(54, 40, 20, fill="#F42A41")


@flag("etc")
def etc():
    """No known country: a friendly globe on a pale field."""
    out = rect(0, 0, W, H, 0, fill="#E4EEF6")
    out += circle(60, 40, 28, fill="#4FA8FF", stroke="#2F6FB8", stroke_width=3)
    lines = "M 32 40 L 88 40 M 60 12 L 60 68 "
    lines += "M 36 27 Q 60 33 84 27 M 36 53 Q 60 47 84 53 "
    lines += "M 60 12 Q 42 40 60 68 M 60 12 Q 78 40 60 68"
    out += path(lines, fill="none", stroke="#FFFFFF", stroke_width=2.4, opacity=0.9)
    return out


def frame_doc(body, extra_defs=""):
    defs = f'<clipPath id="fr"><rect x="0" y="0" width="{W}" height="{H}" rx="{RADIUS}" ry="{RADIUS}"/></clipPath>'
    # a thin dark edge keeps white flags (jp, kr, fi...) from melting into white panels
    edge = rect(1, 1, W - 2, H - 2, RADIUS - 1, fill="none", stroke="#000000", stroke_width=2, opacity=0.18)
    return svg(W, H, group(body, clip_path="url(#fr)") + edge, defs + extra_defs)


def build():
    for code, fn in FLAGS.items():
        body = fn()
        extra = ""
        if body.startswith("<clipPath"):
            cut = body.index("</clipPath>") + len("</clipPath>")
            extra, body = body[:cut], body[cut:]
        write(ATLAS, code, frame_doc(body, extra))


if __name__ == "__main__":
    build()
