"""Interface basics: nine-slice panels and buttons, close button, lobby tab icons and the
white (tintable) tab bar pieces, the gauge, option icons, and the "Vexa Dorrin Dorrin" logo.

Nine-slice pieces keep every curve and shadow inside their fixed border; the middle row and
column are flat colour so they stretch cleanly. Insets are listed in NINE_SLICE and in the
art README.
"""

import math

from make_icons import EDGE, heart_d, watermelon_slice
from svgkit import circle, darken, ellipse, fmt, group, lighten, linear, path, poly, radial, rect, star, svg, write

ATLAS = "UICommon"

# name: (left, top, right, bottom) border in viewBox units, which are reference pixels at 1080 wide
NINE_SLICE = {
    "panel": (40, 40, 40, 48),
    "panel_inner": (28, 28, 28, 28),
    "button_*": (40, 44, 40, 52),
    "tab_bar": (44, 44, 44, 0),
    "tab_selected": (36, 36, 36, 36),
    "gauge_frame": (32, 0, 32, 0),
    "gauge_fill": (24, 0, 24, 0),
}

BUTTONS = {
    "green": ("#5CCB5F", "#3A9A3E"),
    "blue": ("#4FA8FF", "#2F78C8"),
    "grey": ("#B9BFC9", "#8A909B"),
    "yellow": ("#FFCB2E", "#D99400"),
}


def panel():
    body = rect(0, 8, 128, 120, 36, fill="#E6CFAE")
    body += rect(0, 0, 128, 120, 36, fill="#FFFDF8")
    return svg(128, 128, body)


def panel_inner():
    body = rect(0, 0, 96, 96, 24, fill="#FFF1DC")
    body += rect(1.5, 1.5, 93, 93, 22.5, fill="none", stroke="#EBD2AE", stroke_width=3)
    return svg(96, 96, body)


def button(face, lip, pressed):
    """160 x 112: face 100 high on a 12-high lip; pressed sinks the face 8 and darkens it."""
    dy = 8 if pressed else 0
    col = darken(face, 0.08) if pressed else face
    body = rect(0, 12, 160, 100, 36, fill=lip)
    body += rect(0, dy, 160, 100, 36, fill=col)
    body += rect(18, dy + 8, 124, 26, 13, fill="#FFFFFF", opacity=0.28)
    return svg(160, 112, body)


def close_button():
    body = circle(64, 70, 56, fill="#C8323F")
    body += circle(64, 62, 56, fill="#FF5A64")
    body += ellipse(44, 32, 18, 9, fill="#FFFFFF", opacity=0.35, transform="rotate(-30 44 32)")
    x = "M 42 40 L 86 84 M 86 40 L 42 84"
    body += path(x, stroke="#A8222E", stroke_width=20, stroke_linecap="round", transform="translate(0 3)")
    body += path(x, stroke="#FFFFFF", stroke_width=16, stroke_linecap="round")
    return svg(128, 128, body)


def close_icon():
    """Just the cross, for places that already sit on a button."""
    x = "M 30 30 L 98 98 M 98 30 L 30 98"
    body = path(x, stroke=EDGE, stroke_width=30, stroke_linecap="round")
    body += path(x, stroke="#FFFFFF", stroke_width=18, stroke_linecap="round")
    return svg(128, 128, body)


# ---- lobby tabs ------------------------------------------------------------------------------


