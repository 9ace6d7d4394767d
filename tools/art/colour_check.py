"""Can a player with red-green colour blindness tell neighbouring fruit sizes apart?

  python3 tools/art/colour_check.py [SKIN ...] [--markdown]

For every fruit skin folder under assets/art/Atlas (a folder holding body_00 .. body_10; Fruit
included) each body is rendered with rsvg-convert and its mean body colour taken (alpha-weighted
over the opaque pixels, averaged in linear RGB). The colour is then seen through deuteranopia
and protanopia (Machado, Oliveira and Fernandes 2009, severity 1.0, applied in linear RGB) and
the CIEDE2000 distance between each pair of neighbouring sizes computed. The table gives, per
skin and vision, the smallest neighbour distance and the pair it belongs to. The goal is 10; a
pair below it needs a marking or outline of its own, named in the notes (MARKINGS below).

Needs only rsvg-convert; the PNG is decoded here so the tool has no Python dependencies.
"""

import math
import os
import struct
import subprocess
import sys
import tempfile
import zlib

ART_ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "art",
                                         "Atlas"))
GOAL = 10.0
RENDER = 128

# What sets each size apart besides its colour, per skin (size 00 first).
MARKINGS = {
    "Fruit": ["stem and leaf", "seeds, leaf crown", "bloom dots, tendril", "pores, star calyx",
              "pointed tips", "cleft", "diamond grid, crown", "fuzz, round end", "dimple, big leaf", "net",
              "stripes"],
    "Slime": ["sprout", "bow", "daisy", "star clip", "cat ears", "top hat", "headphones", "wizard hat",
              "horned helmet", "flower crown", "royal crown"],
    "Winter": ["sparkles", "holly leaf", "six-point flake", "gold cap, zigzag band", "mitten: cuff, thumb, knit",
               "white belly, feet", "icing scallops", "red swirl", "top hat, scarf, nose", "globe on a base",
               "round ears, earmuffs"],
    "Fruit_US": ["star crown", "pink speckles", "twin stems, leaf", "cleft, bloom", "navel, pores", "apple dip",
                 "blush, two leaves", "pear neck", "pink cheek band", "net, ribs", "zigzag stripes"],
}

# Machado et al. 2009, severity 1.0, for linear RGB.
MACHADO = {
    "deutan": ((0.367322, 0.860646, -0.227968), (0.280085, 0.672501, 0.047413), (-0.011820, 0.042940, 0.968881)),
    "protan": ((0.152286, 1.052583, -0.204868), (0.114503, 0.786281, 0.099216), (-0.003882, -0.048116, 1.051998)),
}


# ---- PNG reading (8-bit RGBA as rsvg-convert writes it) ----------------------------------------


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
            if depth != 8 or colour != 6 or interlace:
                raise ValueError(f"{path}: expected 8-bit RGBA, not interlaced")
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b = prev[x]
            c = prev[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + ((a + b) >> 1)) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[x] = (line[x] + pred) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows


# ---- colour maths ------------------------------------------------------------------------------


def to_linear(c):
    c /= 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def mean_linear_rgb(path):
    _, _, rows = read_png(path)
    acc = [0.0, 0.0, 0.0]
    weight = 0.0
    lut = [to_linear(v) for v in range(256)]
    for row in rows:
        for x in range(0, len(row), 4):
            a = row[x + 3]
            if a < 128:
                continue
            w = a / 255.0
            acc[0] += lut[row[x]] * w
            acc[1] += lut[row[x + 1]] * w
            acc[2] += lut[row[x + 2]] * w
            weight += w
    return tuple(v / weight for v in acc)


def simulate(rgb, vision):
    if vision == "normal":
        return rgb
    m = MACHADO[vision]
    return tuple(min(1.0, max(0.0, sum(m[i][k] * rgb[k] for k in range(3)))) for i in range(3))


def lab(rgb):
    r, g, b = rgb
    x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047
    y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b
    z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116

    fx, fy, fz = f(x), f(y), f(z)
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


