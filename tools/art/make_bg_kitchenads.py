"""KitchenAds: the Kitchen with divers. The chef holds a springboard out to the right; on it stands
one of eleven little divers, one per fruit size, hugging the held fruit. A drop makes the diver
spring, somersault and dive; the fruit is let go where the chef would have held it.

Writes the divers and boards (BG_KitchenAds), the stage template (Kitchen's box, slots and colliders,
with the diver drop controller), the divers' animation clips (assets/anim/KitchenAds) and the
skin-page preview. The background, box and chef are Kitchen's sprites.

Diver sprites: `diver_NN` (the body, behind the fruit) and `diver_NN_arms` (the arms, over it), the
same canvas, with the fruit's centre at FRUIT_AT[NN] from the canvas centre (reference pixels, y
down). The game draws the skin's own fruit between them.
"""

import json
import math
import os

import make_shop
import stage_kit
from svgkit import circle, darken, ellipse, embed, fmt, group, lighten, linear, path, rect, star, svg, write

ATLAS = "BG_KitchenAds"
ANIM_DIR = os.path.join(stage_kit.ASSETS, "anim", "KitchenAds")

INK = "#3A2A2E"
BOARD_TOP = -1.08  # the board's top in the generator's frame (world units): at the chef's hands
BOARD_LEFT, BOARD_RIGHT = -0.6, 1.9
BOARD_H_PX = 40

# name, cap, suit, suit pattern, skin, extra
DIVERS = [
    ("Pip", "#FF5A6E", "#3FA9F5", "stripes", "#FFD9B8", "goggles"),
    ("Tuck", "#FFC83D", "#FF7B4A", "dots", "#F2C29A", "none"),
    ("Mo", "#7C5CFF", "#4CD6A8", "plain", "#C98E62", "goggles"),
    ("Juno", "#2EC4B6", "#FF6FAE", "star", "#FFE1C6", "flower"),
    ("Bix", "#FF8A3D", "#2F6FE0", "stripes", "#8D5A3C", "snorkel"),
    ("Lulu", "#FF6FAE", "#FFD23F", "dots", "#FFD2B0", "floaties"),
    ("Ozzie", "#43B049", "#E8403A", "plain", "#E7B48C", "goggles"),
    ("Wren", "#3F5BD8", "#FFFFFF", "stripes", "#B97A50", "flower"),
    ("Kit", "#E8403A", "#8A5CFF", "star", "#FFDCC0", "snorkel"),
    ("Bea", "#FFD23F", "#2EC4B6", "dots", "#A8693F", "floaties"),
    ("Captain", "#1F3A93", "#FF5A6E", "stripes", "#F0BE96", "goggles"),
]


def geometry(i):
    """Sizes of diver i in reference pixels, origin at the feet, y down."""
    r = stage_kit.FRUIT_RADIUS[i] * stage_kit.PX_PER_UNIT
    s = 1.0 + r / 200
    hr = 22 * s
    fy = -max(56 * s, r + 4)
    hy = min(-96 * s, fy - r - 0.5 * hr)
    half_w = max(r, 22 * s) + 22 * s
    top = hy - hr - 16 * s
    bottom = 10 * s
    w = 2 * math.ceil(half_w + 6)
    h = 2 * math.ceil((bottom - top) / 2 + 4)
    oy = h / 2 - (top + bottom) / 2  # canvas y of the feet
    return dict(r=r, s=s, hr=hr, fy=fy, hy=hy, w=w, h=h, ox=w / 2, oy=oy)


def diver_x(i):
    """Where diver i stands on the board, in the generator's frame: farther out for larger fruits,
    so the chef's face stays in view."""
    return 0.9 + 0.5 * stage_kit.FRUIT_RADIUS[i]


