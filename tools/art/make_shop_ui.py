"""Shop and skin page art: the skin and background cards (plate, the in-use glow, the dim of a look not
owned yet), the gold price tag and the advert tag, the in-use and owned badges, the shop's item row and
icon well, the free-coin offer's plate and its sold-out stamp, the preview box, and the stand-in of a
look whose art is missing.

  python3 tools/art/make_shop_ui.py        # writes assets/art/Atlas/ShopUIAtlas

Nine-slice pieces keep their curves inside the border listed in NINE_SLICE; the same borders go to
ShopUIAtlas/atlas.json in the runtime's order (left, bottom, right, top). Sizes are reference pixels
of 1080 x 1920; the cards are drawn about 470 x 560, rows about 980 x 230.
"""

import json
import math
import os

from make_icons import EDGE
from svgkit import ART_ROOT, circle, darken, ellipse, lighten, linear, path, poly, radial, rect, star, svg, write

ATLAS = "ShopUIAtlas"

# name: (left, top, right, bottom) border in viewBox units
NINE_SLICE = {
    "card": (48, 48, 48, 60),
    "card_selected": (56, 56, 56, 68),
    "card_dim": (48, 48, 48, 60),
    "price_tag": (44, 30, 44, 38),
    "ad_tag": (44, 30, 44, 38),
    "item_row": (56, 52, 56, 64),
    "offer_plate": (64, 64, 64, 76),
    "preview_box": (60, 60, 60, 72),
    "photo_frame": (28, 28, 28, 28),
}


def plate(w, h, radius, lip, face, lip_col, rim=None, shine=0.3, edge=EDGE, defs=""):
    """A rounded plate on a darker lip, outlined like the rest of the interface."""
    body = rect(3, lip + 3, w - 6, h - lip - 6, radius, fill=lip_col, stroke=edge, stroke_width=6)
    body += rect(3, 3, w - 6, h - lip - 6, radius, fill=face, stroke=edge, stroke_width=6)
    if rim:
        body += rect(11, 11, w - 22, h - lip - 22, radius - 8, fill="none", stroke=rim, stroke_width=5)
    if shine:
        body += rect(radius * 0.8, 14, w - radius * 1.6, (h - lip) * 0.12, (h - lip) * 0.06, fill="#FFFFFF",
                     opacity=shine)
    return svg(w, h, body, defs)


def card():
    """A look's card: warm cream with a honey lip, 160 x 200."""
    d = linear("cf", [(0, "#FFFDF6"), (1, "#FFF0D6")])
    return plate(160, 200, 40, 14, "url(#cf)", "#E9C58E", rim="#FFFFFF", shine=0.5, defs=d)


def card_selected():
    """Laid over the card in use: a thick orange glow rim with sparkles at two corners, 176 x 216."""
    body = rect(5, 5, 166, 190, 48, fill="none", stroke="#FFB43A", stroke_width=10)
    body += rect(12, 12, 152, 176, 42, fill="none", stroke="#FFE27A", stroke_width=4, opacity=0.9)
    body += star(150, 22, 16, 6, fill="#FFF6C4", stroke="#E89B00", stroke_width=3)
    body += star(26, 178, 12, 5, fill="#FFF6C4", stroke="#E89B00", stroke_width=3)
    return svg(176, 216, body)


def card_dim():
    """Laid over a look not owned yet: a soft veil that keeps the picture readable, 160 x 200."""
    body = rect(3, 3, 154, 180, 40, fill="#6B5A4E", opacity=0.28)
    return svg(160, 200, body)


def tag(w, h, face, lip, rim):
    body = rect(0, 8, w, h - 8, h / 2 - 4, fill=lip)
    body += rect(0, 0, w, h - 8, h / 2 - 4, fill=face, stroke=darken(lip, 0.25), stroke_width=5)
    body += rect(6, 6, w - 12, h - 20, h / 2 - 10, fill="none", stroke=rim, stroke_width=4)
    body += rect(h * 0.5, 9, w - h, (h - 8) * 0.22, (h - 8) * 0.11, fill="#FFFFFF", opacity=0.4)
    return svg(w, h, body)