def ciede2000(lab1, lab2):
    l1, a1, b1 = lab1
    l2, a2, b2 = lab2
    c1, c2 = math.hypot(a1, b1), math.hypot(a2, b2)
    cm = (c1 + c2) / 2
    g = 0.5 * (1 - math.sqrt(cm ** 7 / (cm ** 7 + 25 ** 7)))
    a1p, a2p = a1 * (1 + g), a2 * (1 + g)
    c1p, c2p = math.hypot(a1p, b1), math.hypot(a2p, b2)
    h1p = math.degrees(math.atan2(b1, a1p)) % 360 if c1p else 0.0
    h2p = math.degrees(math.atan2(b2, a2p)) % 360 if c2p else 0.0
    dl = l2 - l1
    dc = c2p - c1p
    if c1p * c2p == 0:
        dh = 0.0
    else:
        dh = h2p - h1p
        if dh > 180:
            dh -= 360
        elif dh < -180:
            dh += 360
    dH = 2 * math.sqrt(c1p * c2p) * math.sin(math.radians(dh / 2))
    lm = (l1 + l2) / 2
    cmp_ = (c1p + c2p) / 2
    if c1p * c2p == 0:
        hm = h1p + h2p
    elif abs(h1p - h2p) <= 180:
        hm = (h1p + h2p) / 2
    else:
        hm = (h1p + h2p + 360) / 2 if h1p + h2p < 360 else (h1p + h2p - 360) / 2
    t = (1 - 0.17 * math.cos(math.radians(hm - 30)) + 0.24 * math.cos(math.radians(2 * hm))
         + 0.32 * math.cos(math.radians(3 * hm + 6)) - 0.20 * math.cos(math.radians(4 * hm - 63)))
    d_theta = 30 * math.exp(-(((hm - 275) / 25) ** 2))
    rc = 2 * math.sqrt(cmp_ ** 7 / (cmp_ ** 7 + 25 ** 7))
    sl = 1 + 0.015 * (lm - 50) ** 2 / math.sqrt(20 + (lm - 50) ** 2)
    sc = 1 + 0.045 * cmp_
    sh = 1 + 0.015 * cmp_ * t
    rt = -math.sin(math.radians(2 * d_theta)) * rc
    return math.sqrt((dl / sl) ** 2 + (dc / sc) ** 2 + (dH / sh) ** 2 + rt * (dc / sc) * (dH / sh))


# ---- the check ---------------------------------------------------------------------------------


def skin_folders():
    out = []
    for name in sorted(os.listdir(ART_ROOT)):
        folder = os.path.join(ART_ROOT, name)
        if all(os.path.exists(os.path.join(folder, f"body_{i:02d}.svg")) for i in range(11)):
            out.append(name)
    # Fruit first: it is the reference skin
    return sorted(out, key=lambda n: (n != "Fruit", n))


def body_colours(skin, tmp):
    colours = []
    for i in range(11):
        png = os.path.join(tmp, f"{skin}_{i:02d}.png")
        subprocess.run(["rsvg-convert", "-w", str(RENDER), "-h", str(RENDER), "-o", png,
                        os.path.join(ART_ROOT, skin, f"body_{i:02d}.svg")], check=True)
        colours.append(mean_linear_rgb(png))
    return colours


def neighbour_distances(colours, vision):
    labs = [lab(simulate(c, vision)) for c in colours]
    return [ciede2000(labs[i], labs[i + 1]) for i in range(len(labs) - 1)]


def main(argv):
    wanted = [a for a in argv[1:] if not a.startswith("--")]
    skins = wanted or skin_folders()
    visions = ("normal", "deutan", "protan")
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        for skin in skins:
            colours = body_colours(skin, tmp)
            dists = {v: neighbour_distances(colours, v) for v in visions}
            rows.append((skin, colours, dists))

    print("Smallest CIEDE2000 distance between the mean body colours of neighbouring sizes")
    print(f"(goal >= {GOAL:g}; pair = the sizes it belongs to)\n")
    print(f"| {'skin':<10} | {'normal':>13} | {'deutan':>13} | {'protan':>13} | notes")
    print(f"|{'-' * 12}|{'-' * 15}|{'-' * 15}|{'-' * 15}|------")
    for skin, _, dists in rows:
        cells = []
        below = set()
        for v in visions:
            d = dists[v]
            k = min(range(len(d)), key=d.__getitem__)
            cells.append(f"{d[k]:5.1f} ({k:02d}-{k + 1:02d})")
            below.update(i for i, x in enumerate(d) if x < GOAL)
        marks = MARKINGS.get(skin)
        if not below:
            note = "all pairs meet the goal"
        elif marks:
            note = "; ".join(f"{i:02d}-{i + 1:02d}: {marks[i]} / {marks[i + 1]}" for i in sorted(below))
        else:
            note = "pairs below the goal: " + ", ".join(f"{i:02d}-{i + 1:02d}" for i in sorted(below))
        print(f"| {skin:<10} | {cells[0]:>13} | {cells[1]:>13} | {cells[2]:>13} | {note}")
    if "--all" in argv:
        for skin, _, dists in rows:
            print(f"\n{skin}: neighbour distances normal / deutan / protan")
            for i in range(10):
                print(f"  {i:02d}-{i + 1:02d}  " + "  ".join(f"{dists[v][i]:5.1f}" for v in visions))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
