"""Can a player with red-green colour blindness tell neighbouring fruit sizes apart?

  python3 tools/art/colour_check.py [--pairs] [--size N] [SKIN ...]

For every skin atlas under assets/art/Atlas (a folder holding body_00 ... body_10), each body is
rendered with rsvg-convert and its mean body colour taken (in linear RGB, over the opaque pixels
inside the rim, so the shared dark outline does not pull every size together). That colour is
seen three ways: as is, through deuteranopia and through protanopia (Machado, Oliveira and
Fernandes 2009, severity 1.0, applied in linear RGB), and the CIEDE2000 distance between each
size and the next is measured. The table gives the smallest neighbour distance per view; a pair
under the goal of 10 must be told apart by its marking instead, named in the notes from the
skin generator's MARKINGS list when it has one.

Needs only rsvg-convert (librsvg2-bin) and the Python standard library.
"""

import importlib
import math
import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ATLAS_ROOT = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "art", "Atlas"))
SIZES = 11
GOAL = 10.0

# Machado et al. 2009, severity 1.0, linear RGB in and out.
DEUTAN = ((0.367322, 0.860646, -0.227968), (0.280085, 0.672501, 0.047413), (-0.011820, 0.042940, 0.968881))
PROTAN = ((0.152286, 1.052583, -0.204868), (0.114503, 0.786281, 0.099216), (-0.003882, -0.048116, 1.051998))
VIEWS = (("normal", None), ("deutan", DEUTAN), ("protan", PROTAN))


# ---- PNG (8-bit RGBA, as rsvg-convert writes it) ----------------------------------------------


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
    stride, bpp = width * 4, 4
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        ftype, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if ftype == 1:
                line[x] = (line[x] + a) & 0xFF
            elif ftype == 2:
                line[x] = (line[x] + b) & 0xFF
            elif ftype == 3:
                line[x] = (line[x] + ((a + b) >> 1)) & 0xFF
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(line))
        prev = line
    return width, height, rows


# ---- colour ----------------------------------------------------------------------------------


def to_linear(c):
    c /= 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


LINEAR = [to_linear(v) for v in range(256)]


def mean_body_colour(png, inner=0.9):
    """Mean linear RGB of the opaque pixels inside `inner` of the physics circle."""
    w, h, rows = read_png(png)
    cx, cy, r = (w - 1) / 2, (h - 1) / 2, w / 2 * inner
    total, acc = 0, [0.0, 0.0, 0.0]
    for y, row in enumerate(rows):
        for x in range(w):
            if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
                continue
            red, green, blue, alpha = row[4 * x:4 * x + 4]
            if alpha < 250:
                continue
            acc[0] += LINEAR[red]
            acc[1] += LINEAR[green]
            acc[2] += LINEAR[blue]
            total += 1
    if not total:
        raise ValueError(f"{png}: no opaque body pixels")
    return tuple(a / total for a in acc)


def simulate(rgb, matrix):
    if matrix is None:
        return rgb
    return tuple(min(1.0, max(0.0, sum(m * c for m, c in zip(row, rgb)))) for row in matrix)


def lab(rgb):
    r, g, b = rgb
    x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047
    y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b
    z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > (6 / 29) ** 3 else t / (3 * (6 / 29) ** 2) + 4 / 29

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
    dl, dc = l2 - l1, c2p - c1p
    if c1p * c2p == 0:
        dhp = 0.0
    elif abs(h2p - h1p) <= 180:
        dhp = h2p - h1p
    else:
        dhp = h2p - h1p - 360 if h2p > h1p else h2p - h1p + 360
    dh = 2 * math.sqrt(c1p * c2p) * math.sin(math.radians(dhp / 2))
    lm, cmp_ = (l1 + l2) / 2, (c1p + c2p) / 2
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
    return math.sqrt((dl / sl) ** 2 + (dc / sc) ** 2 + (dh / sh) ** 2 + rt * (dc / sc) * (dh / sh))


# ---- the check -------------------------------------------------------------------------------


