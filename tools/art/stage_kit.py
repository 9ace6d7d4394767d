"""Stage templates of the backgrounds, written from the Kitchen stage so that every background plays
the same: the box geometry, colliders, slots and controllers are Kitchen's; only the sprites, the
camera's clear colour and decorative children differ.

Also the common preview layout of a background (the 360 x 640 skin-page thumbnail).
"""

import copy
import json
import os

import make_fruit
from svgkit import embed, svg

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


def stage_template(name, atlas, clear_colour, keep=()):
    """Kitchen's stage with its sprites taken from `atlas`, except the sprite names in `keep`, which
    stay Kitchen's."""
    doc = copy.deepcopy(kitchen())
    doc["name"] = name
    doc["components"][0]["m_bgType"] = name
    kept = {}

    def remember(node):
        if isinstance(node, dict):
            s = node.get("sprite")
            if isinstance(s, str) and s.split("/", 1)[-1] in keep:
                kept[id(node)] = s
            for v in node.values():
                remember(v)
        elif isinstance(node, list):
            for v in node:
                remember(v)

    remember(doc)
    _retarget(doc, atlas)

    def restore(node):
        if isinstance(node, dict):
            if id(node) in kept:
                node["sprite"] = kept[id(node)]
            for v in node.values():
                restore(v)
        elif isinstance(node, list):
            for v in node:
                restore(v)

    restore(doc)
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
