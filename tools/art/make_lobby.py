"""Lobby art: the big play button, continue and side-button pieces, the home page's side icons
(attendance calendar, race flag, other game), the red notice dot, the status bar's pills and
avatar, and the warm glow behind the logo.

  python3 tools/art/make_lobby.py          # writes assets/art/Atlas/LobbyAtlas

Nine-slice pieces keep their curves and lips inside the border listed in NINE_SLICE; the same
borders go to LobbyAtlas/atlas.json in the runtime's order (left, bottom, right, top).
Sizes are reference pixels of the 1080 x 1920 canvas.
"""

import json
import math
import os

from make_icons import EDGE
from svgkit import ART_ROOT, circle, darken, ellipse, group, lighten, linear, path, poly, radial, rect, star, svg, write

ATLAS = "LobbyAtlas"

# name: (left, top, right, bottom) border in viewBox units
NINE_SLICE = {
    "button_play": (96, 60, 96, 84),
    "button_play_pressed": (96, 60, 96, 84),
    "button_continue": (64, 40, 64, 60),
    "button_continue_pressed": (64, 40, 64, 60),
    "status_pill": (44, 40, 44, 48),
    "status_bar": (0, 0, 0, 40),
    "label_chip": (28, 24, 28, 28),
}

PLAY_FACE, PLAY_LIP = "#FF9A2E", "#D5631A"
CONTINUE_FACE, CONTINUE_LIP = "#4FA8FF", "#2F78C8"


def fat_button(w, h, radius, lip_h, face, lip, pressed):
    """A glossy pill: the face sits on a lip; pressed sinks it into the lip."""
    dy = lip_h - 4 if pressed else 0
    col = darken(face, 0.08) if pressed else face
    face_h = h - lip_h
    body = rect(0, lip_h, w, face_h, radius, fill=lip)
    body += rect(0, dy, w, face_h, radius, fill=col)
    body += rect(4, dy + 4, w - 8, face_h - 8, radius - 4, fill="none", stroke=lighten(col, 0.35), stroke_width=4,
                 opacity=0.7)
    body += rect(radius * 0.6, dy + 12, w - radius * 1.2, face_h * 0.28, face_h * 0.14, fill="#FFFFFF", opacity=0.3)
    return svg(w, h, body)


def icon_play():
    body = path("M 40 22 Q 30 16 30 30 L 30 98 Q 30 112 40 106 L 104 70 Q 114 64 104 58 Z", fill="#FFFFFF",
                stroke=EDGE, stroke_width=8, stroke_linejoin="round")
    return svg(128, 128, body)


def icon_continue():
    """A round arrow coming back to its start: pick up where you left off."""
    r, cx, cy = 40, 64, 66
    a0, a1 = math.radians(-60), math.radians(230)
    x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
    x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
    arc = f"M {x0:.1f} {y0:.1f} A {r} {r} 0 1 1 {x1:.1f} {y1:.1f}"
    body = path(arc, fill="none", stroke=EDGE, stroke_width=26, stroke_linecap="round")
    body += path(arc, fill="none", stroke="#FFFFFF", stroke_width=12, stroke_linecap="round")
    tip = [(x0 + 22, y0 - 20), (x0 + 6, y0 + 24), (x0 - 26, y0 - 6)]
    body += path(poly(tip), fill="#FFFFFF", stroke=EDGE, stroke_width=7, stroke_linejoin="round")
    return svg(128, 128, body)


def side_button():
    """Round cream base of the side buttons, with a lip and a soft shine."""
    d = radial("sb", [(0, "#FFFFFF"), (1, "#FFF1DC")], 0.4, 0.3, 0.8)
    body = circle(100, 108, 92, fill="#D9A46A")
    body += circle(100, 96, 92, fill="url(#sb)")
    body += circle(100, 96, 88, fill="none", stroke="#F2C58E", stroke_width=6)
    body += ellipse(70, 46, 30, 14, fill="#FFFFFF", opacity=0.8, transform="rotate(-25 70 46)")
    return svg(200, 200, body, d)


