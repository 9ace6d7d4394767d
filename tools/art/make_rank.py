"""Rank page and profile art: the gold, silver and bronze medals and the plain rank plate, the
board tabs (on and off), the list's row plates (the player's own row glows), the section ribbons,
the loading ring, the "could not reach" cloud, the profile card and its info rows, the name box,
the pencil and the "free" tag, and the score marks of a row (a green rosette with a check for a
proven score, an amber disc with an hourglass for one still being checked).

  python3 tools/art/make_rank.py           # writes assets/art/Atlas/RankAtlas

Nine-slice pieces keep their curves inside the border listed in NINE_SLICE; the same borders go to
RankAtlas/atlas.json in the runtime's order (left, bottom, right, top). The medals leave a calm disc
in the middle: the rank number is drawn over it as text. Sizes are reference pixels of 1080 x 1920.
"""

import json
import math
import os

from make_icons import EDGE
from svgkit import ART_ROOT, circle, darken, ellipse, lighten, linear, path, poly, radial, rect, star, svg, write

ATLAS = "RankAtlas"

# name: (left, top, right, bottom) border in viewBox units
NINE_SLICE = {
    "tab_on": (44, 36, 44, 48),
    "tab_off": (44, 36, 44, 48),
    "subtab_on": (36, 30, 36, 38),
    "subtab_off": (36, 30, 36, 38),
    "row_plate": (44, 40, 44, 48),
    "row_plate_mine": (44, 40, 44, 48),
    "ribbon": (56, 0, 56, 0),
    "profile_card": (56, 56, 56, 64),
    "info_row": (32, 28, 32, 32),
    "name_box": (40, 36, 40, 40),
}

MEDALS = {
    "badge_1": ("#FFE066", "#F2A700", "#FF5C7A"),  # face light, face dark, ribbon
    "badge_2": ("#F4F7FB", "#AEB8C6", "#4FA8FF"),
    "badge_3": ("#F6C08A", "#C77A3A", "#5CCB5F"),
}


def medal(name, light, dark, ribbon):
    """A round medal on two ribbon tails, 120 x 128; the inner disc (r 30 at 60, 56) holds the number."""
    d = radial(name + "f", [(0, lighten(light, 0.4)), (0.6, light), (1, dark)], 0.38, 0.3, 0.8)
    body = path(poly([(30, 78), (14, 122), (34, 114), (44, 126), (56, 84)]), fill=ribbon, stroke=EDGE, stroke_width=5,
                stroke_linejoin="round")
    body += path(poly([(90, 78), (106, 122), (86, 114), (76, 126), (64, 84)]), fill=darken(ribbon, 0.12), stroke=EDGE,
                 stroke_width=5, stroke_linejoin="round")
    teeth = []
    for k in range(24):
        a = math.radians(k * 15 - 90)
        r = 50 if k % 2 == 0 else 45
        teeth.append((60 + r * math.cos(a), 56 + r * math.sin(a)))
    body += path(poly(teeth), fill=dark, stroke=EDGE, stroke_width=5, stroke_linejoin="round")
    body += circle(60, 56, 40, fill=f"url(#{name}f)", stroke=darken(dark, 0.15), stroke_width=4)
    body += circle(60, 56, 31, fill=lighten(light, 0.25), stroke=dark, stroke_width=3, opacity=0.9)
    body += ellipse(44, 34, 14, 7, fill="#FFFFFF", opacity=0.55, transform="rotate(-30 44 34)")
    body += star(60, 12, 8, 3.5, fill="#FFFFFF", stroke=EDGE, stroke_width=2.5)
    return svg(120, 128, body, d)


def plate():
    """The plain rank plate for 4th and below: a soft cream coin."""
    body = circle(60, 64, 44, fill="#E6CFAE")
    body += circle(60, 58, 44, fill="#FFF6E6", stroke="#E8CDA6", stroke_width=4)
    body += ellipse(44, 38, 14, 6, fill="#FFFFFF", opacity=0.8, transform="rotate(-30 44 38)")
    return svg(120, 128, body)


