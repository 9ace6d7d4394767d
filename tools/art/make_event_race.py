"""Race event and attendance calendar art (EventRaceAtlas): five runner figures (a body each, three
faces each: running, beaten, winning), the limb capsule that the popup tints per figure, the running
lane with its start line and the chequered goal flag, and the attendance calendar's day cards
(reached and not yet reached, small and the wide last day), the claimed stamp, today's glow ring and
the coin heap the last day shows for a coin reward.

  python3 tools/art/make_event_race.py     # writes assets/art/Atlas/EventRaceAtlas

Sizes are reference pixels of 1080 x 1920. The faces are drawn on their own sprite so one body
serves all three moods; the popup lifts each face by the figure's face height. Nine-slice borders
go to atlas.json in the runtime's order (left, bottom, right, top).
"""

import json
import math
import os

from make_icons import EDGE
from svgkit import ART_ROOT, circle, darken, ellipse, lighten, path, poly, radial, rect, star, svg, write

ATLAS = "EventRaceAtlas"

# figure: (body light, body dark, leaf or crest colour, blush), one per runner
FIGURES = [
    ("#FFB347", "#F07A12", "#5CB85C", "#FF7A7A"),  # orange
    ("#FF6F7D", "#D93A52", "#4CAF50", "#FFB0B8"),  # berry
    ("#B58AF2", "#7A4FC8", "#6BBF59", "#F4A6D8"),  # grape
    ("#A6E36B", "#5FA83A", "#3E8E3E", "#FF9E80"),  # lime
    ("#FFD86B", "#E6A92E", "#7CC36A", "#FF9A8A"),  # lemon
]

NINE_SLICE = {
    "lane": (60, 0, 60, 0),
    "day_card_on": (40, 64, 40, 40),
    "day_card_off": (40, 64, 40, 40),
    "day_card_last_on": (48, 64, 48, 48),
    "day_card_last_off": (48, 64, 48, 48),
    "today_ring": (44, 44, 44, 44),
}


def body(n, light, dark, leaf, blush):
    """A round fruit runner, 160 x 170: a leaf or crest on top, a lighter belly, a shine."""
    g = f"b{n}"
    d = radial(g, [(0, lighten(light, 0.35)), (0.55, light), (1, dark)], 0.36, 0.3, 0.85)
    top = ""
    if n == 0:  # a leaf on a stem
        top += path("M80 34 C78 22 80 14 84 8", fill="none", stroke=EDGE, stroke_width=6, stroke_linecap="round")
        top += path("M84 16 C100 2 120 8 124 18 C110 28 94 28 84 16 Z", fill=leaf, stroke=EDGE, stroke_width=5,
                    stroke_linejoin="round")
    elif n == 1:  # a star crown of sepals
        top += path(poly([(56, 30), (66, 14), (74, 28), (80, 8), (88, 28), (96, 14), (104, 30)]), fill=leaf,
                    stroke=EDGE, stroke_width=5, stroke_linejoin="round")
    elif n == 2:  # a curly stem
        top += path("M80 32 C74 20 86 14 80 4", fill="none", stroke="#7A4A10", stroke_width=7, stroke_linecap="round")
        top += path("M82 18 C96 8 112 14 112 24 C98 30 88 28 82 18 Z", fill=leaf, stroke=EDGE, stroke_width=5)
    elif n == 3:  # two leaves
        top += path("M80 30 C66 12 52 14 46 22 C56 34 70 34 80 30 Z", fill=leaf, stroke=EDGE, stroke_width=5)
        top += path("M80 30 C94 12 108 14 114 22 C104 34 90 34 80 30 Z", fill=lighten(leaf, 0.15), stroke=EDGE,
                    stroke_width=5)
    else:  # a sweatband, for the lemon who trains
        top += path("M80 30 C80 20 82 14 86 10", fill="none", stroke=EDGE, stroke_width=6, stroke_linecap="round")
        top += ellipse(96, 14, 13, 7, fill=leaf, stroke=EDGE, stroke_width=4, transform="rotate(-20 96 14)")
    shape = ellipse(80, 100, 66, 64, fill=f"url(#{g})", stroke=EDGE, stroke_width=6)
    belly = ellipse(80, 118, 40, 32, fill=lighten(light, 0.45), opacity=0.7)
    if n == 4:
        shape += path("M22 78 C50 64 110 64 138 78 L136 92 C108 80 52 80 24 92 Z", fill="#FF5C7A", stroke=EDGE,
                      stroke_width=4, stroke_linejoin="round")
    shine = ellipse(52, 66, 16, 9, fill="#FFFFFF", opacity=0.6, transform="rotate(-35 52 66)")
    shine += circle(40, 86, 4, fill="#FFFFFF", opacity=0.5)
    number = ""
    # a bib with stripes: the runner's number cloth
    number += rect(58, 112, 44, 34, 8, fill="#FFFFFF", stroke=EDGE, stroke_width=4)
    number += rect(64, 124, 32, 4, 2, fill=dark)
    number += rect(64, 132, 22, 4, 2, fill=dark)
    return svg(160, 170, shape + belly + shine + number + top, d)


