#!/usr/bin/python3
"""Paints the tune pages' note pictures, which are compiled into the program
(":/pictures/<name>"), at twice the pixel size content/catalogue.json gives
them, so that they stay sharp when the screens stretch them on large
displays.

  note_pictures.py --catalogue C --list                  names, one a line
  note_pictures.py --catalogue C --paint P --out DIR     paints them into DIR
"""
import argparse
import pathlib
import subprocess
import sys

import catalogue as catalogue_file

SCALE = 2
# Each page its own colour, in page order; all read well on the page green.
COLOURS = ["#d02828", "#1f5fd8", "#1e9a3c", "#a02cc0", "#e07800", "#008c8c"]


def paint_all(pictures, paint, out_dir):
    out_dir.mkdir(parents=True, exist_ok=True)
    for i, (page, name, (width, height)) in enumerate(pictures):
        cmd = [paint, "--width", str(width * SCALE), "--height", str(height * SCALE),
               "--note", COLOURS[i % len(COLOURS)], "--out", str(out_dir / name)]
        proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if proc.returncode != 0:
            sys.exit("note_pictures: %s of %s: %s" % (name, page, proc.stderr.strip().splitlines()[-1:]))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--catalogue", required=True, type=pathlib.Path)
    ap.add_argument("--list", action="store_true", help="print the pictures' file names and stop")
    ap.add_argument("--paint", help="the liedolo-paint program")
    ap.add_argument("--out", type=pathlib.Path, help="folder the pictures are written to")
    args = ap.parse_args()
    try:
        pictures = catalogue_file.note_pictures(catalogue_file.load(args.catalogue))
    except catalogue_file.CatalogueError as err:
        sys.exit("note_pictures: %s" % err)
    if args.list:
        print("\n".join(name for _, name, _ in pictures))
        return 0
    if not args.paint or not args.out:
        ap.error("--paint and --out are needed to paint")
    paint_all(pictures, args.paint, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