def pill(w, h, radius, lip_h, face, lip, rim=None, shine=0.3):
    body = rect(0, lip_h, w, h - lip_h, radius, fill=lip)
    body += rect(0, 0, w, h - lip_h, radius, fill=face)
    if rim:
        body += rect(2.5, 2.5, w - 5, h - lip_h - 5, radius - 2.5, fill="none", stroke=rim, stroke_width=5)
    if shine:
        body += rect(radius * 0.7, 8, w - radius * 1.4, (h - lip_h) * 0.26, (h - lip_h) * 0.13, fill="#FFFFFF",
                     opacity=shine)
    return svg(w, h, body)


def ribbon():
    """The section header: a warm banner with folded ends, 240 x 72."""
    body = path(poly([(0, 10), (40, 10), (40, 62), (0, 62), (14, 36)]), fill="#D5631A")
    body += path(poly([(240, 10), (200, 10), (200, 62), (240, 62), (226, 36)]), fill="#D5631A")
    body += rect(24, 0, 192, 64, 18, fill="#FF9A2E")
    body += rect(24, 58, 192, 14, 7, fill="#D5631A", opacity=0.55)
    body += rect(40, 8, 160, 14, 7, fill="#FFFFFF", opacity=0.28)
    return svg(240, 72, body)


def spinner():
    """The loading ring: eight dots fading round, 160 x 160 (turned by a rotation tween)."""
    body = ""
    for k in range(8):
        a = math.radians(k * 45 - 90)
        x, y = 80 + 54 * math.cos(a), 80 + 54 * math.sin(a)
        body += circle(x, y, 8 + k * 1.4, fill="#FF9A2E", opacity=0.25 + k * 0.1, stroke=EDGE, stroke_width=2)
    return svg(160, 160, body)


def cloud_off():
    """No connection: a sad little cloud with a crossed-out signal, 256 x 200."""
    d = linear("cl", [(0, "#FFFFFF"), (1, "#E3EEF9")])
    shape = ("M 60 150 Q 20 150 22 114 Q 24 82 60 80 Q 66 40 110 36 Q 150 34 164 70 Q 176 58 196 62 "
             "Q 230 70 228 104 Q 240 112 238 128 Q 234 150 206 150 Z")
    body = path(shape, fill="#C7D7E8", transform="translate(0 8)")
    body += path(shape, fill="url(#cl)", stroke=EDGE, stroke_width=7, stroke_linejoin="round")
    body += circle(100, 108, 7, fill=EDGE)
    body += circle(156, 108, 7, fill=EDGE)
    body += path("M 110 134 Q 128 120 146 134", fill="none", stroke=EDGE, stroke_width=6, stroke_linecap="round")
    body += ellipse(84, 124, 10, 6, fill="#FF9AA8", opacity=0.7)
    body += ellipse(172, 124, 10, 6, fill="#FF9AA8", opacity=0.7)
    # the signal bars, crossed
    for k, hgt in enumerate((14, 24, 34)):
        body += rect(196 + k * 14, 196 - hgt - 8, 10, hgt, 3, fill="#B9BFC9", stroke=EDGE, stroke_width=3)
    body += path("M 190 160 L 240 196", stroke="#FF5A64", stroke_width=8, stroke_linecap="round")
    return svg(256, 200, body, d)


def profile_card():
    """The profile's header card: sky blue with a lighter rim, 160 x 160."""
    body = rect(0, 10, 160, 150, 44, fill="#2F78C8")
    body += rect(0, 0, 160, 150, 44, fill="#4FA8FF")
    body += rect(5, 5, 150, 140, 39, fill="none", stroke="#8CC8FF", stroke_width=5)
    return svg(160, 160, body)


def info_row():
    body = rect(0, 0, 96, 88, 26, fill="#FFF1DC")
    body += rect(1.5, 1.5, 93, 85, 24.5, fill="none", stroke="#EBD2AE", stroke_width=3)
    return svg(96, 88, body)


def name_box():
    body = rect(0, 0, 112, 104, 30, fill="#FFFFFF")
    body += rect(2, 2, 108, 100, 28, fill="none", stroke="#E0C39A", stroke_width=4)
    body += rect(6, 6, 100, 14, 7, fill="#F3E7D4", opacity=0.8)
    return svg(112, 104, body)