def tab_shop():
    body = rect(22, 56, 84, 56, 8, fill="#FFF1DC", stroke=EDGE, stroke_width=7)
    body += rect(52, 74, 24, 38, 4, fill="#4FA8FF", stroke=EDGE, stroke_width=6)
    # striped awning with a scalloped edge
    body += path("M 14 56 L 24 18 L 104 18 L 114 56 Z", fill="#FFFFFF", stroke=EDGE, stroke_width=7, stroke_linejoin="round")
    for k in range(0, 6, 2):
        x0, x1 = 14 + k * 100 / 6, 14 + (k + 1) * 100 / 6
        t0, t1 = 24 + k * 80 / 6, 24 + (k + 1) * 80 / 6
        body += path(poly([(t0, 18), (t1, 18), (x1, 56), (x0, 56)]), fill="#FF5C7A")
    body += path("M 14 56 L 24 18 L 104 18 L 114 56 Z", fill="none", stroke=EDGE, stroke_width=7, stroke_linejoin="round")
    scallop = "M 14 56 "
    for k in range(6):
        x1 = 14 + (k + 1) * 100 / 6
        scallop += f"A {fmt(100 / 12)} 10 0 0 0 {fmt(x1)} 56 "
    body += path(scallop, fill="#FF5C7A", stroke=EDGE, stroke_width=6, stroke_linejoin="round")
    return svg(128, 128, body)


def tab_skin():
    pal = ("M 64 14 C 100 14 120 38 118 62 C 116 84 98 82 90 86 C 82 90 88 104 78 110 C 68 116 60 114 50 112 "
           "C 24 106 10 86 10 62 C 10 34 34 14 64 14 Z")
    body = path(pal, fill="#F6D7A8", stroke=EDGE, stroke_width=7, stroke_linejoin="round")
    body += circle(40, 84, 9, fill="#FFFFFF", stroke=EDGE, stroke_width=5)
    for x, y, c in ((38, 48, "#FF5C7A"), (62, 34, "#FFCB2E"), (88, 44, "#5CCB5F"), (96, 66, "#4FA8FF")):
        body += circle(x, y, 11, fill=c, stroke=EDGE, stroke_width=5)
    return svg(128, 128, body)


def tab_home():
    body = path("M 26 60 L 26 108 Q 26 114 32 114 L 96 114 Q 102 114 102 108 L 102 60 Z", fill="#FFF1DC", stroke=EDGE,
                stroke_width=7, stroke_linejoin="round")
    body += path("M 12 64 L 64 18 L 116 64", fill="none", stroke=EDGE, stroke_width=22, stroke_linecap="round",
                 stroke_linejoin="round")
    body += path("M 12 64 L 64 18 L 116 64", fill="none", stroke="#FF7A4A", stroke_width=10, stroke_linecap="round",
                 stroke_linejoin="round")
    body += path("M 52 114 L 52 86 Q 52 76 64 76 Q 76 76 76 86 L 76 114 Z", fill="#5CCB5F", stroke=EDGE, stroke_width=6,
                 stroke_linejoin="round")
    return svg(128, 128, body)


def tab_rank():
    d = linear("cup", [(0, "#FFE27A"), (1, "#F2A700")], 0, 0, 1, 1)
    body = path("M 30 24 Q 10 24 12 44 Q 14 62 40 64", fill="none", stroke=EDGE, stroke_width=14, stroke_linecap="round")
    body += path("M 98 24 Q 118 24 116 44 Q 114 62 88 64", fill="none", stroke=EDGE, stroke_width=14, stroke_linecap="round")
    body += path("M 30 24 Q 10 24 12 44 Q 14 62 40 64", fill="none", stroke="#FFCB2E", stroke_width=6, stroke_linecap="round")
    body += path("M 98 24 Q 118 24 116 44 Q 114 62 88 64", fill="none", stroke="#FFCB2E", stroke_width=6, stroke_linecap="round")
    body += path("M 28 16 L 100 16 L 98 46 Q 94 78 64 82 Q 34 78 30 46 Z", fill="url(#cup)", stroke=EDGE, stroke_width=7,
                 stroke_linejoin="round")
    body += rect(56, 80, 16, 16, 0, fill="#F2A700", stroke=EDGE, stroke_width=6)
    body += rect(34, 94, 60, 20, 6, fill="#C98B4E", stroke=EDGE, stroke_width=7)
    body += star(64, 44, 16, 7, fill="#FFFFFF", opacity=0.9)
    return svg(128, 128, body, d)


def tab_bar():
    body = path("M 0 128 L 0 44 Q 0 0 44 0 L 84 0 Q 128 0 128 44 L 128 128 Z", fill="#FFFFFF")
    return svg(128, 128, body)


