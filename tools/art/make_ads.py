"""Regenerate the house adverts: assets/ads/<id>_card.svg (1080 x 1920, full screen),
<id>_banner.svg (1080 x 150 strip), <id>_mrec.svg (300 x 250) and assets/ads/inventory.json.

  python3 tools/art/make_ads.py

The art carries no text: the game writes the title, the caption and the countdown over it in its
own font, so a card reads the same in every language.
"""

import json
import math
import os

from svgkit import circle, fmt, group, linear, path, radial, rect, rounded_star, svg, lighten, darken

ADS_ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", "assets", "ads"))

# id, title, caption, link, sky colours, accent, what the card shows
# What the banner's button says; the skins and backgrounds are got, the other game is played.
ACTIONS = {"game_fernwick": "Play"}

CARDS = [
    ("skin_animal", "Animal Friends skin", "Merge the cutest faces", "https://vexa.example/skins/animal",
     ("#FFD36E", "#FF8A5B"), "#FFF4D6", "animal"),
    ("skin_planet", "Planet skin", "Merge your way to the sun", "https://vexa.example/skins/planet",
     ("#3B2E7E", "#7A5CFF"), "#FFE66E", "planet"),
    ("bg_mountain", "Mountain background", "Fresh air for your box", "https://vexa.example/backgrounds/mountain",
     ("#8FE3FF", "#4FB6E8"), "#FFFFFF", "mountain"),
    ("game_fernwick", "Fernwick", "Our other game: grow a forest", "https://vexa.example/other",
     ("#9BE58A", "#38B26B"), "#FFF7B0", "forest"),
]


def rays(cx, cy, colour, n=16, r=2400):
    parts = []
    for i in range(n):
        a0 = 2 * math.pi * i / n
        a1 = a0 + math.pi / n
        parts.append(
            path(f"M{fmt(cx)},{fmt(cy)} L{fmt(cx + r * math.cos(a0))},{fmt(cy + r * math.sin(a0))} "
                 f"L{fmt(cx + r * math.cos(a1))},{fmt(cy + r * math.sin(a1))} Z", fill=colour, opacity=0.18))
    return "".join(parts)


def motif(kind, cx, cy, s, accent):
    """The promoted thing, drawn around (cx, cy) at scale s (1 = a 300-pixel hero)."""
    if kind == "animal":
        face = circle(cx, cy, 150 * s, fill="url(#hero)")
        ears = circle(cx - 110 * s, cy - 110 * s, 55 * s, fill="url(#hero)") + circle(
            cx + 110 * s, cy - 110 * s, 55 * s, fill="url(#hero)")
        eyes = circle(cx - 50 * s, cy - 20 * s, 18 * s, fill="#3A2A1E") + circle(cx + 50 * s, cy - 20 * s, 18 * s,
                                                                                 fill="#3A2A1E")
        cheeks = circle(cx - 85 * s, cy + 35 * s, 22 * s, fill="#FF8FA3", opacity=0.7) + circle(
            cx + 85 * s, cy + 35 * s, 22 * s, fill="#FF8FA3", opacity=0.7)
        mouth = path(f"M{fmt(cx - 30 * s)},{fmt(cy + 40 * s)} Q{fmt(cx)},{fmt(cy + 75 * s)} "
                     f"{fmt(cx + 30 * s)},{fmt(cy + 40 * s)}", fill="none", stroke="#3A2A1E",
                     **{"stroke-width": fmt(8 * s), "stroke-linecap": "round"})
        return ears + face + eyes + cheeks + mouth
    if kind == "planet":
        ring = path(f"M{fmt(cx - 260 * s)},{fmt(cy + 30 * s)} Q{fmt(cx)},{fmt(cy + 150 * s)} "
                    f"{fmt(cx + 260 * s)},{fmt(cy - 30 * s)}", fill="none", stroke=accent,
                    **{"stroke-width": fmt(26 * s), "stroke-linecap": "round"})
        return circle(cx, cy, 150 * s, fill="url(#hero)") + ring + rounded_star(
            cx + 220 * s, cy - 200 * s, 40 * s, 18 * s, fill=accent)
    if kind == "mountain":
        return (path(f"M{fmt(cx - 300 * s)},{fmt(cy + 150 * s)} L{fmt(cx - 60 * s)},{fmt(cy - 170 * s)} "
                     f"L{fmt(cx + 160 * s)},{fmt(cy + 150 * s)} Z", fill="url(#hero)")
                + path(f"M{fmt(cx - 20 * s)},{fmt(cy + 150 * s)} L{fmt(cx + 140 * s)},{fmt(cy - 60 * s)} "
                       f"L{fmt(cx + 300 * s)},{fmt(cy + 150 * s)} Z", fill=darken("#7FC46A", 0.1))
                + path(f"M{fmt(cx - 60 * s)},{fmt(cy - 170 * s)} L{fmt(cx - 115 * s)},{fmt(cy - 98 * s)} "
                       f"L{fmt(cx - 8 * s)},{fmt(cy - 100 * s)} Z", fill="#FFFFFF")
                + circle(cx + 210 * s, cy - 190 * s, 60 * s, fill="#FFE066"))
    # forest
    trees = ""
    for dx, h in ((-170, 0.8), (0, 1.1), (170, 0.9)):
        x = cx + dx * s
        trees += rect(x - 18 * s, cy + 40 * s, 36 * s, 110 * s, rx=8 * s, fill="#8A5A3C")
        trees += circle(x, cy - 30 * s * h, 110 * s * h, fill="url(#hero)")
    return trees + circle(cx + 240 * s, cy - 230 * s, 55 * s, fill=accent)