def suit_pattern(kind, col, x0, y0, w, h, s, cid):
    clip = f'<clipPath id="{cid}"><rect x="{fmt(x0)}" y="{fmt(y0)}" width="{fmt(w)}" height="{fmt(h)}" rx="{fmt(12 * s)}"/></clipPath>'
    out = ""
    lite = lighten(col, 0.55) if col != "#FFFFFF" else "#3FA9F5"
    if kind == "stripes":
        for j in range(-1, 8):
            y = y0 + j * 14 * s
            out += rect(x0 - 4, y, w + 8, 6 * s, 0, fill=lite)
    elif kind == "dots":
        for j in range(0, 6):
            for q in range(0, 5):
                out += circle(x0 + (q + 0.5 * (j % 2)) * 12 * s, y0 + 6 * s + j * 12 * s, 3.2 * s, fill=lite)
    elif kind == "star":
        out += star(x0 + w / 2, y0 + h * 0.42, 11 * s, fill="#FFF3A0", stroke=darken(col, 0.3), stroke_width=2)
    return clip, group(out, clip_path=f"url(#{cid})")


def diver_body(i):
    g = geometry(i)
    name, cap, suit, pattern, skin, extra = DIVERS[i]
    s, hr, hy = g["s"], g["hr"], g["hy"]
    edge = darken(skin, 0.45)
    defs = linear("suit", [(0, lighten(suit, 0.2)), (1, darken(suit, 0.12))])
    b = ""
    # legs and feet (flippers for the snorkel divers)
    for sx in (-1, 1):
        x = sx * 9 * s
        b += rect(x - 5.5 * s, -34 * s, 11 * s, 30 * s, 5 * s, fill=skin, stroke=edge, stroke_width=3)
        if extra == "snorkel":
            b += path(f"M {fmt(x - 6 * s)} {fmt(-6 * s)} L {fmt(x + sx * 16 * s)} {fmt(6 * s)} L {fmt(x - sx * 6 * s)} "
                      f"{fmt(8 * s)} Z", fill="#2EC4B6", stroke=darken("#2EC4B6", 0.4), stroke_width=3,
                      stroke_linejoin="round")
        else:
            b += ellipse(x + sx * 3 * s, -3 * s, 9 * s, 5.5 * s, fill=skin, stroke=edge, stroke_width=3)
    # torso in its swimsuit, from the neck to the hips
    t0 = hy + hr * 0.7
    t1 = -28 * s
    tw = 40 * s
    b += rect(-tw / 2, t0, tw, t1 - t0, 12 * s, fill="url(#suit)", stroke=darken(suit, 0.45), stroke_width=3)
    clip, pat = suit_pattern(pattern, suit, -tw / 2, t0, tw, t1 - t0, s, "sp")
    defs += clip
    b += pat
    # head
    b += circle(0, hy, hr, fill=skin, stroke=edge, stroke_width=3.5)
    b += ellipse(-hr * 0.95, hy + 2, 4 * s, 6 * s, fill=skin, stroke=edge, stroke_width=2.5)
    b += ellipse(hr * 0.95, hy + 2, 4 * s, 6 * s, fill=skin, stroke=edge, stroke_width=2.5)
    # swim cap over the top of the head, with a shine
    b += path(f"M {fmt(-hr - 1.5)} {fmt(hy + 1)} A {fmt(hr + 1.5)} {fmt(hr + 2.5)} 0 0 1 {fmt(hr + 1.5)} {fmt(hy + 1)} "
              f"Q 0 {fmt(hy - hr * 0.25)} {fmt(-hr - 1.5)} {fmt(hy + 1)} Z", fill=cap, stroke=darken(cap, 0.4),
              stroke_width=3, stroke_linejoin="round")
    b += path(f"M {fmt(-hr * 0.55)} {fmt(hy - hr * 0.55)} Q {fmt(-hr * 0.2)} {fmt(hy - hr * 0.85)} {fmt(hr * 0.2)} "
              f"{fmt(hy - hr * 0.82)}", fill="none", stroke="#FFFFFF", stroke_width=4 * s, stroke_linecap="round",
              opacity=0.55)
    # face: the eyes sit above the fruit's top, the mouth may hide behind it
    ey = hy - hr * 0.05
    if extra in ("goggles", "snorkel"):
        band = "#2F3A4A"
        b += path(f"M {fmt(-hr)} {fmt(ey)} L {fmt(hr)} {fmt(ey)}", stroke=band, stroke_width=4 * s)
        for sx in (-1, 1):
            b += circle(sx * hr * 0.4, ey, hr * 0.3, fill="#BFEFFF", stroke=band, stroke_width=3.5 * s)
            b += circle(sx * hr * 0.4, ey + 1, hr * 0.12, fill=INK)
            b += circle(sx * hr * 0.4 - hr * 0.08, ey - hr * 0.1, hr * 0.07, fill="#FFFFFF")
        if extra == "snorkel":
            b += path(f"M {fmt(hr * 0.85)} {fmt(ey)} L {fmt(hr * 1.05)} {fmt(hy - hr * 1.25)}", fill="none",
                      stroke="#FFC83D", stroke_width=5 * s, stroke_linecap="round")
            b += rect(hr * 0.95, hy - hr * 1.45, 8 * s, 7 * s, 3 * s, fill="#FF5A6E")
    else:
        for sx in (-1, 1):
            b += ellipse(sx * hr * 0.38, ey, hr * 0.12, hr * 0.17, fill=INK)
            b += circle(sx * hr * 0.38 - hr * 0.04, ey - hr * 0.07, hr * 0.05, fill="#FFFFFF")
    b += ellipse(-hr * 0.62, ey + hr * 0.3, hr * 0.16, hr * 0.09, fill="#FF8C8C", opacity=0.6)
    b += ellipse(hr * 0.62, ey + hr * 0.3, hr * 0.16, hr * 0.09, fill="#FF8C8C", opacity=0.6)
    b += path(f"M {fmt(-hr * 0.22)} {fmt(ey + hr * 0.36)} Q 0 {fmt(ey + hr * 0.6)} {fmt(hr * 0.22)} {fmt(ey + hr * 0.36)}",
              fill="none", stroke=INK, stroke_width=3 * s, stroke_linecap="round")
    if extra == "flower":
        fx, fyy = hr * 0.6, hy - hr * 0.7
        for a in range(5):
            ang = math.radians(a * 72)
            b += circle(fx + 5 * s * math.cos(ang), fyy + 5 * s * math.sin(ang), 4 * s, fill="#FFFFFF",
                        stroke="#E89AB8", stroke_width=1.5)
        b += circle(fx, fyy, 3.2 * s, fill="#FFC83D")
    out = group(b, transform=f"translate({fmt(g['ox'])} {fmt(g['oy'])})")
    return svg(g["w"], g["h"], out, defs)