def tab_selected():
    return svg(96, 96, rect(0, 0, 96, 96, 32, fill="#FFFFFF"))


# ---- gauge -----------------------------------------------------------------------------------


def gauge_frame():
    body = rect(0, 0, 256, 64, 32, fill="#6B4530")
    body += rect(8, 8, 240, 48, 24, fill="#3A2418")
    body += rect(14, 40, 228, 10, 5, fill="#000000", opacity=0.25)
    return svg(256, 64, body)


def gauge_fill():
    """Light grey so the gauge colours (tints) show through, with a brighter top band."""
    d = linear("gf", [(0, "#F2F2F2"), (1, "#B8B8B8")])
    body = rect(0, 0, 256, 48, 24, fill="url(#gf)")
    body += rect(14, 7, 228, 12, 6, fill="#FFFFFF", opacity=0.85)
    return svg(256, 48, body, d)


# ---- option icons ----------------------------------------------------------------------------


def icon_music():
    body = path("M 46 92 L 46 30 L 104 18 L 104 80", fill="none", stroke=EDGE, stroke_width=12, stroke_linejoin="round")
    body += path("M 46 30 L 104 18 L 104 36 L 46 48 Z", fill=EDGE)
    for x, y in ((34, 94), (92, 82)):
        body += ellipse(x, y, 16, 12, fill="#FF5C7A", stroke=EDGE, stroke_width=7, transform=f"rotate(-20 {x} {y})")
    return svg(128, 128, body)


def icon_sound():
    body = path("M 18 48 L 40 48 L 68 22 L 68 106 L 40 80 L 18 80 Z", fill="#4FA8FF", stroke=EDGE, stroke_width=7,
                stroke_linejoin="round")
    for r in (20, 38):
        a = math.radians(45)
        body += path(f"M {fmt(72 + r * math.cos(-a))} {fmt(64 + r * math.sin(-a))} A {r} {r} 0 0 1 "
                     f"{fmt(72 + r * math.cos(a))} {fmt(64 + r * math.sin(a))}", fill="none", stroke=EDGE, stroke_width=9,
                     stroke_linecap="round")
    return svg(128, 128, body)


def icon_vibration():
    body = rect(40, 14, 48, 100, 12, fill="#FFF1DC", stroke=EDGE, stroke_width=7)
    body += rect(50, 28, 28, 62, 4, fill="#9ED8F5")
    body += circle(64, 101, 5, fill=EDGE)
    for sx in (-1, 1):
        x = 64 + sx * 42
        body += path(f"M {x} 40 L {x + sx * 8} 52 L {x} 64 L {x + sx * 8} 76 L {x} 88", fill="none", stroke=EDGE,
                     stroke_width=7, stroke_linecap="round", stroke_linejoin="round")
    return svg(128, 128, body)


def icon_ad():
    """Rewarded-advert badge: a play button on a little screen."""
    body = rect(10, 22, 108, 80, 18, fill="#FF9A2A", stroke=EDGE, stroke_width=7)
    body += path("M 52 44 L 84 62 L 52 80 Z", fill="#FFFFFF", stroke="#FFFFFF", stroke_width=6, stroke_linejoin="round")
    return svg(128, 128, body)


def icon_off():
    """Red slash laid over an option icon when the option is off."""
    body = path("M 22 22 L 106 106", stroke="#FFFFFF", stroke_width=22, stroke_linecap="round")
    body += path("M 22 22 L 106 106", stroke="#E8323F", stroke_width=12, stroke_linecap="round")
    return svg(128, 128, body)


def icon_check():
    body = path("M 22 66 L 52 96 L 108 32", fill="none", stroke=EDGE, stroke_width=28, stroke_linecap="round",
                stroke_linejoin="round")
    body += path("M 22 66 L 52 96 L 108 32", fill="none", stroke="#5CCB5F", stroke_width=16, stroke_linecap="round",
                 stroke_linejoin="round")
    return svg(128, 128, body)


