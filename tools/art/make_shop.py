"""Previews for the shop and skin pages: the Fruit skin's card image and the Kitchen
background's thumbnail, composed from the real sprites so they never drift apart.
"""

import make_fruit
import make_kitchen as k
from svgkit import embed, rect, svg, write

ATLAS = "ShopAtlas"


def fruit_with_face(idx, x, y, d, face, prefix):
    return (embed(make_fruit.FRUITS[idx](), x, y, d, d, f"{prefix}b")
            + embed(make_fruit.faces(idx)[face], x, y, d, d, f"{prefix}f"))


def skin_fruit():
    body = rect(0, 0, 256, 256, 40, fill="#FFF1DC")
    body += fruit_with_face(10, 20, 96, 150, "normal01", "a")
    body += fruit_with_face(6, 150, 128, 100, "good", "b")
    body += fruit_with_face(3, 120, 40, 84, "normal01", "c")
    body += fruit_with_face(1, 42, 30, 70, "good", "d")
    body += fruit_with_face(0, 200, 70, 46, "normal01", "e")
    return svg(256, 256, body)


def bg_kitchen():
    """360 x 640 thumbnail (a third of the play field)."""
    s = 1 / 3
    top = 1552 + 28 - 1080
    body = embed(k.background(), 0, 0, 360, 640, "bg")
    body += embed(k.back_panel(), 110 * s, top * s, 860 * s, 1080 * s, "bk")
    for idx, x, y, r in ((10, 330, 1340, 210), (9, 740, 1370, 180), (7, 560, 1110, 140), (5, 820, 1040, 108),
                         (3, 300, 1060, 78), (1, 420, 970, 52)):
        body += fruit_with_face(idx, (x - r) * s, (y - r) * s, 2 * r * s, "normal01", f"f{idx}")
    body += embed(k.wall("left"), 70 * s, top * s, 40 * s, 1080 * s, "wl")
    body += embed(k.wall("right"), 970 * s, top * s, 40 * s, 1080 * s, "wr")
    body += embed(k.floor(), 70 * s, 1552 * s, 940 * s, 56 * s, "fl")
    body += embed(k.danger_line(), 110 * s, (top + 120) * s, 860 * s, 24 * s, "dl")
    body += embed(k.chef_body(), 420 * s, 230 * s, 240 * s, 240 * s, "cb")
    body += embed(k.chef_face("normal"), 420 * s, 230 * s, 240 * s, 240 * s, "cf")
    return svg(360, 640, body)


def build():
    write(ATLAS, "skin_Fruit", skin_fruit())
    write(ATLAS, "bg_Kitchen", bg_kitchen())


if __name__ == "__main__":
    build()