def diver_arms(i):
    """The arms hugging the fruit, drawn over it; water wings on the floaties divers."""
    g = geometry(i)
    name, cap, suit, pattern, skin, extra = DIVERS[i]
    s, r, fy, hy, hr = g["s"], g["r"], g["fy"], g["hy"], g["hr"]
    edge = darken(skin, 0.45)
    b = ""
    for sx in (-1, 1):
        shx, shy = sx * 17 * s, hy + hr + 6 * s
        out_x = sx * (r + 8 * s)
        hx, hyy = sx * (r * 0.8), fy + r * 0.32
        d = f"M {fmt(shx)} {fmt(shy)} Q {fmt(out_x)} {fmt(fy - r * 0.3)} {fmt(hx)} {fmt(hyy)}"
        b += path(d, fill="none", stroke=edge, stroke_width=13 * s, stroke_linecap="round")
        b += path(d, fill="none", stroke=skin, stroke_width=8 * s, stroke_linecap="round")
        if extra == "floaties":
            mx, my = (shx + 2 * out_x + hx) / 4, (shy + 2 * (fy - r * 0.3) + hyy) / 4
            b += ellipse(mx, my, 11 * s, 8 * s, fill="#FF8A3D", stroke=darken("#FF8A3D", 0.35), stroke_width=3)
            b += ellipse(mx - 3 * s, my - 3 * s, 4 * s, 2.2 * s, fill="#FFFFFF", opacity=0.7)
        b += circle(hx, hyy, 7 * s, fill=skin, stroke=edge, stroke_width=3)
    out = group(b, transform=f"translate({fmt(g['ox'])} {fmt(g['oy'])})")
    return svg(g["w"], g["h"], out)