def icon_star(filled):
    """A rating star: the empty one is a pale outline, the filled one gold over it."""
    if filled:
        body = star(64, 68, 56, 24, fill="#FFCB2E", stroke=EDGE, stroke_width=8, stroke_linejoin="round")
        body += star(58, 58, 22, 9, fill="#FFF3B0", opacity=0.8)
    else:
        body = star(64, 68, 56, 24, fill="#E9DCCB", stroke="#B59D84", stroke_width=8, stroke_linejoin="round")
    return svg(128, 128, body)


def slider_knob():
    body = circle(32, 34, 26, fill="#000000", opacity=0.2)
    body += circle(32, 30, 26, fill="#FFFFFF", stroke=EDGE, stroke_width=6)
    body += circle(32, 30, 10, fill="#FFCB2E")
    return svg(64, 64, body)


def icon_lock():
    body = path("M 40 60 L 40 42 Q 40 18 64 18 Q 88 18 88 42 L 88 60", fill="none", stroke=EDGE, stroke_width=14)
    body += path("M 40 60 L 40 42 Q 40 18 64 18 Q 88 18 88 42 L 88 60", fill="none", stroke="#B9BFC9", stroke_width=6)
    body += rect(26, 56, 76, 58, 14, fill="#FFCB2E", stroke=EDGE, stroke_width=7)
    body += circle(64, 80, 8, fill=EDGE) + rect(60, 82, 8, 18, 4, fill=EDGE)
    return svg(128, 128, body)


# ---- logo ------------------------------------------------------------------------------------

# centre lines of rounded bubble letters: baseline y = 0, x-height 80, cap height 120
GLYPHS = {
    "V": (60, "M 0 -120 L 30 0 L 60 -120"),
    "e": (80, "M 4 -42 L 76 -42 A 37 38 0 1 0 66 -10"),
    "x": (60, "M 0 -80 L 60 0 M 60 -80 L 0 0"),
    "a": (70, "M 68 -40 A 33 36 0 1 0 68 -39.9 M 68 -80 L 68 0"),
    "D": (84, "M 0 -120 L 0 0 L 26 0 C 104 0 104 -120 26 -120 Z"),
    "o": (72, "M 69 -40 A 33 36 0 1 0 69 -39.9 Z"),
    "r": (52, "M 0 -80 L 0 0 M 0 -44 C 6 -74 30 -84 52 -76"),
    "i": (0, "M 0 -80 L 0 0 M 0 -122 L 0 -118"),
    "n": (62, "M 0 -80 L 0 0 M 0 -48 C 0 -84 62 -92 62 -44 L 62 0"),
}
STROKE = 30
GAP = 44  # advance beyond a glyph's width (the stroke itself takes 30 of it)


def word(text, x, y, scale, colour, ids):
    out_dark, out_white, out_fill, out_shine = "", "", "", ""
    pen = 0.0
    for ch in text:
        if ch == " ":
            pen += 50
            continue
        w, d = GLYPHS[ch]
        t = f"translate({fmt(x + (pen + STROKE / 2) * scale)} {fmt(y)}) scale({fmt(scale)})"
        common = dict(fill="none", stroke_linecap="round", stroke_linejoin="round", transform=t)
        out_dark += path(d, stroke=EDGE, stroke_width=STROKE + 26, **common)
        out_white += path(d, stroke="#FFFFFF", stroke_width=STROKE + 12, **common)
        out_fill += path(d, stroke=f"url(#{ids})", stroke_width=STROKE, **common)
        pen += w + GAP
    return out_dark, out_white, out_fill, pen * scale


def word_width(text, scale):
    pen = 0.0
    for ch in text:
        pen += 50 if ch == " " else GLYPHS[ch][0] + GAP
    return (pen - GAP + STROKE) * scale


