#!/usr/bin/python3
"""Writes docs/arrangements.md: the listening table, a line per song in the
order the pages show them, with the character its source names and what the
build makes of it (instruments, groove, drums, form), and the tunes of
"leuke deuntjes" as their sources describe them. Everything is read from the
sources and from the tables the build itself uses, so the table stays true.

  list_arrangements.py [--check]    --check: exit 1 if the table is out of date
"""
import pathlib
import re
import sys

import build_assets
import catalogue as catalogue_file
import characters
import songsource

ROOT = pathlib.Path(__file__).resolve().parent.parent
CONTENT = ROOT / "content"
TARGET = ROOT / "docs" / "arrangements.md"
SECTION_CAPTIONS = {1: "Liedjes 4 tot 10 jaar", 2: "Liedjes 10 tot 100 jaar", 3: "Kind voor kind",
                    4: "Leuke deuntjes"}


def cell(text):
    return str(text).replace("|", "\\|")


def row(*cells):
    return "| " + " | ".join(cell(c) for c in cells) + " |"


def metre_and_tempo(abc):
    return "%s, %s" % (build_assets.header(abc, "M", "4/4"), build_assets.header(abc, "Q", "?"))


def drums_word(character, plain):
    groove = characters.GROOVES[character["groove"]]
    return "drums" if groove["drums"] and (not plain or character["plain_drums"]) else "no drums"


def song_line(number, abc, character):
    groove = characters.GROOVES[character["groove"]]
    return row(number, build_assets.header(abc, "T", "?"), character["caption"], metre_and_tempo(abc),
               characters.instruments(character["normal"]), characters.instruments(character["extra"]),
               "%s (gewoon: %s, extra: %s)" % (character["groove"], drums_word(character, True),
                                               drums_word(character, False)))


def kind_form(abc, character):
    """The sing-along's shape: its introduction, the verses with their lead
    instruments, the key change and the ending."""
    if not any(kind == "W" and text.strip() for kind, text, _ in abc["body"]):
        return "instrumental: last phrase, tune, ending on %s" % characters.instruments(character["extra"])
    verses = []
    up = build_assets.key_change(abc)
    for lead, lively, drums_on, octave, raised in build_assets.verse_plan(
            character, build_assets.sung_passes(abc), build_assets.melody_top(abc)):
        verse = characters.program_name(lead)
        if not drums_on:
            verse += " (light)"
        if octave:
            verse += " (octave up)"
        if raised:
            verse += " +%d" % up
        verses.append(verse)
    return "last phrase, %d verses: %s, ending" % (len(verses), " / ".join(verses))


def kind_line(number, abc, character):
    band = character["extra"]
    return row(number, build_assets.header(abc, "T", "?"), character["caption"], metre_and_tempo(abc),
               "%s, %s" % (characters.program_name(band["chords"]), characters.program_name(band["bass"])),
               character["groove"] + ("" if characters.GROOVES[character["groove"]]["drums"] else ", no drums"),
               kind_form(abc, character))


def tune_line(number, path):
    """A tune is written out in full: its own fields and its description."""
    source = songsource.read(path)
    key = re.match(r"([A-G][b#]?)(m(?!aj))?", source.header("K") or "C")
    return row(number, source.header("T") or path.stem, "%s, %s" % (source.header("M"), source.header("Q")),
               "%s %s" % (key.group(1), "minor" if key.group(2) else "major"), source.comments.get("form", "?"),
               source.comments.get("instruments", "?"))


def stem_of(entry):
    """The source's name: the entry's stem, or its first file's name."""
    first = catalogue_file.entry_files(entry)[0]
    return build_assets.song_stem(entry, first["file"]) if first["kind"] != "Tune" else \
        build_assets.base_name(first["file"])