def board_size():
    return round((BOARD_RIGHT - BOARD_LEFT) * stage_kit.PX_PER_UNIT), BOARD_H_PX


def diving_board(bend=0.0):
    """A pool springboard in white and blue with a grippy top; `bend` dips its free (right) end."""
    w, h = board_size()
    drop = bend * 14
    defs = linear("plank", [(0, "#FFFFFF"), (0.5, "#EAF6FF"), (1, "#B9D9F0")])
    top = 6
    d = (f"M 6 {top} L {w - 10} {fmt(top + drop)} Q {w - 2} {fmt(top + drop)} {w - 2} {fmt(top + 8 + drop)} "
         f"L {w - 2} {fmt(top + 20 + drop)} Q {w - 2} {fmt(top + 26 + drop)} {w - 10} {fmt(top + 26 + drop)} "
         f"L 6 {top + 26} Q 2 {top + 26} 2 {top + 20} L 2 {top + 6} Q 2 {top} 6 {top} Z")
    body = path(d, fill="url(#plank)", stroke="#2F6FB0", stroke_width=4, stroke_linejoin="round")
    body += path(f"M 10 {top + 19} L {w - 12} {fmt(top + 19 + drop)}", stroke="#3FA9F5", stroke_width=6,
                 stroke_linecap="round")
    for q in range(8, w - 20, 22):
        yy = top + 6 + drop * q / w
        body += path(f"M {q} {fmt(yy)} L {q + 10} {fmt(yy)}", stroke="#9CC6E8", stroke_width=3, stroke_linecap="round")
    return svg(w, h, body, defs)


def splash():
    """Drops thrown up as the diver leaves the board."""
    s = 128
    body = ""
    for a, ln, rr in ((-150, 44, 9), (-120, 52, 11), (-90, 56, 12), (-60, 52, 11), (-30, 44, 9)):
        ang = math.radians(a)
        body += circle(64 + ln * math.cos(ang), 100 + ln * math.sin(ang), rr, fill="#8FD8FF", stroke="#2F7FC0",
                       stroke_width=3)
    return svg(s, s, body)


# ---- stage template and clips --------------------------------------------------------------


def units(px):
    return px / stage_kit.PX_PER_UNIT


def root_y(i):
    return BOARD_TOP + units(-geometry(i)["fy"])


def diver_node(i):
    g = geometry(i)
    nn = f"{i:02d}"
    # body and arms: the canvas centre relative to the fruit's centre, in units (y up)
    cx_off = 0.0
    cy_off = -units((g["h"] / 2) - (g["oy"] + g["fy"]))
    fruit_scale = stage_kit.FRUIT_RADIUS[i] / 1.28
    base = f"Generator/Divers/Diver{nn}/Pose/Fruit"
    fruit = {
        "name": "Fruit", "scale": [round(fruit_scale, 4), round(fruit_scale, 4), 1],
        "components": [
            {"type": "SpriteRenderer", "sprite": f"Fruit/body_{nn}", "sortingOrder": 33},
            {"type": "DiverFruit", "m_stepType": STEP_NAMES[i], "m_bodyRenderer": f"{base}#SpriteRenderer",
             "m_faceRenderer": f"{base}/Face#SpriteRenderer"},
        ],
        "children": [{"name": "Face", "components": [
            {"type": "SpriteRenderer", "sprite": f"Fruit/face_{nn}_normal01", "sortingOrder": 34}]}],
    }
    pose = {"name": "Pose", "children": [
        stage_kit.sprite_node("Body", f"{ATLAS}/diver_{nn}", 32, (cx_off, cy_off)),
        fruit,
        stage_kit.sprite_node("Arms", f"{ATLAS}/diver_{nn}_arms", 35, (cx_off, cy_off)),
    ]}
    board_cx = (BOARD_LEFT + BOARD_RIGHT) / 2
    spring = stage_kit.sprite_node("Spring", f"{ATLAS}/diving_board_bent", 29,
                                   (board_cx - diver_x(i), board_centre_y() - root_y(i)), active=False)
    splash_node = stage_kit.sprite_node("Splash", f"{ATLAS}/splash", 36, (0, BOARD_TOP - root_y(i) + 0.35),
                                        scale=0.6, active=False)
    return {
        "name": f"Diver{nn}", "active": False,
        "position": [round(diver_x(i), 4), round(root_y(i), 4), 0],
        "components": [
            {"type": "TweenScale", "playTime": 0.25, "tweenPlayType": "Once",
             "animationCurve": [[0, 0, 0, 2.4], [0.7, 1.08], [1, 1, 0, 0]],
             "startScale": [0.2, 0.2, 1], "endScale": [1, 1, 1]},
            {"type": "Animation", "clips": [f"KitchenAds/Idle{i + 1:04d}", f"KitchenAds/Diving{i + 1:04d}"],
             "clip": f"Idle{i + 1:04d}", "playAutomatically": False},
            {"type": "AnimatorReceiver"},
        ],
        "children": [pose, spring, splash_node],
    }


