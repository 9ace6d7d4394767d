"""In-game HUD art (atlas HudAtlas): the score plate, the next-fruit bubble and its tag, the gauge
badge, the round settings button, the item tray, item buttons and count badges, the guide banner,
the Rotate hint (hand and tilt arrows), the fruit picker's cells and highlight ring, and the
option toggles.

Each sprite is drawn at the size the HUD templates draw it (viewBox units = reference pixels of
the 1080 x 1920 canvas), so images use them as plain (not sliced) sprites:

  python3 tools/art/make_hud.py       # rewrites assets/art/Atlas/HudAtlas/*.svg

Same look as the other interface art: warm cream faces, a darker lip under each button, the
dark-brown outline EDGE of the icons, and flat colour where text sits.
"""

import glob
import os

from svgkit import ART_ROOT, circle, darken, ellipse, fmt, group, lighten, linear, path, radial, rect, svg, write

ATLAS = "HudAtlas"
EDGE = "#5A3422"
CREAM = "#FFFDF8"
CREAM_LIP = "#E6CFAE"
ORANGE = "#FFA84A"
ORANGE_LIP = "#D9792A"


def score_plate():
    """300 x 116: a cream card with a warm lip and an orange tab on the left for the label."""
    w, h = 300, 116
    body = rect(0, 8, w, h - 8, 40, fill=CREAM_LIP)
    body += rect(0, 0, w, h - 8, 40, fill=CREAM)
    body += rect(3, 3, w - 6, h - 14, 37, fill="none", stroke="#F1DDBF", stroke_width=4)
    # a little crown on the left edge
    cx, cy = 46, 54
    crown = f"M {cx - 24} {cy + 14} L {cx - 28} {cy - 14} L {cx - 12} {cy} L {cx} {cy - 20} L {cx + 12} {cy} L {cx + 28} {cy - 14} L {cx + 24} {cy + 14} Z"
    body += path(crown, fill="#FFCB2E", stroke=EDGE, stroke_width=5, stroke_linejoin="round")
    for x, y in ((cx - 28, cy - 16), (cx, cy - 22), (cx + 28, cy - 16)):
        body += circle(x, y, 5, fill="#FF5A64", stroke=EDGE, stroke_width=3)
    return svg(w, h, body)


def next_bubble():
    """200 x 200: a round window for the next fruit, bright in the middle, ringed in orange."""
    s = 200
    d = radial("nb", [(0, "#FFFFFF"), (0.75, "#FFF6E8"), (1, "#FFE3BF")], cx=0.5, cy=0.42, r=0.6)
    body = circle(s / 2, s / 2 + 5, 94, fill=ORANGE_LIP)
    body += circle(s / 2, s / 2, 94, fill=ORANGE)
    body += circle(s / 2, s / 2, 80, fill="url(#nb)")
    body += path("M 44 78 A 62 62 0 0 1 100 38", fill="none", stroke="#FFFFFF", stroke_width=8,
                 stroke_linecap="round", opacity=0.9)
    return svg(s, s, body, d)


def next_tag():
    """132 x 52: the orange ribbon under the bubble that carries the "Next" label."""
    w, h = 132, 52
    body = rect(0, 6, w, h - 6, 23, fill=ORANGE_LIP)
    body += rect(0, 0, w, h - 6, 23, fill=ORANGE)
    body += rect(14, 6, w - 28, 10, 5, fill="#FFFFFF", opacity=0.3)
    return svg(w, h, body)


def gauge_badge():
    """88 x 88: a round badge with a little basket of fruit, the gauge's emblem."""
    s = 88
    body = circle(44, 47, 40, fill=CREAM_LIP)
    body += circle(44, 44, 40, fill=CREAM, stroke=EDGE, stroke_width=5)
    # fruit peeking out of the basket
    body += circle(32, 40, 12, fill="#E8334A", stroke=EDGE, stroke_width=3.5)
    body += circle(54, 36, 13, fill="#FF9F1C", stroke=EDGE, stroke_width=3.5)
    body += circle(44, 44, 11, fill="#8BC34A", stroke=EDGE, stroke_width=3.5)
    basket = "M 18 48 L 70 48 L 63 70 Q 44 76 25 70 Z"
    body += path(basket, fill="#D9924A", stroke=EDGE, stroke_width=4.5, stroke_linejoin="round")
    body += path("M 24 57 L 64 57", stroke="#A8642A", stroke_width=3.5, fill="none")
    return svg(s, s, body)