def pencil():
    """The rename button's pencil, 128 x 128."""
    body = path(poly([(30, 98), (36, 74), (84, 26), (102, 44), (54, 92)]), fill="#FFCB2E", stroke=EDGE, stroke_width=7,
                stroke_linejoin="round")
    body += path(poly([(84, 26), (94, 16), (112, 34), (102, 44)]), fill="#FF7A8A", stroke=EDGE, stroke_width=7,
                 stroke_linejoin="round")
    body += path(poly([(30, 98), (36, 74), (54, 92)]), fill="#F6D7A8", stroke=EDGE, stroke_width=6,
                 stroke_linejoin="round")
    body += path(poly([(30, 98), (33, 86), (42, 95)]), fill=EDGE)
    return svg(128, 128, body)


def free_tag():
    """The "free" tag behind its label: a green ribbon with a star, 460 x 96."""
    body = path(poly([(0, 14), (30, 46), (0, 80), (50, 80), (50, 14)]), fill="#2E9A44")
    body += path(poly([(460, 14), (430, 46), (460, 80), (410, 80), (410, 14)]), fill="#2E9A44")
    body += rect(24, 4, 412, 78, 26, fill="#5CCB5F", stroke="#2E7D32", stroke_width=5)
    body += rect(50, 12, 360, 14, 7, fill="#FFFFFF", opacity=0.3)
    body += star(40, 14, 14, 6, fill="#FFE066", stroke=EDGE, stroke_width=3)
    return svg(460, 96, body)


def globe_card():
    """The avatar disc of the profile: a cheerful fruit face, 200 x 200."""
    d = radial("av", [(0, "#FFF6E6"), (1, "#FFD9A0")], 0.4, 0.3, 0.8)
    body = circle(100, 106, 92, fill="#D9A46A")
    body += circle(100, 98, 92, fill="url(#av)", stroke="#F2C58E", stroke_width=6)
    body += circle(100, 104, 56, fill="#FF9A2E", stroke=EDGE, stroke_width=7)
    body += path("M 100 50 Q 104 30 120 26", fill="none", stroke=EDGE, stroke_width=7, stroke_linecap="round")
    body += path("M 104 40 Q 126 28 138 44 Q 120 54 104 40 Z", fill="#5CCB5F", stroke=EDGE, stroke_width=5,
                 stroke_linejoin="round")
    body += circle(82, 100, 7, fill=EDGE)
    body += circle(118, 100, 7, fill=EDGE)
    body += path("M 86 120 Q 100 132 114 120", fill="none", stroke=EDGE, stroke_width=6, stroke_linecap="round")
    body += ellipse(70, 116, 9, 5, fill="#FF5C7A", opacity=0.6)
    body += ellipse(130, 116, 9, 5, fill="#FF5C7A", opacity=0.6)
    body += ellipse(80, 76, 12, 6, fill="#FFFFFF", opacity=0.55, transform="rotate(-30 80 76)")
    return svg(200, 200, body, d)


def rosette_points(cx, cy, r_out, r_in, n):
    """A scalloped rim: n bumps between r_in and r_out."""
    pts = []
    for k in range(n * 2):
        a = math.radians(k * 180 / n - 90)
        r = r_out if k % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def mark_verified():
    """A proven score: a green rosette with a white check, 96 x 96 (drawn about 56 x 56)."""
    d = radial("mvf", [(0, "#9BEA7A"), (0.65, "#4CC35A"), (1, "#2E9A44")], 0.38, 0.3, 0.8)
    body = path(poly(rosette_points(48, 50, 45, 39, 12)), fill="#2E7D32")
    body += path(poly(rosette_points(48, 47, 45, 39, 12)), fill="url(#mvf)", stroke=EDGE, stroke_width=4,
                 stroke_linejoin="round")
    body += circle(48, 47, 30, fill="none", stroke="#FFFFFF", stroke_width=3, opacity=0.45)
    body += path("M 30 48 L 43 61 L 67 34", fill="none", stroke=EDGE, stroke_width=15, stroke_linecap="round",
                 stroke_linejoin="round")
    body += path("M 30 48 L 43 61 L 67 34", fill="none", stroke="#FFFFFF", stroke_width=9, stroke_linecap="round",
                 stroke_linejoin="round")
    body += ellipse(34, 24, 11, 5, fill="#FFFFFF", opacity=0.5, transform="rotate(-30 34 24)")
    return svg(96, 96, body, d)


