"""Stage templates of the backgrounds, written from the Kitchen stage so that every background plays
the same: the box geometry, colliders, slots and controllers are Kitchen's; only the sprites, the
camera's clear colour and decorative children differ.

Also the common preview layout of a background (the 360 x 640 skin-page thumbnail).
"""

import copy
import json
import os

import make_fruit
from svgkit import embed, svg, write

ASSETS = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", "assets"))
KITCHEN = os.path.join(ASSETS, "templates", "stage", "Kitchen.json")

# Fruit radii in world units by size (the fruit templates' physics circles).
FRUIT_RADIUS = [0.32, 0.416, 0.512, 0.624, 0.736, 0.864, 0.992, 1.12, 1.264, 1.44, 1.68]
PX_PER_UNIT = 96  # reference pixels per world unit; sprites are 100 per unit, drawn at scale 1.0417
SPRITE_SCALE = 1.0417


def kitchen():
    with open(KITCHEN, encoding="utf-8") as f:
        return json.load(f)


def _retarget(node, atlas):
    if isinstance(node, dict):
        for k, v in node.items():
            if k == "sprite" and isinstance(v, str) and v.startswith("BG_Kitchen/"):
                node[k] = atlas + "/" + v.split("/", 1)[1]
            else:
                _retarget(v, atlas)
    elif isinstance(node, list):
        for v in node:
            _retarget(v, atlas)


def child(node, name):
    for c in node.get("children", []):
        if c["name"] == name:
            return c
    raise KeyError(name)


def stage_template(name, atlas, clear_colour):
    """Kitchen's stage with its sprites taken from `atlas` (the same names) and its own clear colour."""
    doc = copy.deepcopy(kitchen())
    doc["name"] = name
    doc["components"][0]["m_bgType"] = name
    _retarget(doc, atlas)
    cam = child(child(doc, "CameraRig"), "Main Camera")
    cam["components"][0]["backgroundColor"] = clear_colour
    return doc


def sprite_node(name, sprite, order, position=(0, 0), scale=SPRITE_SCALE, **extra):
    node = {"name": name, "position": [round(position[0], 4), round(position[1], 4), 0],
            "scale": [round(scale, 4), round(scale, 4), 1],
            "components": [{"type": "SpriteRenderer", "sprite": sprite, "sortingOrder": order}]}
    node.update(extra)
    return node