def face(n, mood, blush):
    """A face 110 x 70 for one mood: normal (eyes open, grin), fail (teary, wobbly frown), win (^ ^, open)."""
    gap = 22 + (n % 3) * 3
    lx, rx, ey = 55 - gap, 55 + gap, 26
    out = ellipse(lx - 8, 46, 10, 6, fill=blush, opacity=0.75) + ellipse(rx + 8, 46, 10, 6, fill=blush, opacity=0.75)
    if mood == "normal":
        for x in (lx, rx):
            out += ellipse(x, ey, 8, 10, fill=EDGE) + circle(x + 2.5, ey - 4, 3, fill="#FFFFFF")
        out += path(f"M{55 - 12} 44 Q55 56 {55 + 12} 44", fill="none", stroke=EDGE, stroke_width=5,
                    stroke_linecap="round")
    elif mood == "fail":
        for x, s in ((lx, 1), (rx, -1)):
            out += path(f"M{x - 9} {ey - 2} Q{x} {ey + 6} {x + 9} {ey - 2}", fill="none", stroke=EDGE, stroke_width=5,
                        stroke_linecap="round")
            out += path(f"M{x - 10} {ey - 12 - 3 * s} L{x + 10} {ey - 12 + 3 * s}", fill="none", stroke=EDGE,
                        stroke_width=4, stroke_linecap="round")
        out += path(f"M{lx + 2} {ey + 6} Q{lx - 2} {ey + 18} {lx + 2} {ey + 20} Q{lx + 6} {ey + 18} {lx + 2} {ey + 6} Z",
                    fill="#6EC6FF", stroke="#2F78C8", stroke_width=2)
        out += path("M42 56 Q48 48 55 52 Q62 48 68 56", fill="none", stroke=EDGE, stroke_width=5,
                    stroke_linecap="round", stroke_linejoin="round")
    else:
        for x in (lx, rx):
            out += path(f"M{x - 9} {ey + 3} Q{x} {ey - 10} {x + 9} {ey + 3}", fill="none", stroke=EDGE,
                        stroke_width=5, stroke_linecap="round")
        out += path("M40 40 Q55 40 70 40 Q68 62 55 62 Q42 62 40 40 Z", fill="#8C2F2F", stroke=EDGE, stroke_width=4,
                    stroke_linejoin="round")
        out += ellipse(55, 55, 8, 5, fill="#FF7A8A")
        out += star(98, 12, 8, 3.5, fill="#FFE066", stroke=EDGE, stroke_width=2)
    return svg(110, 70, out)


def limb():
    """A limb capsule 30 x 68, white so the popup's tint gives it the figure's colour; a darker shoe."""
    out = rect(4, 2, 22, 60, 11, fill="#FFFFFF", stroke=EDGE, stroke_width=4)
    out += ellipse(15, 58, 13, 9, fill="#D8D8D8", stroke=EDGE, stroke_width=4)
    out += rect(9, 8, 5, 26, 2.5, fill="#FFFFFF", opacity=0.7)
    return svg(30, 68, out)


def lane():
    """One running lane 240 x 96 (nine-sliced along its length): red track, white edges, a dashed middle."""
    out = rect(0, 8, 240, 88, 30, fill="#B5482F")
    out += rect(0, 0, 240, 88, 30, fill="#E2643F", stroke="#FFFFFF", stroke_width=6)
    for x in range(70, 180, 36):
        out += rect(x, 40, 20, 8, 4, fill="#FFFFFF", opacity=0.55)
    out += rect(30, 10, 180, 12, 6, fill="#FFFFFF", opacity=0.18)
    return svg(240, 96, out)


def start_line():
    out = ""
    for row in range(6):
        for col in range(2):
            fill = "#FFFFFF" if (row + col) % 2 == 0 else "#3B3B3B"
            out += rect(col * 10, row * 14, 10, 14, 0, fill=fill)
    return svg(20, 84, out)


def goal_flag():
    """The chequered flag on a pole, 100 x 150."""
    out = rect(12, 10, 8, 136, 4, fill="#C9CED6", stroke=EDGE, stroke_width=4)
    out += circle(16, 10, 8, fill="#FFCB2E", stroke=EDGE, stroke_width=4)
    cells = ""
    for row in range(4):
        for col in range(5):
            if (row + col) % 2 == 0:
                x0, y0 = 20 + col * 14, 18 + row * 12
                cells += rect(x0, y0 + math.sin(col * 1.2) * 3, 14, 12, 0, fill="#2E2E2E")
    out += path("M20 18 C44 10 66 26 90 18 L90 66 C66 74 44 58 20 66 Z", fill="#FFFFFF", stroke=EDGE, stroke_width=4,
                stroke_linejoin="round")
    out += f'<g clip-path="url(#flagclip)">{cells}</g>'
    defs = '<clipPath id="flagclip"><path d="M20 18 C44 10 66 26 90 18 L90 66 C66 74 44 58 20 66 Z"/></clipPath>'
    out += ellipse(16, 146, 20, 5, fill="#000000", opacity=0.2)
    return svg(100, 150, out, defs)