def mark_pending():
    """A score still being checked: an amber disc with an hourglass, 96 x 96 (drawn about 56 x 56)."""
    d = radial("mpf", [(0, "#FFE9A8"), (0.65, "#FFC94A"), (1, "#F29A1A")], 0.38, 0.3, 0.8)
    body = circle(48, 51, 42, fill="#C77A1A")
    body += circle(48, 47, 42, fill="url(#mpf)", stroke=EDGE, stroke_width=4)
    glass = "M 35 28 L 61 28 Q 61 42 51 47 Q 61 52 61 66 L 35 66 Q 35 52 45 47 Q 35 42 35 28 Z"
    body += path(glass, fill="#FFFDF8", stroke=EDGE, stroke_width=4, stroke_linejoin="round")
    body += path("M 40 35 L 56 35 Q 53 41 48 43 Q 43 41 40 35 Z", fill="#FF9A2E")  # sand still to fall
    body += path("M 38 63 Q 40 55 48 53 Q 56 55 58 63 Z", fill="#FF9A2E")  # sand fallen
    body += path("M 48 45 L 48 55", fill="none", stroke="#FF9A2E", stroke_width=2.5, stroke_linecap="round")
    body += rect(30, 22, 36, 8, 4, fill="#8A5A2B", stroke=EDGE, stroke_width=3)
    body += rect(30, 64, 36, 8, 4, fill="#8A5A2B", stroke=EDGE, stroke_width=3)
    body += ellipse(31, 26, 10, 4.5, fill="#FFFFFF", opacity=0.45, transform="rotate(-35 31 26)")
    return svg(96, 96, body, d)


def write_borders():
    sprites = {}
    for name, (left, top, right, bottom) in NINE_SLICE.items():
        sprites[name] = {"border": [left, bottom, right, top]}
    folder = os.path.join(ART_ROOT, ATLAS)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "atlas.json"), "w", encoding="utf-8") as f:
        json.dump({"sprites": sprites}, f, indent=1)
        f.write("\n")


def build():
    for name, (light, dark, rib) in MEDALS.items():
        write(ATLAS, name, medal(name, light, dark, rib))
    write(ATLAS, "badge_etc", plate())
    write(ATLAS, "tab_on", pill(160, 120, 40, 12, "#FF9A2E", "#D5631A", rim="#FFC27A"))
    write(ATLAS, "tab_off", pill(160, 120, 40, 12, "#FFF8EC", "#E6CFAE", rim="#F2DDBD", shine=0))
    write(ATLAS, "subtab_on", pill(128, 96, 32, 10, "#4FA8FF", "#2F78C8", rim="#8CC8FF"))
    write(ATLAS, "subtab_off", pill(128, 96, 32, 10, "#FFFDF8", "#E6CFAE", rim="#F2DDBD", shine=0))
    write(ATLAS, "row_plate", pill(128, 120, 40, 10, "#FFFDF8", "#E6CFAE", shine=0))
    write(ATLAS, "row_plate_mine", pill(128, 120, 40, 10, "#FFF3C4", "#F2B84A", rim="#FFCB2E", shine=0.35))
    write(ATLAS, "ribbon", ribbon())
    write(ATLAS, "spinner", spinner())
    write(ATLAS, "cloud_off", cloud_off())
    write(ATLAS, "profile_card", profile_card())
    write(ATLAS, "info_row", info_row())
    write(ATLAS, "name_box", name_box())
    write(ATLAS, "pencil", pencil())
    write(ATLAS, "free_tag", free_tag())
    write(ATLAS, "avatar_fruit", globe_card())
    write(ATLAS, "mark_verified", mark_verified())
    write(ATLAS, "mark_pending", mark_pending())
    write_borders()


if __name__ == "__main__":
    build()
