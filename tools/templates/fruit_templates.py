"""Write a skin's eleven fruit templates from the Fruit skin's.

  python3 tools/templates/fruit_templates.py Animal [Dessert ...]

Every skin plays the same fruits: the same sizes, colliders, tweens and face controller. Only the
sprites differ, so a skin's templates are the Fruit templates with the atlas name of each sprite
swapped for the skin's folder (assets/templates/fruit/<Skin>/Step_NNNN.json). Rerun it after the
Fruit templates change.
"""

import glob
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "templates", "fruit")


def swap_sprites(node, folder):
    if isinstance(node, dict):
        for key, value in node.items():
            if key == "sprite" and isinstance(value, str) and value.startswith("Fruit/"):
                node[key] = folder + "/" + value[len("Fruit/"):]
            else:
                swap_sprites(value, folder)
    elif isinstance(node, list):
        for value in node:
            swap_sprites(value, folder)


def write_skin(folder):
    out_dir = os.path.join(ROOT, folder)
    os.makedirs(out_dir, exist_ok=True)
    sources = sorted(glob.glob(os.path.join(ROOT, "Fruit", "Step_*.json")))
    for path in sources:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        swap_sprites(doc, folder)
        with open(os.path.join(out_dir, os.path.basename(path)), "w", encoding="utf-8") as f:
            json.dump(doc, f, indent=2)
            f.write("\n")
    print(f"{out_dir}: {len(sources)} templates")


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    for folder in argv[1:]:
        if folder == "Fruit":
            sys.exit("Fruit is the source skin")
        write_skin(folder)


if __name__ == "__main__":
    main(sys.argv)
