"""Render every sprite with rsvg-convert and lay them out on labelled contact sheets.

  python3 tools/art/contact_sheet.py [OUT_DIR] [--size N]

Needs rsvg-convert (librsvg2-bin) and ImageMagick's montage. Fails loudly when a file does not
render, so it doubles as the validity check of the art.
"""

import glob
import os
import subprocess
import sys

from svgkit import ART_ROOT


def render(svg_path, png_path, size):
    # fit the longer side to `size`, keeping the aspect of the viewBox
    with open(svg_path, encoding="utf-8") as f:
        head = f.read(600)
    import re

    m = re.search(r'viewBox="0 0 ([\d.]+) ([\d.]+)"', head)
    w, h = (float(m.group(1)), float(m.group(2))) if m else (1.0, 1.0)
    args = ["rsvg-convert", "-f", "png", "-o", png_path]
    args += ["-w", str(size)] if w >= h else ["-h", str(size)]
    subprocess.run(args + [svg_path], check=True, capture_output=True)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 and not sys.argv[1].startswith("--") else "/tmp/vdd_art"
    size = int(sys.argv[sys.argv.index("--size") + 1]) if "--size" in sys.argv else 160
    os.makedirs(out, exist_ok=True)
    failures = 0
    for atlas in sorted(os.listdir(ART_ROOT)):
        folder = os.path.join(ART_ROOT, atlas)
        pngs = []
        for svg_path in sorted(glob.glob(os.path.join(folder, "*.svg"))):
            name = os.path.splitext(os.path.basename(svg_path))[0]
            png = os.path.join(out, f"{atlas}__{name}.png")
            try:
                render(svg_path, png, size)
                pngs.append(png)
            except subprocess.CalledProcessError as e:
                failures += 1
                print(f"FAIL {svg_path}: {e.stderr.decode(errors='replace')}", file=sys.stderr)
        if not pngs:
            continue
        sheet = os.path.join(out, f"sheet_{atlas}.png")
        labels = []
        for p in pngs:
            labels += ["-label", os.path.basename(p).split("__", 1)[1][:-4], p]
        subprocess.run(["montage", *labels, "-tile", "8x", "-geometry", f"{size}x{size}+6+6",
                        "-background", "#8C8C96", "-pointsize", "12", sheet], check=True)
        print(sheet, len(pngs))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()


def fruit_preview(out, size=200):
    """Bodies with each face on top, one row per face kind: the way the game stacks them."""
    folder = os.path.join(ART_ROOT, "Fruit")
    os.makedirs(out, exist_ok=True)
    tiles = []
    for kind in ("normal01", "bad", "good"):
        for i in range(11):
            body = os.path.join(out, f"pv_body_{i:02d}.png")
            face = os.path.join(out, f"pv_face_{i:02d}_{kind}.png")
            render(os.path.join(folder, f"body_{i:02d}.svg"), body, size)
            render(os.path.join(folder, f"face_{i:02d}_{kind}.svg"), face, size)
            tile = os.path.join(out, f"pv_{i:02d}_{kind}.png")
            subprocess.run(["convert", body, face, "-composite", tile], check=True)
            tiles.append(tile)
    sheet = os.path.join(out, "sheet_fruit_faces.png")
    subprocess.run(["montage", *tiles, "-tile", "11x", "-geometry", f"{size}x{size}+4+4", "-background",
                    "#FFF1DA", sheet], check=True)
    return sheet
