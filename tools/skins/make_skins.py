#!/usr/bin/python3
"""Writes our skins into resources/skins/: the diagnostic skin (every section, state and image
piece in its own colour, see README.md there), the complete light skin "Daylight" and its dark
sibling "Nightfall", each as a folder and as a packed ".tsz" file made by the library's packer.

Usage: tools/skins/make_skins.py [--packer PROGRAM] [--out DIR]
PROGRAM is called as "PROGRAM pack FOLDER FILE" (the skin tool, or tools/skins' packer)."""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import complete  # noqa: E402
import diagnostic  # noqa: E402
import nightfall  # noqa: E402


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(root, "resources", "skins"))
    ap.add_argument("--packer", default=None)
    args = ap.parse_args()
    for skin in (diagnostic.build(), complete.build(), nightfall.build()):
        folder = os.path.join(args.out, skin.name)
        skin.write(folder)
        if args.packer:
            target = os.path.join(args.out, skin.name + ".tsz")
            if os.path.exists(target):
                os.remove(target)
            subprocess.run([args.packer, "pack", folder, target], check=True)
        print("wrote", folder)


if __name__ == "__main__":
    main()