STEP_NAMES = [f"Step_{1 << i:04d}" for i in range(11)]

# The dive: crouch, spring, somersault towards the chef's hand slot; "Drop" lets the fruit go there.
# It lands before the drop controller's half-second wait brings the next fruit in.
DROP_AT = 0.40
HAND_Y = -1.7  # the hand slot (FirstParent) in the generator's frame


def idle_clip(i):
    return {
        "name": f"Idle{i + 1:04d}", "length": 1.6, "wrapMode": "Loop",
        "tracks": [
            {"path": "Pose", "property": "localPosition",
             "keys": [[0, [0, 0, 0]], [0.8, [0, 0.05, 0]], [1.6, [0, 0, 0]]]},
            {"path": "Pose", "property": "localScale",
             "keys": [[0, [1, 1, 1]], [0.8, [0.985, 1.02, 1]], [1.6, [1, 1, 1]]]},
            {"path": "Pose", "property": "localRotation.z", "keys": [[0, 0], [0.4, 2], [1.2, -2], [1.6, 0]]},
            {"path": "Pose", "property": "active", "keys": [[0, True]]},
            {"path": "Spring", "property": "active", "keys": [[0, False]]},
            {"path": "Splash", "property": "active", "keys": [[0, False]]},
        ],
        "events": [],
    }


def diving_clip(i):
    tx, ty = -diver_x(i), HAND_Y - root_y(i)
    return {
        "name": f"Diving{i + 1:04d}", "length": 0.6, "wrapMode": "Once",
        "tracks": [
            {"path": "Pose", "property": "localPosition",
             "keys": [[0, [0, 0, 0]], [0.08, [0, -0.1, 0]], [0.22, [round(tx * 0.35, 4), 0.6, 0]],
                      [DROP_AT, [round(tx, 4), round(ty, 4), 0]], [0.6, [round(tx, 4), round(ty - 0.6, 4), 0]]]},
            {"path": "Pose", "property": "localScale",
             "keys": [[0, [1, 1, 1]], [0.08, [1.08, 0.86, 1]], [0.16, [0.94, 1.08, 1]], [0.3, [1, 1, 1]]]},
            {"path": "Pose", "property": "localRotation.z", "keys": [[0, 0], [0.1, 0], [DROP_AT, 360]]},
            {"path": "Pose", "property": "active", "keys": [[0, True], [DROP_AT + 0.02, False]]},
            {"path": "Spring", "property": "active", "keys": [[0, True]]},
            {"path": "Spring", "property": "sprite",
             "keys": [[0, f"{ATLAS}/diving_board_bent"], [0.14, f"{ATLAS}/diving_board_bent"],
                      [0.2, f"{ATLAS}/diving_board"]]},
            {"path": "Splash", "property": "active", "keys": [[0, False], [0.1, True], [0.3, False]]},
            {"path": "Splash", "property": "localScale", "keys": [[0.1, [0.4, 0.4, 1]], [0.3, [0.8, 0.8, 1]]]},
            {"path": "Splash", "property": "color.a", "keys": [[0.1, 1], [0.3, 0]]},
        ],
        "events": [{"time": DROP_AT, "name": "Drop"}],
    }


