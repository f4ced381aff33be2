#!/usr/bin/env python3
"""Builds the song index Data/Lijst1.txt: one line per song a child can look
up, title|part|page code|tekst|noten|muziek|zang, in Windows-1252 with CR LF.

This volume's lines come from the catalogue itself (no title is written
twice): every song of the sections "4 tot 10 jaar" and "10 tot 100 jaar" by
its player page title, every tune of "leuke deuntjes" by its caption without
"*** ", with the section's name, the code of the list page that holds it and
marks that follow its files. The kind-voor-kind songs of this volume get no
line: their pages have no code, so the search screen could not open them.
Volume 2's songs come from content/search/liedolo2.txt. All lines are sorted
the way a child browses: by title, letter case, accents and leading
punctuation left aside.

usage: song_index.py --catalogue catalogue.json --songs songs/ --volume2 liedolo2.txt --out Lijst1.txt
"""
import argparse
import pathlib
import sys
import unicodedata

import catalogue as cat
import songsource

INDEXED_SECTIONS = ("4 tot 10 jaar", "10 tot 100 jaar", "leuke deuntjes")
TUNES_SECTION = "leuke deuntjes"
VOLUME2_CODES = {str(code) for code in range(10, 17)}
MARKS = ("ja", "neen")


class IndexError_(Exception):
    """The sources would give an index the search screen cannot read."""


def mark(present):
    return "ja" if present else "neen"


def has_lyrics(songs_dir, stem):
    path = songs_dir / ("%s.abc" % stem)
    return bool(stem) and path.exists() and any(line.strip() for line in songsource.read(path).lyrics())


def song_line(section, page, entry, songs_dir):
    files = entry.get("files", {})
    if section["menuCaption"] == TUNES_SECTION:
        caption = entry["caption"]
        title = caption[4:] if caption.startswith("*** ") else caption
        # A tune is music alone: no text, no sheet music, no singing.
        return [title, section["menuCaption"], page["code"], "neen", "neen", mark("Tune" in files), "neen"]
    return [entry["title"], section["menuCaption"], page["code"],
            mark(has_lyrics(songs_dir, entry.get("stem"))),
            mark("SheetMusic" in files),
            mark("NormalTune" in files or "ExtraTune" in files),
            mark("SungVersion" in files)]


def volume1_lines(catalogue, songs_dir):
    found = set()
    lines = []
    for section, page in cat.pages(catalogue):
        if section.get("menuCaption") not in INDEXED_SECTIONS:
            continue
        found.add(section["menuCaption"])
        if not page.get("code"):
            raise IndexError_("page %s of \"%s\" has no code" % (page.get("listPage"), section["menuCaption"]))
        lines += [song_line(section, page, entry, songs_dir) for entry in page.get("entries", [])]
    missing = set(INDEXED_SECTIONS) - found
    if missing:
        raise IndexError_("the catalogue has no section %s" % ", ".join(sorted(missing)))
    return lines


def volume2_lines(path):
    lines = []
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not raw.strip() or raw.startswith("#"):
            continue
        fields = raw.split("|")
        where = "%s:%d" % (path, number)
        if len(fields) != 8:
            raise IndexError_("%s: %d fields, expected title|part|code|four marks|origin" % (where, len(fields)))
        line, origin = fields[:7], fields[7]
        if line[2] not in VOLUME2_CODES:
            raise IndexError_("%s: page code %r is not one of volume 2's, 10 to 16" % (where, line[2]))
        if any(m not in MARKS for m in line[3:7]):
            raise IndexError_("%s: a mark is neither \"ja\" nor \"neen\"" % where)
        if not origin.strip():
            raise IndexError_("%s: the origin of the title is missing" % where)
        lines.append(line)
    return lines


def browse_key(title):
    """Alphabetical as a child browses: 'Één' beside 'een', "'k Zag" under k."""
    plain = "".join(ch for ch in unicodedata.normalize("NFD", title) if not unicodedata.combining(ch))
    return plain.casefold().lstrip(" '\"-.,!?*").strip()


def check_fields(line):
    for value in line:
        if "|" in value or "\r" in value or "\n" in value:
            raise IndexError_("%r: a field may hold no \"|\" and no line break" % value)
        try:
            value.encode("cp1252")
        except UnicodeEncodeError:
            raise IndexError_("%r: not writable in Windows-1252" % value)
    if not line[0].strip() or not line[1].strip():
        raise IndexError_("%r: every line needs a title and a part" % "|".join(line))


def build(catalogue, songs_dir, volume2_path):
    lines = volume1_lines(catalogue, songs_dir) + volume2_lines(volume2_path)
    for line in lines:
        check_fields(line)
    lines.sort(key=lambda line: browse_key(line[0]))  # stable: equal keys keep their order
    return "".join("|".join(line) + "\r\n" for line in lines).encode("cp1252")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--catalogue", required=True, type=pathlib.Path)
    ap.add_argument("--songs", required=True, type=pathlib.Path, help="the song sources (for the text mark)")
    ap.add_argument("--volume2", required=True, type=pathlib.Path)
    ap.add_argument("--out", required=True, type=pathlib.Path)
    args = ap.parse_args()
    try:
        data = build(cat.load(args.catalogue), args.songs, args.volume2)
    except (cat.CatalogueError, IndexError_, OSError, KeyError) as err:
        sys.exit("song_index.py: %s" % err)
    args.out.parent.mkdir(parents=True, exist_ok=True)
    if not args.out.exists() or args.out.read_bytes() != data:
        args.out.write_bytes(data)


if __name__ == "__main__":
    main()