def logo():
    Wd, Hd = 1024, 560
    defs = linear("lv", [(0, "#FF8FA3"), (1, "#E8294F")], 0, -130, 0, 0, user=True)
    defs += linear("ld", [(0, "#9BE87A"), (1, "#2FA84A")], 0, -130, 0, 0, user=True)
    defs += linear("lo", [(0, "#FFD27A"), (1, "#FF8A1F")], 0, -130, 0, 0, user=True)
    layers = [[], [], []]
    s1, s2 = 1.55, 0.78
    top = word_width("Vexa", s1)
    bottom_a = word_width("Dorrin", s2)
    gap_words = 50 * s2
    bottom = bottom_a * 2 + gap_words
    x1 = (Wd - top) / 2
    x2 = (Wd - bottom) / 2
    for text, x, y, sc, gid in (("Vexa", x1, 248, s1, "lv"), ("Dorrin", x2, 470, s2, "ld"),
                                ("Dorrin", x2 + bottom_a + gap_words, 470, s2, "lo")):
        dark, white, fill, _ = word(text, x, y, sc, None, gid)
        layers[0].append(dark)
        layers[1].append(white)
        layers[2].append(fill)
    body = "".join(layers[0]) + "".join(layers[1]) + "".join(layers[2])
    body += group(watermelon_slice(0, 0, 70, 8), transform="translate(896 150) rotate(18)")
    cherry = circle(0, 0, 34, fill="#E0314B", stroke=EDGE, stroke_width=8)
    cherry += ellipse(-12, -12, 10, 6, fill="#FFFFFF", opacity=0.7, transform="rotate(-35 -12 -12)")
    cherry += path("M 0 -32 Q 6 -60 28 -70", fill="none", stroke=EDGE, stroke_width=14, stroke_linecap="round")
    cherry += path("M 0 -32 Q 6 -60 28 -70", fill="none", stroke="#5E8A2A", stroke_width=6, stroke_linecap="round")
    body += group(cherry, transform="translate(118 200) rotate(-12)")
    for x, y, r in ((60, 300, 16), (858, 318, 14), (976, 44, 14)):
        body += path(f"M {x} {y - r} Q {x + r * 0.2} {y - r * 0.2} {x + r} {y} Q {x + r * 0.2} {y + r * 0.2} {x} {y + r} "
                     f"Q {x - r * 0.2} {y + r * 0.2} {x - r} {y} Q {x - r * 0.2} {y - r * 0.2} {x} {y - r} Z", fill="#FFE14D",
                     stroke=EDGE, stroke_width=5, stroke_linejoin="round")
    return svg(Wd, Hd, body, defs)


def build():
    write(ATLAS, "panel", panel())
    write(ATLAS, "panel_inner", panel_inner())
    for name, (face, lip) in BUTTONS.items():
        write(ATLAS, f"button_{name}", button(face, lip, False))
        write(ATLAS, f"button_{name}_pressed", button(face, lip, True))
    write(ATLAS, "button_close", close_button())
    write(ATLAS, "icon_close", close_icon())
    write(ATLAS, "tab_shop", tab_shop())
    write(ATLAS, "tab_skin", tab_skin())
    write(ATLAS, "tab_home", tab_home())
    write(ATLAS, "tab_rank", tab_rank())
    write(ATLAS, "tab_bar", tab_bar())
    write(ATLAS, "tab_selected", tab_selected())
    write(ATLAS, "gauge_frame", gauge_frame())
    write(ATLAS, "gauge_fill", gauge_fill())
    write(ATLAS, "icon_music", icon_music())
    write(ATLAS, "icon_sound", icon_sound())
    write(ATLAS, "icon_vibration", icon_vibration())
    write(ATLAS, "icon_ad", icon_ad())
    write(ATLAS, "icon_off", icon_off())
    write(ATLAS, "icon_check", icon_check())
    write(ATLAS, "icon_lock", icon_lock())
    write(ATLAS, "icon_star", icon_star(True))
    write(ATLAS, "icon_star_empty", icon_star(False))
    write(ATLAS, "slider_knob", slider_knob())
    write(ATLAS, "logo", logo())


if __name__ == "__main__":
    build()