def defs(sky, kind):
    hero = {"animal": ("#FFE3B5", "#F2A65A"), "planet": ("#FFB36B", "#E0563B"),
            "mountain": ("#9FD88A", "#4E9E52"), "forest": ("#7EDB7A", "#2E8E4E")}[kind]
    return linear("sky", [(0, sky[0]), (1, sky[1])]) + radial("hero", [(0, lighten(hero[0], 0.2)), (1, hero[1])])


def card(c):
    _, _, _, _, sky, accent, kind = c
    body = rect(0, 0, 1080, 1920, fill="url(#sky)") + rays(540, 760, "#FFFFFF")
    body += motif(kind, 540, 760, 1.6, accent)
    # the ribbon under the title and the panel the countdown sits on
    body += rect(90, 1240, 900, 300, rx=60, fill="#FFFFFF", opacity=0.92)
    body += rect(340, 1600, 400, 140, rx=70, fill=accent, stroke=darken(accent, 0.25), **{"stroke-width": "8"})
    for x, y, r in ((150, 260, 26), (930, 420, 20), (170, 1120, 18), (900, 1130, 30)):
        body += rounded_star(x, y, r, r * 0.45, fill="#FFFFFF", opacity=0.8)
    return svg(1080, 1920, body, defs(sky, kind))


def banner(c):
    _, _, _, _, sky, accent, kind = c
    body = rect(0, 0, 1080, 150, fill="url(#sky)") + group(motif(kind, 110, 80, 0.3, accent))
    body += rect(860, 30, 190, 90, rx=45, fill=accent, stroke=darken(accent, 0.25), **{"stroke-width": "4"})
    return svg(1080, 150, body, defs(sky, kind))


def mrec(c):
    _, _, _, _, sky, accent, kind = c
    body = rect(0, 0, 300, 250, rx=24, fill="url(#sky)") + rays(150, 100, "#FFFFFF", r=400)
    body += motif(kind, 150, 100, 0.42, accent)
    body += rect(20, 180, 260, 56, rx=28, fill="#FFFFFF", opacity=0.92)
    return svg(300, 250, body, defs(sky, kind))


def main():
    os.makedirs(ADS_ROOT, exist_ok=True)
    inventory = {"cards": []}
    for c in CARDS:
        cid, title, caption, link = c[:4]
        for suffix, make in (("card", card), ("banner", banner), ("mrec", mrec)):
            with open(os.path.join(ADS_ROOT, f"{cid}_{suffix}.svg"), "w", encoding="utf-8") as f:
                f.write(make(c))
        inventory["cards"].append({"id": cid, "art": f"ads/{cid}", "title": title, "caption": caption, "link": link,
                                   "action": ACTIONS.get(cid, "Get it"),
                                   "formats": ["interstitial", "rewarded", "banner", "mrec"]})
    with open(os.path.join(ADS_ROOT, "inventory.json"), "w", encoding="utf-8") as f:
        json.dump(inventory, f, indent=2)
        f.write("\n")
    print(f"{len(CARDS)} house adverts written to {ADS_ROOT}")


if __name__ == "__main__":
    main()