def board_centre_y():
    # the sprite's centre: the plank's top (6 px down the sprite) at BOARD_TOP
    return BOARD_TOP - units(BOARD_H_PX / 2 - 6)


def stage():
    doc = stage_kit.stage_template("KitchenAds", "BG_Kitchen", "#FFE8C2")
    comps = doc["components"]
    comps[0]["m_stageControllers"][2] = "#StageController_Drop_Ads"
    drop = next(c for c in comps if c["type"] == "StageController_Drop")
    drop["type"] = "StageController_Drop_Ads"
    drop["m_divers"] = [f"Generator/Divers/Diver{i:02d}" for i in range(11)]
    drop["m_diverTweens"] = [f"Generator/Divers/Diver{i:02d}#TweenScale" for i in range(11)]
    drop["m_dropPower"] = 5
    drop["m_divingBoard"] = "Generator/DivingBoard"
    gen = stage_kit.child(doc, "Generator")
    board_cx = (BOARD_LEFT + BOARD_RIGHT) / 2
    gen["children"].append(stage_kit.sprite_node("DivingBoard", f"{ATLAS}/diving_board", 29,
                                                 (board_cx, board_centre_y())))
    gen["children"].append({"name": "Divers", "children": [diver_node(i) for i in range(11)]})
    return doc


def write_clips():
    os.makedirs(ANIM_DIR, exist_ok=True)
    for old in os.listdir(ANIM_DIR):
        os.remove(os.path.join(ANIM_DIR, old))
    for i in range(11):
        for clip in (idle_clip(i), diving_clip(i)):
            with open(os.path.join(ANIM_DIR, clip["name"] + ".json"), "w", encoding="utf-8") as f:
                json.dump(clip, f, indent=1)
                f.write("\n")


# ---- preview -------------------------------------------------------------------------------


def preview():
    """Kitchen's thumbnail with the chef's springboard and a diver hugging a mandarin."""
    s = 1 / 3
    px = stage_kit.PX_PER_UNIT
    gx, gy = 540, 230 + 120  # the chef's centre in the thumbnail's reference pixels
    body = embed(make_shop.bg_kitchen(), 0, 0, 360, 640, "kit")
    bw, bh = board_size()
    bx = gx + BOARD_LEFT * px
    by = gy - BOARD_TOP * px - 6
    body += embed(diving_board(), bx * s, by * s, bw * s, bh * s, "db")
    i = 3
    g = geometry(i)
    dx = gx + diver_x(i) * px
    feet = gy - BOARD_TOP * px
    x0, y0 = dx - g["ox"], feet - g["oy"]
    body += embed(diver_body(i), x0 * s, y0 * s, g["w"] * s, g["h"] * s, "dv")
    r = g["r"]
    body += stage_kit.fruit_with_face(i, (dx - r) * s, (feet + g["fy"] - r) * s, 2 * r * s, "hf")
    body += embed(diver_arms(i), x0 * s, y0 * s, g["w"] * s, g["h"] * s, "da")
    return svg(360, 640, body)


def build():
    for i in range(11):
        write(ATLAS, f"diver_{i:02d}", diver_body(i))
        write(ATLAS, f"diver_{i:02d}_arms", diver_arms(i))
    write(ATLAS, "diving_board", diving_board())
    write(ATLAS, "diving_board_bent", diving_board(1.0))
    write(ATLAS, "splash", splash())
    write("ShopAtlas", "bg_KitchenAds", preview())
    stage_kit.write_stage(stage())
    write_clips()


if __name__ == "__main__":
    build()