def round_button():
    """116 x 116: a round cream button on its lip (the settings gear goes on top)."""
    s = 116
    body = circle(58, 62, 54, fill=CREAM_LIP)
    body += circle(58, 56, 54, fill=CREAM)
    body += circle(58, 56, 51, fill="none", stroke="#F1DDBF", stroke_width=4)
    body += ellipse(38, 28, 16, 8, fill="#FFFFFF", opacity=0.8, transform="rotate(-30 38 28)")
    return svg(s, s, body)


def item_tray():
    """720 x 204: the soft wooden tray the three item buttons stand on."""
    w, h = 720, 204
    d = linear("tray", [(0, "#FFF3DE"), (1, "#F6DDB6")])
    body = rect(0, 14, w, h - 14, 56, fill="#C98A4B", opacity=0.55)
    body += rect(0, 0, w, h - 14, 56, fill="url(#tray)")
    body += rect(4, 4, w - 8, h - 22, 52, fill="none", stroke="#FFFFFF", stroke_width=5, opacity=0.7)
    return svg(w, h, body, d)


def item_button(face, lip, name):
    """176 x 176: a rounded square button; the item icon is laid on top by the template."""
    s = 176
    d = linear(f"ib_{name}", [(0, lighten(face, 0.35)), (1, face)])
    body = rect(0, 12, s, s - 12, 44, fill=lip)
    body += rect(0, 0, s, s - 12, 44, fill=f"url(#ib_{name})")
    body += rect(5, 5, s - 10, s - 22, 40, fill="none", stroke="#FFFFFF", stroke_width=5, opacity=0.6)
    body += rect(26, 12, s - 52, 22, 11, fill="#FFFFFF", opacity=0.35)
    return svg(s, s, body, d)


def count_badge(fill):
    """76 x 76: the count label's round badge."""
    s = 76
    body = circle(38, 41, 34, fill=darken(fill, 0.25))
    body += circle(38, 38, 34, fill=fill, stroke="#FFFFFF", stroke_width=6)
    body += ellipse(28, 24, 10, 5, fill="#FFFFFF", opacity=0.45, transform="rotate(-30 28 24)")
    return svg(s, s, body)


def guide_panel():
    """810 x 150: the banner the item guides write on; a little see-through so the fruits show."""
    w, h = 810, 150
    body = rect(0, 8, w, h - 8, 48, fill="#3A2418", opacity=0.35)
    body += rect(0, 0, w, h - 8, 48, fill=CREAM, opacity=0.94)
    body += rect(4, 4, w - 8, h - 16, 44, fill="none", stroke=ORANGE, stroke_width=6)
    return svg(w, h, body)


def timer_plate():
    """300 x 132: the Rotate countdown's plate."""
    w, h = 300, 132
    body = rect(0, 8, w, h - 8, 44, fill="#3A2418", opacity=0.35)
    body += rect(0, 0, w, h - 8, 44, fill=CREAM, opacity=0.96)
    body += rect(4, 4, w - 8, h - 16, 40, fill="none", stroke=ORANGE, stroke_width=6)
    # a stopwatch on the left
    body += circle(52, 66, 26, fill="#FFFFFF", stroke=EDGE, stroke_width=5)
    body += rect(46, 30, 12, 10, 3, fill=EDGE)
    body += path("M 52 66 L 52 50 M 52 66 L 64 72", stroke="#FF3B4A", stroke_width=5, stroke_linecap="round", fill="none")
    return svg(w, h, body)


def hand():
    """160 x 190: a white cartoon glove pointing up, fingertip at (62, 10): the Rotate hint."""
    w, h = 160, 190
    glove = ("M 50 92 L 50 26 Q 50 8 64 8 Q 78 8 78 26 L 78 76 Q 80 64 94 64 Q 106 66 106 80 "
             "Q 110 70 122 72 Q 134 76 132 92 Q 138 86 146 90 Q 154 96 152 110 L 148 140 "
             "Q 142 172 110 180 L 76 180 Q 52 176 40 156 L 18 120 Q 12 106 24 100 Q 36 96 50 112 Z")
    body = path(glove, fill="#3A2418", opacity=0.22, transform="translate(6 6)")
    body += path(glove, fill="#FFFFFF", stroke=EDGE, stroke_width=6, stroke_linejoin="round")
    body += path("M 78 78 L 78 104 M 106 82 L 106 106 M 132 94 L 132 112", stroke="#E6CFAE", stroke_width=5,
                 stroke_linecap="round", fill="none")
    body += path("M 56 164 Q 92 176 132 156", stroke="#FFA84A", stroke_width=10, stroke_linecap="round", fill="none")
    return svg(w, h, body)