def day_card(w, h, on):
    """A calendar day card: a coloured band on top for the title, a cream face with a soft well."""
    band, band_lip = ("#FF9A2E", "#D5631A") if on else ("#C9BBA6", "#A8977E")
    face, lip = ("#FFF8EC", "#E6CFAE") if on else ("#EEE7DC", "#CFC3B2")
    out = rect(0, 10, w, h - 10, 36, fill=lip)
    out += rect(0, 0, w, h - 10, 36, fill=face, stroke=lighten(lip, 0.2), stroke_width=4)
    out += path(f"M0 36 Q0 0 36 0 L{w - 36} 0 Q{w} 0 {w} 36 L{w} 60 L0 60 Z", fill=band)
    out += rect(0, 56, w, 8, 0, fill=band_lip)
    out += ellipse(w / 2, h * 0.58, w * 0.34, h * 0.22, fill=darken(face, 0.05), opacity=0.8)
    out += rect(24, 10, w - 48, 12, 6, fill="#FFFFFF", opacity=0.3)
    return svg(w, h, out)


def stamp():
    """The claimed stamp, 140 x 140: a red ring with a tick, a little askew like a real stamp."""
    out = circle(70, 70, 58, fill="#FFFFFF", opacity=0.55)
    out += circle(70, 70, 56, fill="none", stroke="#E0453A", stroke_width=9)
    out += circle(70, 70, 44, fill="none", stroke="#E0453A", stroke_width=3, stroke_dasharray="6 5")
    out += path("M44 72 L62 90 L98 50", fill="none", stroke="#E0453A", stroke_width=13, stroke_linecap="round",
                stroke_linejoin="round")
    return svg(140, 140, f'<g transform="rotate(-14 70 70)">{out}</g>')


def today_ring():
    """Today's glow, 120 x 120, nine-slice-free: drawn over the card as a frame at any size."""
    out = rect(6, 6, 108, 108, 34, fill="none", stroke="#FFCB2E", stroke_width=10)
    out += rect(14, 14, 92, 92, 28, fill="none", stroke="#FFF3C4", stroke_width=4)
    for x, y in ((10, 10), (110, 10), (10, 110), (110, 110)):
        out += star(x, y, 9, 4, fill="#FFFFFF", stroke="#F2A700", stroke_width=2)
    return svg(120, 120, out)


def coin_heap():
    """The last day's coin look, 260 x 170: a heap of coins with a sparkle."""
    out = ellipse(130, 150, 110, 16, fill="#000000", opacity=0.15)
    coins = [(60, 120), (110, 126), (160, 124), (205, 118), (85, 96), (135, 100), (182, 94), (110, 72), (158, 70),
             (134, 46)]
    for i, (x, y) in enumerate(coins):
        d = f"c{i}"
        out += ellipse(x, y + 6, 30, 12, fill="#C77A00", stroke=EDGE, stroke_width=4)
        out += ellipse(x, y, 30, 12, fill=f"url(#{d})", stroke=EDGE, stroke_width=4)
        out += ellipse(x, y, 18, 6, fill="none", stroke="#E6A100", stroke_width=3)
    defs = "".join(radial(f"c{i}", [(0, "#FFF3A6"), (0.6, "#FFCB2E"), (1, "#F2A700")], 0.4, 0.3, 0.9)
                   for i in range(len(coins)))
    out += star(216, 40, 16, 5, fill="#FFFFFF", stroke="#F2A700", stroke_width=2)
    out += star(40, 70, 10, 3.5, fill="#FFFFFF", stroke="#F2A700", stroke_width=2)
    return svg(260, 170, out, defs)


def write_borders():
    sprites = {name: {"border": [l, b, r, t]} for name, (l, t, r, b) in NINE_SLICE.items()}
    folder = os.path.join(ART_ROOT, ATLAS)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "atlas.json"), "w", encoding="utf-8") as f:
        json.dump({"sprites": sprites}, f, indent=1)
        f.write("\n")


def build():
    for n, (light, dark, leaf, blush) in enumerate(FIGURES):
        write(ATLAS, f"runner_body_{n}", body(n, light, dark, leaf, blush))
        for mood in ("normal", "fail", "win"):
            write(ATLAS, f"runner_face_{n}_{mood}", face(n, mood, blush))
    write(ATLAS, "runner_limb", limb())
    write(ATLAS, "lane", lane())
    write(ATLAS, "start_line", start_line())
    write(ATLAS, "goal_flag", goal_flag())
    write(ATLAS, "day_card_on", day_card(240, 300, True))
    write(ATLAS, "day_card_off", day_card(240, 300, False))
    write(ATLAS, "day_card_last_on", day_card(480, 300, True))
    write(ATLAS, "day_card_last_off", day_card(480, 300, False))
    write(ATLAS, "stamp", stamp())
    write(ATLAS, "today_ring", today_ring())
    write(ATLAS, "coin_heap", coin_heap())
    write_borders()


if __name__ == "__main__":
    build()