def page_tables(catalogue):
    lines = []
    for section, page in catalogue_file.pages(catalogue):
        kinds = {f["kind"] for entry in page["entries"] for f in catalogue_file.entry_files(entry)}
        caption = "%s, page %s" % (SECTION_CAPTIONS.get(section["number"], section["number"]), page["listPage"])
        lines += ["### %s" % caption, ""]
        if "NormalTune" in kinds:
            lines += [row("#", "song", "character", "metre, tempo", "gewoon: melody, chords, bass",
                          "extra: melody, chords, bass", "groove"), "|---" * 7 + "|"]
            for entry in page["entries"]:
                abc = build_assets.read_abc(CONTENT / "songs" / ("%s.abc" % stem_of(entry)))
                lines.append(song_line(entry["number"], abc, build_assets.song_character(abc)))
        elif "KindTune" in kinds:
            lines += [row("#", "song", "character", "metre, tempo", "band: chords, bass", "groove", "form"),
                      "|---" * 7 + "|"]
            for entry in page["entries"]:
                abc = build_assets.read_abc(CONTENT / "kind" / ("%s.abc" % stem_of(entry)))
                lines.append(kind_line(entry["number"], abc, build_assets.song_character(abc)))
        else:
            lines += [row("#", "tune", "metre, tempo", "key", "form", "instruments"), "|---" * 6 + "|"]
            for entry in page["entries"]:
                lines.append(tune_line(entry["number"], CONTENT / "tunes" / ("%s.abc" % stem_of(entry))))
        lines.append("")
    return lines


def character_table():
    lines = [row("character", "groove", "gewoon: melody, chords, bass", "extra: melody, chords, bass",
                 "kind voor kind: leads by verse"), "|---" * 5 + "|"]
    for name, character in characters.CHARACTERS.items():
        groove = characters.GROOVES[character["groove"]]
        lines.append(row("`%s` (%s)" % (name, character["caption"]),
                         "%s: %s" % (character["groove"], groove["caption"]),
                         characters.instruments(character["normal"]), characters.instruments(character["extra"]),
                         " / ".join(characters.program_name(p) for p in character["leads"])))
    return lines


def arrangements_markdown():
    catalogue = catalogue_file.load(CONTENT / "catalogue.json")
    lines = ["# Arrangements: the listening table", "",
             "Generated by `tools/list_arrangements.py` from the song sources and the build's own tables",
             "(`tools/characters.py`); do not edit.", "",
             "Every song and kind-voor-kind song names its character in a `% character:` line",
             "(content/README.md). The character picks the instruments, the groove (accompaniment",
             "pattern and drums) and the texture of each arrangement the build makes:", "",
             "- **gewoon** (`Geluid/`): the melody over the groove's plain pattern; drums only where",
             "  the song marches, dances, rides or is a band's song. Form: a two-bar count-in on the",
             "  song's last chords, the song, an ending (a bar of the groove on the last chord, then",
             "  that chord held a little slower).",
             "- **extra** (`Geluid2/`): other instruments, the groove's lively pattern and its drums;",
             "  form: the song's last phrase as introduction, the song, the ending.",
             "- **kind voor kind** (`Geluid6/`): a band (the character's extra instruments) with the",
             "  last phrase as introduction, then one pass per verse, each on the next lead",
             "  instrument; the first verse light (no drums, plain pattern) so the words are clear,",
             "  the band in full from the second; in a song of four verses or more the third goes",
             "  up an octave where its lead sounds well there; with three or more verses the last",
             "  goes up a key (a semitone, or a whole tone where the melody stays low enough); the",
             "  ending.",
             "- **leuke deuntjes** (`Geluid4/`): written out by hand; their form and instruments",
             "  as their sources describe them.", "",
             "Melody instruments differ by up to 30 dB in how loud they sound; each arrangement sets",
             "its melody channel's volume from a measured table (`MELODY_LEVEL_DB`) so every melody",
             "stands at one level above its band. Drums and hand percussion play at velocities of",
             "70 and more.", "",
             "## Characters", ""]
    lines += character_table()
    lines += ["", "## Songs page by page", ""]
    lines += page_tables(catalogue)
    return "\n".join(lines).rstrip("\n") + "\n"


def main():
    text = arrangements_markdown()
    if "--check" in sys.argv[1:]:
        if not TARGET.exists() or TARGET.read_text(encoding="utf-8") != text:
            sys.exit("docs/arrangements.md is out of date: run tools/list_arrangements.py")
        return 0
    TARGET.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
