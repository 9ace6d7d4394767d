"""Compose a mock play field from the Kitchen and Fruit sprites, to judge them together.

  python3 tools/art/mock_stage.py [OUT.png] [--scale 0.5]

Positions are reference pixels of the 1080 x 1920 canvas (see make_kitchen.py).
"""

import os
import subprocess
import sys
import tempfile

from svgkit import ART_ROOT

BG = os.path.join(ART_ROOT, "BG_Kitchen")
FR = os.path.join(ART_ROOT, "Fruit")

# (sprite path, x, y, w, h) in reference pixels, drawn in order
FLOOR_Y = 1552
TOP_Y = FLOOR_Y + 28 - 1080


def layout():
    items = [
        (f"{BG}/background.svg", 0, 0, 1080, 1920),
        (f"{BG}/box_back.svg", 110, TOP_Y, 860, 1080),
    ]
    fruits = [  # size index, centre x, centre y
        (10, 300, 1370), (9, 700, 1390), (8, 880, 1180), (7, 520, 1180), (6, 260, 1090),
        (5, 720, 1070), (4, 880, 980), (3, 420, 960), (2, 600, 930), (1, 250, 920), (0, 700, 900),
        (3, 180, 780), (0, 310, 800),
    ]
    radius = [40, 52, 64, 78, 92, 108, 124, 140, 158, 180, 210]
    for k, (i, x, y) in enumerate(fruits):
        r = radius[i]
        items.append((f"{FR}/body_{i:02d}.svg", x - r, y - r, 2 * r, 2 * r))
        face = ["normal01", "good", "bad"][k % 3 if k < 3 else 0]
        items.append((f"{FR}/face_{i:02d}_{face}.svg", x - r, y - r, 2 * r, 2 * r))
    items += [
        (f"{BG}/box_wall_left.svg", 70, TOP_Y, 40, 1080),
        (f"{BG}/box_wall_right.svg", 970, TOP_Y, 40, 1080),
        (f"{BG}/box_floor.svg", 70, FLOOR_Y, 940, 56),
        (f"{BG}/danger_zone.svg", 110, TOP_Y + 40, 860, 160),
        (f"{BG}/danger_line.svg", 110, TOP_Y + 120, 860, 24),
        (f"{BG}/danger_sign.svg", 930, TOP_Y + 92, 80, 80),
        (f"{BG}/generator_body.svg", 420, 230, 240, 240),
        (f"{BG}/generator_face_normal.svg", 420, 230, 240, 240),
        (f"{FR}/body_03.svg", 540 - 78, 440, 156, 156),
        (f"{FR}/face_03_normal01.svg", 540 - 78, 440, 156, 156),
    ]
    return items


def main():
    out = sys.argv[1] if len(sys.argv) > 1 and not sys.argv[1].startswith("--") else "/tmp/vdd_mock_stage.png"
    scale = float(sys.argv[sys.argv.index("--scale") + 1]) if "--scale" in sys.argv else 0.5
    with tempfile.TemporaryDirectory() as tmp:
        cmd = ["convert", "-size", f"{round(1080 * scale)}x{round(1920 * scale)}", "xc:none"]
        for n, (src, x, y, w, h) in enumerate(layout()):
            png = os.path.join(tmp, f"{n}.png")
            subprocess.run(["rsvg-convert", "-w", str(max(1, round(w * scale))), "-h", str(max(1, round(h * scale))),
                            "-o", png, src], check=True)
            cmd += [png, "-geometry", f"+{round(x * scale)}+{round(y * scale)}", "-composite"]
        subprocess.run(cmd + [out], check=True)
    print(out)


if __name__ == "__main__":
    main()