def price_tag():
    """The gold price: a sunny pill (the coin and the number are drawn over it), 160 x 88."""
    return tag(160, 88, "#FFD84A", "#E89B00", "#FFF1A8")


def ad_tag():
    """The advert price: a violet pill (the advert icon and "Free" are drawn over it), 160 x 88."""
    return tag(160, 88, "#A77BFF", "#6A3FD1", "#D5C2FF")


def badge_selected():
    """The in-use badge: a green disc with a white tick, 128 x 128."""
    d = radial("bs", [(0, "#9BEB8E"), (0.7, "#5CCB5F"), (1, "#3A9C40")], 0.38, 0.3, 0.8)
    body = circle(64, 66, 54, fill="#2E7D32")
    body += circle(64, 60, 54, fill="url(#bs)", stroke=EDGE, stroke_width=6)
    body += path("M 36 62 L 56 82 L 94 42", fill="none", stroke="#FFFFFF", stroke_width=16, stroke_linecap="round",
                 stroke_linejoin="round")
    body += ellipse(44, 34, 14, 7, fill="#FFFFFF", opacity=0.5, transform="rotate(-30 44 34)")
    return svg(128, 128, body, d)


def badge_lock():
    """A look not owned yet: a padlock on a cream disc, 128 x 128."""
    body = circle(64, 66, 54, fill="#C9A77C")
    body += circle(64, 60, 54, fill="#FFF8EC", stroke=EDGE, stroke_width=6)
    body += path("M 46 58 L 46 46 Q 46 26 64 26 Q 82 26 82 46 L 82 58", fill="none", stroke=EDGE, stroke_width=12)
    body += path("M 46 58 L 46 46 Q 46 26 64 26 Q 82 26 82 46 L 82 58", fill="none", stroke="#B9BFC9", stroke_width=5)
    body += rect(36, 54, 56, 44, 11, fill="#FFCB2E", stroke=EDGE, stroke_width=6)
    body += circle(64, 72, 6, fill=EDGE) + rect(61, 74, 6, 12, 3, fill=EDGE)
    return svg(128, 128, body)


def item_row():
    """A shop row: cream with a honey lip, 200 x 180."""
    d = linear("rf", [(0, "#FFFDF6"), (1, "#FFF3DE")])
    return plate(200, 180, 48, 14, "url(#rf)", "#E9C58E", rim="#FFFFFF", shine=0.45, defs=d)


def icon_well():
    """The round well behind an item icon: a soft peach dish with an inner shade, 200 x 200."""
    d = radial("iw", [(0, "#FFFFFF"), (0.6, "#FFF0D9"), (1, "#FFD9A8")], 0.5, 0.42, 0.62)
    body = circle(100, 106, 88, fill="#E9C58E")
    body += circle(100, 100, 88, fill="url(#iw)", stroke=EDGE, stroke_width=6)
    body += circle(100, 100, 76, fill="none", stroke="#FFFFFF", stroke_width=4, opacity=0.8)
    return svg(200, 200, body, d)


def offer_plate():
    """The free-coin offer: a golden sunburst plate, 240 x 240."""
    d = radial("op", [(0, "#FFF7C8"), (0.6, "#FFE07A"), (1, "#FFC83D")], 0.5, 0.35, 0.9)
    body = rect(3, 17, 234, 220, 60, fill="#E89B00", stroke=EDGE, stroke_width=6)
    body += rect(3, 3, 234, 220, 60, fill="url(#op)", stroke=EDGE, stroke_width=6)
    body += rect(13, 13, 214, 200, 52, fill="none", stroke="#FFF6C4", stroke_width=5)
    body += rect(48, 16, 144, 22, 11, fill="#FFFFFF", opacity=0.45)
    return svg(240, 240, body, d)


