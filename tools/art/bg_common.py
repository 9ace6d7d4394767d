"""What every background shares: the container's geometry, the dropper's face expressions and
the 360 x 640 preview for the skin page.

Every background's pieces have the Kitchen's sizes, so one stage layout fits them all: container
outer width 940 (walls 40 + inner 860), walls 1080 high, floor 56 high; the box stands on y = 1600
of the 1080 x 1920 picture. A preview is composed from the real sprites, so it never drifts from
the art.
"""

import json
import os

import make_fruit
from svgkit import ART_ROOT, circle, ellipse, path, svg, embed

W, H = 1080, 1920
GROUND_Y = 1600
INNER_W = 860
WALL_W = 40
WALL_H = 1080
FLOOR_H = 56
OUTER_W = INNER_W + 2 * WALL_W
SIGN = 128
DROPPER = 256

# Mock layout of the stage in reference pixels (the same figures as mock_stage.py).
FLOOR_TOP = 1552
BOX_TOP = FLOOR_TOP + 28 - WALL_H


def dashes(n, gap, width=INNER_W, margin=6):
    """x and width of n dashes that end flush at both sides of the line."""
    dash = (width - 2 * margin - (n - 1) * gap) / n
    return [(margin + i * (dash + gap), dash) for i in range(n)]


def face(kind, cx, cy, ink, spread=32, cheek="#FF8C8C", sweat=True, mouth_fill="#6A1C2C", tongue="#FF7A8C"):
    """The dropper's three looks at (cx, cy): idle smile, a shout as the fruit goes, a worried frown
    (with a sweat drop) when the box is nearly full. Returns the SVG body, no document."""

    def ln(d, w=7):
        return path(d, fill="none", stroke=ink, stroke_width=w, stroke_linecap="round", stroke_linejoin="round")

    out = ""
    if cheek:
        out += ellipse(cx - spread - 24, cy + 14, 14, 8, fill=cheek, opacity=0.6)
        out += ellipse(cx + spread + 24, cy + 14, 14, 8, fill=cheek, opacity=0.6)
    if kind == "normal":
        for sx in (-1, 1):
            x = cx + sx * spread
            out += ellipse(x, cy - 6, 11, 15, fill=ink) + circle(x - 3, cy - 12, 4.5, fill="#FFFFFF")
        out += ln(f"M {cx - 16} {cy + 14} Q {cx} {cy + 30} {cx + 16} {cy + 14}")
    elif kind == "drop":
        for sx in (-1, 1):
            x = cx + sx * spread
            out += ln(f"M {x - 12 * sx} {cy - 16} L {x + 8 * sx} {cy - 6} L {x - 12 * sx} {cy + 4}")
        out += path(f"M {cx - 18} {cy + 12} Q {cx} {cy + 8} {cx + 18} {cy + 12} Q {cx + 16} {cy + 38} {cx} {cy + 38} "
                    f"Q {cx - 16} {cy + 38} {cx - 18} {cy + 12} Z", fill=mouth_fill, stroke=ink, stroke_width=5,
                    stroke_linejoin="round")
        out += ellipse(cx, cy + 31, 9, 5, fill=tongue)
    else:
        for sx in (-1, 1):
            x = cx + sx * spread
            out += ellipse(x, cy - 2, 9, 12, fill=ink) + circle(x - 2.5, cy - 7, 3.5, fill="#FFFFFF")
            out += ln(f"M {x + sx * 16} {cy - 18} L {x - sx * 12} {cy - 28}", 6)
        out += ln(f"M {cx - 18} {cy + 26} Q {cx - 9} {cy + 16} {cx} {cy + 22} Q {cx + 9} {cy + 16} {cx + 18} {cy + 26}", 6)
        if sweat:
            dx, dy = cx + spread + 38, cy - 34
            out += path(f"M {dx} {dy - 16} C {dx + 4} {dy - 6} {dx + 11} {dy} {dx + 11} {dy + 7} A 11 11 0 0 1 {dx - 11} "
                        f"{dy + 7} C {dx - 11} {dy} {dx - 4} {dy - 6} {dx} {dy - 16} Z", fill="#8FD8FF",
                        stroke="#2F7FC0", stroke_width=3, stroke_linejoin="round")
    return out


def face_svg(kind, cx, cy, ink, **kw):
    return svg(DROPPER, DROPPER, face(kind, cx, cy, ink, **kw))


def _fruit(idx, x, y, d, prefix):
    return (embed(make_fruit.FRUITS[idx](), x, y, d, d, f"{prefix}b")
            + embed(make_fruit.faces(idx)["normal01"], x, y, d, d, f"{prefix}f"))


def preview(pieces):
    """360 x 640 thumbnail (a third of the play field): the background, its box with a few Fruit
    fruits in it and the dropper. `pieces` maps the sprite names of a background to their SVG."""
    s = 1 / 3
    top = BOX_TOP
    body = embed(pieces["background"], 0, 0, 360, 640, "bg")
    body += embed(pieces["box_back"], 110 * s, top * s, 860 * s, 1080 * s, "bk")
    for idx, x, y, r in ((10, 330, 1340, 210), (9, 740, 1370, 180), (7, 560, 1110, 140), (5, 820, 1040, 108),
                         (3, 300, 1060, 78), (1, 420, 970, 52)):
        body += _fruit(idx, (x - r) * s, (y - r) * s, 2 * r * s, f"f{idx}")
    body += embed(pieces["box_wall_left"], 70 * s, top * s, 40 * s, 1080 * s, "wl")
    body += embed(pieces["box_wall_right"], 970 * s, top * s, 40 * s, 1080 * s, "wr")
    body += embed(pieces["box_floor"], 70 * s, FLOOR_TOP * s, 940 * s, 56 * s, "fl")
    body += embed(pieces["danger_line"], 110 * s, (top + 120) * s, 860 * s, 24 * s, "dl")
    body += embed(pieces["generator_body"], 420 * s, 230 * s, 240 * s, 240 * s, "cb")
    body += embed(pieces["generator_face_normal"], 420 * s, 230 * s, 240 * s, 240 * s, "cf")
    return svg(360, 640, body)


STAGE_DIR = os.path.normpath(os.path.join(ART_ROOT, "..", "..", "templates", "stage"))


def write_stage(name, atlas, camera_colour):
    """The background's stage template: the Kitchen stage with this atlas's sprites, so the box,
    its colliders, slots and controllers stay the same in every background."""
    with open(os.path.join(STAGE_DIR, "Kitchen.json"), encoding="utf-8") as f:
        stage = json.load(f)

    def visit(node):
        if isinstance(node, dict):
            for key, value in node.items():
                if key == "sprite" and isinstance(value, str) and value.startswith("BG_Kitchen/"):
                    node[key] = atlas + value[len("BG_Kitchen"):]
                elif key == "m_bgType" and value == "Kitchen":
                    node[key] = name
                elif key == "backgroundColor":
                    node[key] = camera_colour
                else:
                    visit(value)
        elif isinstance(node, list):
            for item in node:
                visit(item)

    stage["name"] = name
    visit(stage)
    out = os.path.join(STAGE_DIR, name + ".json")
    with open(out, "w", encoding="utf-8") as f:
        f.write(json.dumps(stage, indent=2) + "\n")
    return out