def skins(names):
    found = []
    for folder in sorted(os.listdir(ATLAS_ROOT)):
        bodies = [os.path.join(ATLAS_ROOT, folder, f"body_{i:02d}.svg") for i in range(SIZES)]
        if all(os.path.exists(b) for b in bodies) and (not names or folder in names):
            found.append((folder, bodies))
    return found


# Markings of skins whose generator keeps no MARKINGS list (size 00 first).
KNOWN_MARKINGS = {
    "Fruit": ["stem and leaf", "seeds, leaf crown", "bloom dots, tendril", "pores, star calyx",
              "pointed tips", "cleft", "diamond grid, crown", "fuzz, round end", "dimple, big leaf", "net",
              "stripes"],
    "Slime": ["sprout", "bow", "daisy", "star clip", "cat ears", "top hat", "headphones", "wizard hat",
              "horned helmet", "flower crown", "royal crown"],
}


def markings(folder):
    """The generator's names for each size's marking (MARKINGS in tools/art/make_<skin>.py), if any."""
    if folder in KNOWN_MARKINGS:
        return KNOWN_MARKINGS[folder]
    sys.path.insert(0, HERE)
    try:
        module = importlib.import_module("make_" + folder.lower())
        marks = getattr(module, "MARKINGS", None)
        return list(marks) if marks and len(marks) == SIZES else None
    except ImportError:
        return None
    finally:
        sys.path.remove(HERE)


def measure(bodies, size, tmp):
    colours = []
    for i, svg in enumerate(bodies):
        png = os.path.join(tmp, f"b{i:02d}.png")
        subprocess.run(["rsvg-convert", "-f", "png", "-w", str(size), "-h", str(size), "-o", png, svg], check=True,
                       capture_output=True)
        colours.append(mean_body_colour(png))
    out = {}
    for view, matrix in VIEWS:
        labs = [lab(simulate(c, matrix)) for c in colours]
        out[view] = [ciede2000(labs[i], labs[i + 1]) for i in range(SIZES - 1)]
    return colours, out


def hex_of(rgb):
    def enc(c):
        c = 12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055
        return max(0, min(255, round(c * 255)))

    return "#" + "".join(f"{enc(c):02X}" for c in rgb)


def main(argv):
    show_pairs = "--pairs" in argv
    size = int(argv[argv.index("--size") + 1]) if "--size" in argv else 96
    names = [a for i, a in enumerate(argv[1:], 1) if not a.startswith("--") and argv[i - 1] != "--size"]
    found = skins(names)
    if not found:
        sys.exit("no skin atlases found")
    print(f"Smallest CIEDE2000 distance between neighbouring sizes (mean body colour; goal >= {GOAL:g})")
    print()
    print("| skin | normal | deutan | protan | notes |")
    print("|---|---|---|---|---|")
    details = []
    with tempfile.TemporaryDirectory() as tmp:
        for folder, bodies in found:
            colours, dist = measure(bodies, size, tmp)
            marks = markings(folder)
            cells = []
            for view, _ in VIEWS:
                i = min(range(SIZES - 1), key=lambda k: dist[view][k])
                cells.append(f"{dist[view][i]:.1f} ({i:02d}-{i + 1:02d})")
            low = [i for i in range(SIZES - 1) if min(dist[v][i] for v, _ in VIEWS) < GOAL]
            if not low:
                note = "all pairs meet the goal by colour"
            elif marks:
                note = "; ".join(f"{i:02d}-{i + 1:02d} by marking: {marks[i]} / {marks[i + 1]}" for i in low)
            else:
                note = "under the goal: " + ", ".join(f"{i:02d}-{i + 1:02d}" for i in low) + " (no markings listed)"
            print(f"| {folder} | {' | '.join(cells)} | {note} |")
            if show_pairs:
                for i in range(SIZES - 1):
                    details.append(f"{folder} {i:02d}-{i + 1:02d} {hex_of(colours[i])}->{hex_of(colours[i + 1])}  "
                                   + "  ".join(f"{v} {dist[v][i]:5.1f}" for v, _ in VIEWS))
    if details:
        print()
        print("\n".join(details))


if __name__ == "__main__":
    main(sys.argv)