def icon_calendar():
    d = linear("cal", [(0, "#FF6F7F"), (1, "#E2394F")])
    body = rect(18, 34, 124, 112, 20, fill="#FFFDF8", stroke=EDGE, stroke_width=8)
    body += path("M 18 62 L 18 54 Q 18 34 38 34 L 122 34 Q 142 34 142 54 L 142 62 Z", fill="url(#cal)", stroke=EDGE,
                 stroke_width=8, stroke_linejoin="round")
    for x in (50, 110):
        body += rect(x - 8, 16, 16, 34, 8, fill="#FFCB2E", stroke=EDGE, stroke_width=6)
    for row in range(2):
        for col in range(3):
            body += rect(36 + col * 32, 76 + row * 30, 22, 20, 6, fill="#FFE2B8")
    body += path("M 52 104 L 74 124 L 118 80", fill="none", stroke=EDGE, stroke_width=20, stroke_linecap="round",
                 stroke_linejoin="round")
    body += path("M 52 104 L 74 124 L 118 80", fill="none", stroke="#5CCB5F", stroke_width=10, stroke_linecap="round",
                 stroke_linejoin="round")
    return svg(160, 160, body, d)


def icon_race():
    """A chequered flag on a pole."""
    body = rect(26, 14, 14, 136, 7, fill="#C98B4E", stroke=EDGE, stroke_width=6)
    body += circle(33, 16, 11, fill="#FFCB2E", stroke=EDGE, stroke_width=6)
    flag = "M 40 26 Q 80 12 104 28 Q 124 40 146 28 L 146 92 Q 124 104 104 92 Q 80 78 40 92 Z"
    body += f'<clipPath id="fl"><path d="{flag}"/></clipPath>'
    cells = ""
    for row in range(4):
        for col in range(7):
            if (row + col) % 2 == 0:
                cells += rect(40 + col * 16, 12 + row * 22, 16, 22, fill="#3A2A22")
    body += path(flag, fill="#FFFFFF")
    body += group(cells, clip_path="url(#fl)")
    body += path(flag, fill="none", stroke=EDGE, stroke_width=7, stroke_linejoin="round")
    return svg(160, 160, body)


def icon_gamepad():
    d = linear("pad", [(0, "#9C7BFF"), (1, "#6A4FD8")])
    pad = "M 36 52 Q 80 40 124 52 Q 150 58 152 96 Q 154 128 132 130 Q 118 130 108 112 L 52 112 Q 42 130 28 130 " \
          "Q 6 128 8 96 Q 10 58 36 52 Z"
    body = path(pad, fill="url(#pad)", stroke=EDGE, stroke_width=8, stroke_linejoin="round")
    body += rect(36, 76, 32, 12, 4, fill="#FFFFFF")
    body += rect(46, 66, 12, 32, 4, fill="#FFFFFF")
    body += circle(106, 72, 8, fill="#FFCB2E", stroke=EDGE, stroke_width=4)
    body += circle(124, 88, 8, fill="#5CCB5F", stroke=EDGE, stroke_width=4)
    body += ellipse(60, 58, 16, 5, fill="#FFFFFF", opacity=0.45)
    return svg(160, 160, body, d)


def red_dot():
    body = circle(32, 32, 28, fill="#FFFFFF")
    body += circle(32, 32, 22, fill="#FF3B4A")
    body += ellipse(26, 24, 8, 5, fill="#FFFFFF", opacity=0.55)
    return svg(64, 64, body)


def status_pill():
    """Cream pill with a warm lip; the status bar's counters sit on it."""
    body = rect(0, 8, 120, 88, 40, fill="#D9A46A")
    body += rect(0, 0, 120, 88, 40, fill="#FFFDF8")
    body += rect(3, 3, 114, 82, 37, fill="none", stroke="#F2C58E", stroke_width=4)
    return svg(120, 96, body)


def status_bar():
    """A white band with a soft rounded bottom edge (tinted by the background theme)."""
    body = path("M 0 0 L 128 0 L 128 88 Q 128 128 88 128 L 40 128 Q 0 128 0 88 Z", fill="#FFFFFF")
    return svg(128, 128, body)


