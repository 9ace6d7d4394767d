"""Shared pieces of the character skins (Animal, Dessert, Halloween, Planet).

A skin sprite is the same 256 x 256 square as a Fruit sprite: the inscribed circle is the physics
circle, so each body touches all four edges and every ear, stem or flame stays inside the circle.
Faces reuse the Fruit skin's expressions (the player learns one set of moods), placed per body.
"""

import math

import make_fruit
from svgkit import circle, embed, fmt, group, path, radial, rect, svg

S = 256
C = 128
R_BODY = 124
OUTLINE_W = 8


def circle_d(r=R_BODY, cx=C, cy=C):
    return (f"M {fmt(cx - r)} {fmt(cy)} A {fmt(r)} {fmt(r)} 0 1 1 {fmt(cx + r)} {fmt(cy)} "
            f"A {fmt(r)} {fmt(r)} 0 1 1 {fmt(cx - r)} {fmt(cy)} Z")


def body(idx, shape_d, colours, outline, pattern="", details="", grad=None, shine=True, rim=0.16):
    """A body: gradient fill, a pattern clipped to the shape, rim shade, shine, outline, then
    details drawn on top (ears, stems) which must stay inside the circle themselves."""
    gid, cid = f"g{idx:02d}", f"c{idx:02d}"
    g = grad or radial(gid, [(0, colours[0]), (0.55, colours[1]), (1, colours[2])], cx=0.36, cy=0.3, r=0.78)
    defs = g + f'<clipPath id="{cid}"><path d="{shape_d}"/></clipPath>'
    out = path(shape_d, fill=f"url(#{gid})")
    if pattern:
        out += group(pattern, clip_path=f"url(#{cid})")
    if rim:
        defs += radial(f"rim{idx:02d}", [(0.72, "#000000", 0), (1, "#000000", rim)], cx=0.44, cy=0.4, r=0.62)
        out += path(shape_d, fill=f"url(#rim{idx:02d})")
    if shine:
        out += group(make_fruit.shine(), clip_path=f"url(#{cid})")
    out += path(shape_d, fill="none", stroke=outline, stroke_width=OUTLINE_W, stroke_linejoin="round")
    out += details
    return svg(S, S, out, defs)


def faces(layout):
    """The three face overlays for one size: layout = ((cx, cy), scale, blush colour)."""
    (cx, cy), s, bl = layout
    return {
        "normal01": svg(S, S, make_fruit.face_normal(cx, cy, s, bl)),
        "bad": svg(S, S, make_fruit.face_bad(cx, cy, s, bl)),
        "good": svg(S, S, make_fruit.face_good(cx, cy, s, bl)),
    }


def inside(x, y, margin=0.0):
    """True when (x, y) lies inside the physics circle (less `margin`)."""
    return math.hypot(x - C, y - C) <= R_BODY - margin


def shop_card(bodies, face_sets, background, decor=""):
    """The 256 x 256 shop card: five sizes of the skin piled on a tinted card."""
    out = rect(0, 0, 256, 256, 40, fill=background) + decor
    for i, (idx, x, y, d, face) in enumerate(((10, 20, 96, 150, "normal01"), (6, 150, 128, 100, "good"),
                                              (3, 120, 40, 84, "normal01"), (1, 42, 30, 70, "good"),
                                              (0, 200, 70, 46, "normal01"))):
        out += embed(bodies[idx](), x, y, d, d, f"s{i}b") + embed(face_sets(idx)[face], x, y, d, d, f"s{i}f")
    return svg(256, 256, out)


def build_skin(atlas, bodies, layout, shop_background, shop_decor=""):
    from svgkit import write

    for idx, fn in enumerate(bodies):
        write(atlas, f"body_{idx:02d}", fn())
        for kind, doc in faces(layout[idx]).items():
            write(atlas, f"face_{idx:02d}_{kind}", doc)
    write("ShopAtlas", f"skin_{atlas}",
          shop_card(bodies, lambda i: faces(layout[i]), shop_background, shop_decor))


def dots(points, r, **kw):
    return "".join(circle(x, y, r, **kw) for x, y in points)