def tilt_arrows():
    """320 x 120: a curved two-headed arrow, the way the box tilts."""
    w, h = 320, 120
    arc = "M 40 70 Q 160 -10 280 70"
    body = path(arc, fill="none", stroke="#3A2418", stroke_width=22, stroke_linecap="round", opacity=0.2,
                transform="translate(0 6)")
    body += path(arc, fill="none", stroke=EDGE, stroke_width=22, stroke_linecap="round")
    body += path(arc, fill="none", stroke="#FFFFFF", stroke_width=11, stroke_linecap="round")
    for tip, a, b in (((22, 84), (20, 46), (60, 80)), ((298, 84), (300, 46), (260, 80))):
        head = f"M {tip[0]} {tip[1]} L {a[0]} {a[1]} L {b[0]} {b[1]} Z"
        body += path(head, fill="#FFFFFF", stroke=EDGE, stroke_width=6, stroke_linejoin="round")
    return svg(w, h, body)


def pick_cell():
    """220 x 220: one choice of the fruit picker."""
    s = 220
    d = radial("pc", [(0, "#FFFFFF"), (1, "#FFF1DC")], cx=0.5, cy=0.4, r=0.7)
    body = rect(0, 10, s, s - 10, 52, fill=CREAM_LIP)
    body += rect(0, 0, s, s - 10, 52, fill="url(#pc)")
    body += rect(3, 3, s - 6, s - 16, 49, fill="none", stroke="#EBD2AE", stroke_width=5)
    return svg(s, s, body, d)


def highlight_ring():
    """240 x 240: the glowing ring the picker lays over the Change button."""
    s = 240
    d = radial("hr", [(0.6, "#FFE14D", 0), (0.74, "#FFE14D", 0.9), (0.86, "#FFB020", 0.6), (1, "#FFB020", 0)],
               cx=0.5, cy=0.5, r=0.5)
    body = circle(s / 2, s / 2, 120, fill="url(#hr)")
    body += circle(s / 2, s / 2, 92, fill="none", stroke="#FFFFFF", stroke_width=8, stroke_dasharray="24 16")
    return svg(s, s, body, d)


def toggle(on):
    """200 x 96: a pill switch, green with the knob right when on, grey with it left when off."""
    w, h = 200, 96
    face, lip = ("#5CCB5F", "#3A9A3E") if on else ("#C6CBD3", "#8A909B")
    body = rect(0, 8, w, h - 8, 44, fill=lip)
    body += rect(0, 0, w, h - 8, 44, fill=face)
    body += rect(14, 8, w - 28, 14, 7, fill="#FFFFFF", opacity=0.3)
    kx = w - 46 if on else 46
    body += circle(kx, 46, 36, fill="#3A2418", opacity=0.2)
    body += circle(kx, 42, 36, fill="#FFFFFF", stroke=darken(lip, 0.1), stroke_width=4)
    return svg(w, h, body)


def build():
    for old in glob.glob(os.path.join(ART_ROOT, ATLAS, "*.svg")):
        os.remove(old)
    write(ATLAS, "score_plate", score_plate())
    write(ATLAS, "next_bubble", next_bubble())
    write(ATLAS, "next_tag", next_tag())
    write(ATLAS, "gauge_badge", gauge_badge())
    write(ATLAS, "round_button", round_button())
    write(ATLAS, "item_tray", item_tray())
    write(ATLAS, "item_button", item_button("#FFD75E", "#D99400", "item"))
    write(ATLAS, "count_badge", count_badge("#FF5A64"))
    write(ATLAS, "guide_panel", guide_panel())
    write(ATLAS, "timer_plate", timer_plate())
    write(ATLAS, "hand", hand())
    write(ATLAS, "tilt_arrows", tilt_arrows())
    write(ATLAS, "pick_cell", pick_cell())
    write(ATLAS, "highlight_ring", highlight_ring())
    write(ATLAS, "toggle_on", toggle(True))
    write(ATLAS, "toggle_off", toggle(False))


if __name__ == "__main__":
    build()
    print(fmt(len(glob.glob(os.path.join(ART_ROOT, ATLAS, "*.svg")))), "sprites in", os.path.join(ART_ROOT, ATLAS))