def label_chip():
    body = rect(0, 4, 72, 64, 24, fill="#3A2A22", opacity=0.35)
    body += rect(0, 0, 72, 64, 24, fill="#5A3422", opacity=0.85)
    return svg(72, 68, body)


def avatar():
    """A smiling mandarin in a round frame: the player's face on the name plate."""
    d = radial("av", [(0, "#FFC36A"), (1, "#FF8A1F")], 0.38, 0.32, 0.75)
    body = circle(64, 64, 60, fill="#FFF1DC", stroke=EDGE, stroke_width=6)
    body += circle(64, 70, 42, fill="url(#av)", stroke=EDGE, stroke_width=6)
    body += path("M 64 30 Q 60 20 66 14", fill="none", stroke=EDGE, stroke_width=6, stroke_linecap="round")
    body += path("M 66 24 Q 84 12 94 26 Q 80 34 66 24 Z", fill="#5CCB5F", stroke=EDGE, stroke_width=5,
                 stroke_linejoin="round")
    body += circle(50, 68, 6, fill=EDGE)
    body += circle(78, 68, 6, fill=EDGE)
    body += circle(48, 66, 2, fill="#FFFFFF")
    body += circle(76, 66, 2, fill="#FFFFFF")
    body += path("M 52 84 Q 64 96 76 84", fill="none", stroke=EDGE, stroke_width=6, stroke_linecap="round")
    body += ellipse(40, 82, 7, 4, fill="#FF6F7F", opacity=0.6)
    body += ellipse(88, 82, 7, 4, fill="#FF6F7F", opacity=0.6)
    return svg(128, 128, body, d)


def glow():
    """Sun rays and a warm halo that fade out to nothing: behind the logo."""
    d = radial("halo", [(0, "#FFFFFF", 0.95), (0.45, "#FFF4C8", 0.6), (1, "#FFE8A8", 0)], 0.5, 0.5, 0.5)
    d += radial("rayfade", [(0, "#FFFFFF", 0.55), (0.7, "#FFFFFF", 0.18), (1, "#FFFFFF", 0)], 0.5, 0.5, 0.5)
    rays = ""
    cx = cy = 512
    for i in range(16):
        a = math.radians(i * 360 / 16)
        b = math.radians(i * 360 / 16 + 9)
        pts = [(cx, cy), (cx + 520 * math.cos(a), cy + 520 * math.sin(a)), (cx + 520 * math.cos(b), cy + 520 * math.sin(b))]
        rays += path(poly(pts), fill="url(#rayfade)")
    body = group(rays)
    body += circle(cx, cy, 512, fill="url(#halo)")
    return svg(1024, 1024, body, d)


def sparkle():
    body = star(32, 32, 30, 8, n=4, rot=-90, fill="#FFFFFF")
    body += circle(32, 32, 6, fill="#FFF4C8")
    return svg(64, 64, body)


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
    write(ATLAS, "button_play", fat_button(320, 200, 80, 24, PLAY_FACE, PLAY_LIP, False))
    write(ATLAS, "button_play_pressed", fat_button(320, 200, 80, 24, PLAY_FACE, PLAY_LIP, True))
    write(ATLAS, "button_continue", fat_button(220, 140, 56, 18, CONTINUE_FACE, CONTINUE_LIP, False))
    write(ATLAS, "button_continue_pressed", fat_button(220, 140, 56, 18, CONTINUE_FACE, CONTINUE_LIP, True))
    write(ATLAS, "icon_play", icon_play())
    write(ATLAS, "icon_continue", icon_continue())
    write(ATLAS, "side_button", side_button())
    write(ATLAS, "icon_calendar", icon_calendar())
    write(ATLAS, "icon_race", icon_race())
    write(ATLAS, "icon_gamepad", icon_gamepad())
    write(ATLAS, "red_dot", red_dot())
    write(ATLAS, "status_pill", status_pill())
    write(ATLAS, "status_bar", status_bar())
    write(ATLAS, "label_chip", label_chip())
    write(ATLAS, "avatar", avatar())
    write(ATLAS, "glow", glow())
    write(ATLAS, "sparkle", sparkle())
    write_borders()


if __name__ == "__main__":
    build()