def sunburst():
    """Rays behind the offer's coin pile, 320 x 320 (drawn faint)."""
    body = ""
    for k in range(12):
        a0 = math.radians(k * 30 - 7)
        a1 = math.radians(k * 30 + 7)
        body += path(poly([(160, 160), (160 + 160 * math.cos(a0), 160 + 160 * math.sin(a0)),
                           (160 + 160 * math.cos(a1), 160 + 160 * math.sin(a1))]), fill="#FFFFFF", opacity=0.55)
    body += circle(160, 160, 70, fill="#FFFFFF", opacity=0.5)
    return svg(320, 320, body)


def soldout_stamp():
    """The sold-out block's stamp: a red rounded ribbon, tilted, with stars, 420 x 150 (the words go over it)."""
    body = rect(20, 26, 380, 96, 30, fill="#B8232F", transform="rotate(-6 210 74)")
    body += rect(20, 18, 380, 96, 30, fill="#FF5A5A", stroke=EDGE, stroke_width=6, transform="rotate(-6 210 66)")
    body += rect(34, 30, 352, 72, 22, fill="none", stroke="#FFD0D0", stroke_width=4, transform="rotate(-6 210 66)")
    body += star(28, 36, 18, 7, fill="#FFE066", stroke=EDGE, stroke_width=3)
    body += star(394, 110, 14, 6, fill="#FFE066", stroke=EDGE, stroke_width=3)
    return svg(420, 150, body)


def preview_box():
    """The preview's box: a wooden frame round a pale sky, 240 x 240."""
    d = linear("pb", [(0, "#E9F6FF"), (1, "#FFF7E6")])
    body = rect(3, 17, 234, 220, 52, fill="#A4683E", stroke=EDGE, stroke_width=6)
    body += rect(3, 3, 234, 220, 52, fill="#D9995E", stroke=EDGE, stroke_width=6)
    body += rect(22, 22, 196, 182, 36, fill="url(#pb)", stroke=darken("#D9995E", 0.3), stroke_width=5)
    body += rect(60, 8, 120, 8, 4, fill="#FFFFFF", opacity=0.4)
    return svg(240, 240, body, d)


def photo_frame():
    """A thin white frame round a background's picture, 120 x 120."""
    body = rect(4, 4, 112, 112, 20, fill="none", stroke="#FFFFFF", stroke_width=8)
    body += rect(2, 2, 116, 116, 22, fill="none", stroke=EDGE, stroke_width=4)
    return svg(120, 120, body)


def missing_art():
    """Stand-in for a look whose art is not there: a grey card with a dashed fruit outline, 256 x 256."""
    body = rect(8, 8, 240, 240, 44, fill="#E4E1DD", stroke="#B7B1AA", stroke_width=6)
    body += circle(128, 136, 66, fill="#D3CEC8", stroke="#A29B93", stroke_width=6, stroke_dasharray="16 12")
    body += path("M 128 70 Q 134 50 152 44", fill="none", stroke="#A29B93", stroke_width=8, stroke_linecap="round")
    body += ellipse(160, 52, 18, 9, fill="#C7C1BA", transform="rotate(-25 160 52)")
    body += path("M 108 120 Q 108 100 128 100 Q 148 100 148 118 Q 148 132 130 138 L 130 152", fill="none",
                 stroke="#9A938B", stroke_width=10, stroke_linecap="round")
    body += circle(130, 174, 7, fill="#9A938B")
    return svg(256, 256, body)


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
    write(ATLAS, "card", card())
    write(ATLAS, "card_selected", card_selected())
    write(ATLAS, "card_dim", card_dim())
    write(ATLAS, "price_tag", price_tag())
    write(ATLAS, "ad_tag", ad_tag())
    write(ATLAS, "badge_selected", badge_selected())
    write(ATLAS, "badge_lock", badge_lock())
    write(ATLAS, "item_row", item_row())
    write(ATLAS, "icon_well", icon_well())
    write(ATLAS, "offer_plate", offer_plate())
    write(ATLAS, "sunburst", sunburst())
    write(ATLAS, "soldout_stamp", soldout_stamp())
    write(ATLAS, "preview_box", preview_box())
    write(ATLAS, "photo_frame", photo_frame())
    write(ATLAS, "missing_art", missing_art())
    write_borders()


if __name__ == "__main__":
    build()