def write_stage(doc, path=None):
    path = path or os.path.join(ASSETS, "templates", "stage", doc["name"] + ".json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=2)
        f.write("\n")
    return path


def fruit_with_face(idx, x, y, d, prefix):
    return (embed(make_fruit.FRUITS[idx](), x, y, d, d, f"{prefix}b")
            + embed(make_fruit.faces(idx)["normal01"], x, y, d, d, f"{prefix}f"))


def preview(background, back, wall_l, wall_r, floor, line, gen_body, gen_face, extra=""):
    """The skin-page thumbnail (a third of the play field), laid out like Kitchen's."""
    s = 1 / 3
    top = 1552 + 28 - 1080
    body = embed(background, 0, 0, 360, 640, "bg")
    body += embed(back, 110 * s, top * s, 860 * s, 1080 * s, "bk")
    for idx, x, y, r in ((10, 330, 1340, 210), (9, 740, 1370, 180), (7, 560, 1110, 140), (5, 820, 1040, 108),
                         (3, 300, 1060, 78), (1, 420, 970, 52)):
        body += fruit_with_face(idx, (x - r) * s, (y - r) * s, 2 * r * s, f"f{idx}")
    body += embed(wall_l, 70 * s, top * s, 40 * s, 1080 * s, "wl")
    body += embed(wall_r, 970 * s, top * s, 40 * s, 1080 * s, "wr")
    body += embed(floor, 70 * s, 1552 * s, 940 * s, 56 * s, "fl")
    body += embed(line, 110 * s, (top + 120) * s, 860 * s, 24 * s, "dl")
    body += embed(gen_body, 420 * s, 230 * s, 240 * s, 240 * s, "cb")
    body += embed(gen_face, 420 * s, 230 * s, 240 * s, 240 * s, "cf")
    return svg(360, 640, body + extra)


def simple_face(kind, cx, cy, ink, spread=32, size=1.0, blush="#FF8C8C", tear="#8FD8FF", mouth_dy=0):
    """The three dropper faces (normal, drop, bad) drawn around (cx, cy): round eyes and a smile, squeezed
    eyes and a shout, worried eyes with a sweat drop. Each theme picks its own ink and spacing."""
    from svgkit import circle, ellipse, path

    s = size
    out = ellipse(cx - spread * 1.7, cy + 14 * s, 15 * s, 8 * s, fill=blush, opacity=0.6)
    out += ellipse(cx + spread * 1.7, cy + 14 * s, 15 * s, 8 * s, fill=blush, opacity=0.6)

    def ln(d, w=7):
        return path(d, fill="none", stroke=ink, stroke_width=w * s, stroke_linecap="round", stroke_linejoin="round")

    my = cy + mouth_dy  # the mouth's reference height
    if kind == "normal":
        for sx in (-1, 1):
            x = cx + sx * spread
            out += ellipse(x, cy - 6 * s, 11 * s, 15 * s, fill=ink) + circle(x - 3 * s, cy - 12 * s, 4.5 * s, fill="#FFFFFF")
        out += ln(f"M {cx - 16 * s} {my + 14 * s} Q {cx} {my + 30 * s} {cx + 16 * s} {my + 14 * s}")
    elif kind == "drop":
        for sx in (-1, 1):
            x = cx + sx * spread
            out += ln(f"M {x - 12 * sx * s} {cy - 16 * s} L {x + 8 * sx * s} {cy - 6 * s} L {x - 12 * sx * s} {cy + 4 * s}")
        out += path(f"M {cx - 18 * s} {my + 12 * s} Q {cx} {my + 8 * s} {cx + 18 * s} {my + 12 * s} Q {cx + 16 * s} "
                    f"{my + 38 * s} {cx} {my + 38 * s} Q {cx - 16 * s} {my + 38 * s} {cx - 18 * s} {my + 12 * s} Z",
                    fill="#6A1C2C", stroke=ink, stroke_width=5 * s, stroke_linejoin="round")
        out += ellipse(cx, my + 31 * s, 9 * s, 5 * s, fill="#FF7A8C")
    else:
        for sx in (-1, 1):
            x = cx + sx * spread
            out += ellipse(x, cy - 2 * s, 9 * s, 12 * s, fill=ink) + circle(x - 2.5 * s, cy - 7 * s, 3.5 * s, fill="#FFFFFF")
            out += ln(f"M {x + sx * 16 * s} {cy - 18 * s} L {x - sx * 12 * s} {cy - 28 * s}", 6)
        out += ln(f"M {cx - 18 * s} {my + 26 * s} Q {cx - 9 * s} {my + 16 * s} {cx} {my + 22 * s} Q {cx + 9 * s} "
                  f"{my + 16 * s} {cx + 18 * s} {my + 26 * s}", 6)
        dx, dy = cx + spread * 2.2, cy - 34 * s
        out += path(f"M {dx} {dy - 16 * s} C {dx + 4 * s} {dy - 6 * s} {dx + 11 * s} {dy} {dx + 11 * s} {dy + 7 * s} "
                    f"A {11 * s} {11 * s} 0 0 1 {dx - 11 * s} {dy + 7 * s} C {dx - 11 * s} {dy} {dx - 4 * s} "
                    f"{dy - 6 * s} {dx} {dy - 16 * s} Z", fill=tear, stroke="#2F7FC0", stroke_width=3,
                    stroke_linejoin="round")
    return out


def build_background(module, body, face):
    """Writes a themed background from its module: the Kitchen's twelve sprite names drawn by the module's
    background, floor, wall, back_panel, danger_line, danger_zone and warning_sign, the dropper `body`
    with its three `face(kind)` expressions, the 360 x 640 preview and the stage template."""
    atlas = module.ATLAS
    write(atlas, "background", module.background())
    write(atlas, "box_floor", module.floor())
    write(atlas, "box_wall_left", module.wall("left"))
    write(atlas, "box_wall_right", module.wall("right"))
    write(atlas, "box_back", module.back_panel())
    write(atlas, "danger_line", module.danger_line())
    write(atlas, "danger_zone", module.danger_zone())
    write(atlas, "danger_sign", module.warning_sign())
    write(atlas, "generator_body", body())
    for kind in ("normal", "drop", "bad"):
        write(atlas, f"generator_face_{kind}", face(kind))
    write("ShopAtlas", "bg_" + module.NAME,
          preview(module.background(), module.back_panel(), module.wall("left"), module.wall("right"),
                  module.floor(), module.danger_line(), body(), face("normal")))
    write_stage(stage_template(module.NAME, atlas, module.LOBBY["UIBGColor"]))
