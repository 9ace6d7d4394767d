"""The size marks for colour-blind players: the numerals 1 to 11 (fruit size 0 to 10), drawn as
thick strokes, white over a dark outline so they read on every skin's colours. Strokes rather
than a font so the marks look the same on every machine.

  python3 tools/art/make_size_marks.py      # or tools/art/make_all.py

Every mark is MARK_H units tall (one world unit at the atlas's pixelsPerUnit), as wide as its
digits; mark_01 .. mark_11.
"""

import json
import os

from svgkit import ART_ROOT, write

ATLAS = "SizeMark"
DIGIT_W, DIGIT_H = 44, 80  # the digit box the paths below are drawn in
GAP = 14                   # between the two digits of 10 and 11
PAD = 18                   # room for the outline around the box
MARK_H = DIGIT_H + 2 * PAD
OUTLINE, INK = "#2B1A10", "#FFFFFF"
OUTLINE_W, INK_W = 30, 16

_SIX = "M 38 4 C 20 -4 2 10 2 48 C 2 72 12 80 23 80 C 36 80 44 70 44 56 C 44 40 34 32 23 32 C 12 32 4 40 2 50"


def _turned(d):
    """A path turned half round in the digit box: 6 becomes 9."""
    out, nums = [], []
    for tok in d.split():
        if tok.isalpha():
            out.append(tok)
        else:
            nums.append(float(tok))
            if len(nums) == 2:
                out += [f"{DIGIT_W - nums[0]:g}", f"{DIGIT_H - nums[1]:g}"]
                nums = []
    return " ".join(out)


DIGITS = {
    "0": "M 22 0 A 21 40 0 1 1 22 80 A 21 40 0 1 1 22 0 Z",
    "1": "M 8 16 L 26 0 L 26 80",
    "2": "M 3 18 C 5 -4 42 -6 42 20 C 42 40 14 52 2 80 L 44 80",
    "3": "M 4 8 C 16 -4 42 0 42 20 C 42 34 30 40 18 40 C 32 40 44 48 44 60 C 44 84 10 86 2 72",
    "4": "M 32 80 L 32 0 L 0 56 L 44 56",
    "5": "M 40 0 L 6 0 L 3 36 C 14 28 44 28 44 54 C 44 84 8 86 2 70",
    "6": _SIX,
    "7": "M 0 0 L 44 0 L 16 80",
    "8": "M 22 38 A 17 19 0 1 1 22 0 A 17 19 0 1 1 22 38 A 21 21 0 1 0 22 80 A 21 21 0 1 0 22 38 Z",
    "9": _turned(_SIX),
}


def mark(number):
    text = str(number)
    width = len(text) * DIGIT_W + (len(text) - 1) * GAP + 2 * PAD
    strokes = []
    for colour, w in ((OUTLINE, OUTLINE_W), (INK, INK_W)):
        for i, ch in enumerate(text):
            x = PAD + i * (DIGIT_W + GAP)
            strokes.append(f'<path transform="translate({x} {PAD})" d="{DIGITS[ch]}" fill="none" stroke="{colour}" '
                           f'stroke-width="{w}" stroke-linecap="round" stroke-linejoin="round"/>')
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="{width}" height="{MARK_H}" '
            f'viewBox="0 0 {width} {MARK_H}">\n' + "\n".join(strokes) + "\n</svg>\n")


def build():
    for size in range(11):
        write(ATLAS, f"mark_{size + 1:02d}", mark(size + 1))
    with open(os.path.join(ART_ROOT, ATLAS, "atlas.json"), "w", encoding="utf-8") as f:
        json.dump({"pixelsPerUnit": MARK_H}, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    build()
