#!/usr/bin/python3
"""Generates every picture and sound file the program uses from content/.

The catalogue (content/catalogue.json) says which files exist; for each of
them whose source is present this script makes the file in the program's
folder tree, at the size the screens (content/catalogue.json and
content/layout.json) show it:

  Picture, Decoration        GIF painted by liedolo-paint from a picture spec
  SheetMusic                 GIF engraved by abcm2ps (SVG) and rsvg-convert,
                             and beside it the same engraving as a PNG at
                             print resolution (<name>.print.png)
  NormalTune                 MIDI by abc2midi: melody, chords and bass
  ExtraTune                  MIDI by abc2midi: another arrangement with drums
                             (both in the instruments and groove of the
                             song's character, tools/characters.py)
  SungVersion                MP3 by tools/sing.py (or a choir-voice fallback)
  BackgroundMusic            MIDI by abc2midi from content/music
  Tune                       MIDI by abc2midi from content/tunes, as written
                             (arranged already: voices, instruments, drums)
  KindTune                   MIDI by abc2midi from content/kind: a sing-along
                             band, a verse per pass, or a lively arrangement
                             for an instrumental

It is incremental (a manifest in the cache folder records what each output
was made from) and runs the generators in a pool of worker processes.
Standard library only; runs on Debian's /usr/bin/python3.
"""

import argparse
import concurrent.futures
import hashlib
import html
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unicodedata
from fractions import Fraction

import abcsubset
import catalogue as catalogue_file
import characters
import layout as layout_file
import midifile
import songsource
import timed_words

TOOLS_DIR = pathlib.Path(__file__).resolve().parent
SING_SCRIPT = TOOLS_DIR / "sing.py"
SING_HELPERS = [TOOLS_DIR / "abcsubset.py", TOOLS_DIR / "songsource.py", TOOLS_DIR / "voices" / "zang",
                TOOLS_DIR / "timed_words.py", TOOLS_DIR / "midifile.py"]
# Modules whose changes can change any output.
SCRIPT_FILES = [pathlib.Path(__file__), TOOLS_DIR / "abcsubset.py", TOOLS_DIR / "songsource.py",
                TOOLS_DIR / "catalogue.py", TOOLS_DIR / "layout.py", TOOLS_DIR / "timed_words.py",
                TOOLS_DIR / "midifile.py", TOOLS_DIR / "characters.py"]

# Bumped by hand when the way an output is made changes in a way the
# script's own hash does not show (e.g. an external tool's options).
PIPELINE_VERSION = "1"

TWIPS_PER_PIXEL = 15
# Pictures are drawn at twice the size of the box that shows them.
PICTURE_SCALE = 2

# A MIDI file must not end in silence: the player plays it ten times in a
# row, and a gap would break the music. Allowed slack after the last note.
MAX_MIDI_TAIL = 0.6

# A tune plays on its page from start to end, so it must be a whole piece:
# this long, without a silent start or end, with at least melody, bass and
# chords or percussion on channels of their own.
TUNE_SECONDS = (30.0, 120.0)
TUNE_MAX_SILENCE = 0.3
TUNE_MIN_CHANNELS = 3

PICTURE_KINDS = {"Picture", "Decoration"}
MIDI_KINDS = {"NormalTune", "ExtraTune", "Tune", "KindTune", "BackgroundMusic"}


class ContentError(Exception):
    """A fault in a content file: reported with the file's name."""


class GeneratorError(Exception):
    """A generator tool failed."""


# --------------------------------------------------------------------- ABC


def read_abc(path):
    return from_source(songsource.read(path))


def read_abc_text(text, path="<abc>"):
    return from_source(songsource.parse(text, path))


def from_source(source):
    """The parts of a song source the generators use: header fields up to K:,
    and the body as (kind, text, line number) with kind music, w or W.
    Raises ContentError where the music cannot be made from it."""
    unreadable = [message for line, message in source.problems if message.startswith("cannot be read")]
    if unreadable:
        raise ContentError("%s: %s" % (source.path, unreadable[0]))
    if not source.has_key:
        raise ContentError("%s: no K: line" % source.path)
    body = []
    for kind, text, lineno in source.body:
        if kind == "field":
            raise ContentError("%s: field inside the music is outside the supported subset: %r"
                               % (source.path, text))
        body.append((kind, text.strip() if kind == "w" else text, lineno))
    if not any(item[0] == "music" for item in body):
        raise ContentError("%s: no music" % source.path)
    return {"path": source.path, "text": source.text, "comments": source.comments,
            "headers": [(field, value) for field, value, _ in source.headers], "body": body}


def header(abc, field, default=None):
    for f, v in abc["headers"]:
        if f == field:
            return v
    return default


def music_lines(abc):
    return [line for kind, line, _ in abc["body"] if kind == "music"]


def verses_per_line(abc):
    """The number of w: lines after each music line (the verse count)."""
    counts, current = [], None
    for kind, _, _ in abc["body"]:
        if kind == "music":
            if current is not None:
                counts.append(current)
            current = 0
        elif kind == "w" and current is not None:
            current += 1
    if current is not None:
        counts.append(current)
    return max(counts) if counts else 0


def meter(abc):
    m = header(abc, "M", "4/4").strip()
    if m == "C":
        return 4, 4
    if m == "C|":
        return 2, 2
    mm = re.match(r"(\d+)/(\d+)$", m)
    if not mm:
        raise ContentError("%s: meter %r is outside the supported subset" % (abc["path"], m))
    return int(mm.group(1)), int(mm.group(2))


def tune_header(abc):
    lines = ["X:1", "T:%s" % header(abc, "T", "tune")]
    for field in ("M", "L", "Q"):
        value = header(abc, field)
        if value:
            lines.append("%s:%s" % (field, value))
    return lines


def bars_of(line):
    """Splits a music line into its bars (text between bar lines)."""
    parts = re.split(r"\|\]|\|\||\|", line)
    return [p.strip() for p in parts if p.strip()]


def unit_length(abc):
    """L:, the unit note length, in whole notes."""
    unit = header(abc, "L", "1/8")
    mm = re.match(r"(\d+)/(\d+)$", unit.strip())
    if not mm:
        raise ContentError("%s: L:%s is outside the supported subset" % (abc["path"], unit))
    return Fraction(int(mm.group(1)), int(mm.group(2)))


def rest(units):
    return "z%d" % units.numerator + ("/%d" % units.denominator if units.denominator != 1 else "")


def last_chord_before(lines, upto_line, upto_bar):
    chord = None
    for i, line in enumerate(lines):
        for j, bar in enumerate(bars_of(line)):
            if (i, j) >= (upto_line, upto_bar):
                return chord
            found = re.findall(r'"([^"]+)"', bar)
            if found:
                chord = found[-1]
    return chord


# --------------------------------------------------------------------- MIDI


def read_midi(path):
    """Note times of a standard MIDI file: first note on, last note off and
    end of the file in seconds; the programs per channel, the channels that
    play notes, the number of notes."""
    try:
        division, track_ends, raw = midifile.read_events(pathlib.Path(path).read_bytes())
    except midifile.MidiError as e:
        raise GeneratorError("%s: %s" % (path, e))
    if division & 0x8000:
        raise GeneratorError("%s: SMPTE time division is not supported" % path)
    events = []  # (tick, kind, value)
    for tick, _, _, status, payload in raw:
        kind, channel = status & 0xF0, status & 0x0F
        if status == 0xFF and payload[0] == 0x51:
            events.append((tick, "tempo", int.from_bytes(payload[1][:3], "big")))
        elif status >= 0xF0:
            continue
        elif kind == 0xC0:
            events.append((tick, "program", (channel, payload[0])))
        elif kind == 0x90 and payload[1] > 0:
            events.append((tick, "on", (channel, payload[0])))
        elif kind == 0x80 or kind == 0x90:
            events.append((tick, "off", (channel, payload[0])))

    tempo, last_tick, seconds = 500000, 0, 0.0

    def to_seconds(t):
        return seconds + (t - last_tick) * tempo / 1e6 / division

    first_on = last_off = None
    programs = {}
    channels = set()
    notes = 0
    for tick, kind, value in events:
        if kind == "tempo":
            seconds, last_tick, tempo = to_seconds(tick), tick, value
        elif kind == "program":
            programs.setdefault(value[0], set()).add(value[1])
        elif kind == "on":
            notes += 1
            channels.add(value[0])
            if first_on is None:
                first_on = to_seconds(tick)
        elif kind == "off":
            last_off = to_seconds(tick)
    end = to_seconds(max(track_ends)) if track_ends else 0.0
    return {"first_on": first_on, "last_off": last_off, "end": end, "programs": programs, "channels": channels,
            "notes": notes}


def check_tune(path, label):
    """A tune of the tune pages, made from its source as written."""
    info = read_midi(path)
    if not info["notes"]:
        raise GeneratorError("%s: the MIDI file has no notes" % label)
    problems = []
    if info["first_on"] > TUNE_MAX_SILENCE:
        problems.append("the music starts only after %.2f s" % info["first_on"])
    if info["end"] - info["last_off"] > TUNE_MAX_SILENCE:
        problems.append("%.2f s of silence after the last note" % (info["end"] - info["last_off"]))
    low, high = TUNE_SECONDS
    if not low <= info["last_off"] <= high:
        problems.append("it lasts %.1f s, not %d s to %d s" % (info["last_off"], low, high))
    if len(info["channels"]) < TUNE_MIN_CHANNELS:
        problems.append("it plays on %d channel(s), not at least %d" % (len(info["channels"]), TUNE_MIN_CHANNELS))
    if problems:
        raise ContentError("%s: %s" % (label, "; ".join(problems)))
    return info


def check_midi(path, label):
    info = read_midi(path)
    if not info["notes"]:
        raise GeneratorError("%s: the MIDI file has no notes" % label)
    if info["first_on"] > 0.05:
        raise GeneratorError("%s: the music starts only after %.2f s" % (label, info["first_on"]))
    if info["end"] - info["last_off"] > MAX_MIDI_TAIL:
        raise GeneratorError("%s: %.2f s of silence after the last note" % (label, info["end"] - info["last_off"]))
    return info


# ------------------------------------------------------------ arrangements

# Accompaniment patterns per meter (numerator, denominator): the plain one
# for "luisteren gewoon", a livelier one for "luisteren extra" and a drum
# pattern (hits, drum sounds, velocities) for the extra arrangement.
PLAIN_GCHORD = {(4, 4): "fzczfzcz", (2, 2): "fzcz", (3, 4): "fzczcz", (2, 4): "fzcz", (6, 8): "fzcfzc",
                (3, 8): "fzc", (9, 8): "fzcfzcfzc", (12, 8): "fzcfzcfzcfzc"}
LIVELY_GCHORD = {(4, 4): "fchcGchc", (2, 2): "fchc", (3, 4): "fzghih", (2, 4): "fchc", (6, 8): "fhiGhi",
                 (3, 8): "fhi", (9, 8): "fhiGhifhi", (12, 8): "fhiGhifhiGhi"}
DRUMS = {
    (4, 4): "dddddddd 36 42 38 42 36 42 38 42 100 60 85 60 95 60 85 60",
    (2, 2): "dddd 36 38 36 38 100 85 95 85",
    (3, 4): "ddd 36 42 42 100 60 60",
    (2, 4): "dddd 36 42 38 42 100 60 85 60",
    (6, 8): "dddddd 36 42 42 38 42 42 100 55 55 85 55 55",
    (3, 8): "ddd 36 42 42 100 55 55",
    (9, 8): "ddddddddd 36 42 42 38 42 42 38 42 42 100 55 55 85 55 55 85 55 55",
    (12, 8): "dddddddddddd 36 42 42 38 42 42 36 42 42 38 42 42 100 55 55 85 55 55 95 55 55 85 55 55",
}

# General MIDI programs for the extra arrangements; a song keeps the same
# choice from build to build (picked by its name).
EXTRA_PALETTES = [
    # melody, chords, bass
    {"melody": 13, "chords": 21, "bass": 58},   # xylophone, accordion, tuba
    {"melody": 73, "chords": 25, "bass": 33},   # flute, steel guitar, finger bass
    {"melody": 11, "chords": 48, "bass": 35},   # vibraphone, strings, fretless bass
    {"melody": 71, "chords": 6, "bass": 33},    # clarinet, harpsichord, finger bass
    {"melody": 12, "chords": 22, "bass": 58},   # marimba, harmonica, tuba
]


def pattern(table, num_den, fallback):
    return table.get(num_den, fallback)


def body_without_lyrics(abc):
    lines = music_lines(abc)
    return [line.replace("|]", "|") if i < len(lines) - 1 else line for i, line in enumerate(lines)]


def normal_tune_abc(abc, melody_program=None, repeats=1):
    """Melody with a plain chord accompaniment and bass: in the instruments
    and groove of the song's character, with an introduction and an ending,
    where the source names one."""
    character = song_character(abc)
    if character is not None:
        return character_normal_abc(abc, character, melody_program, repeats)
    nd = meter(abc)
    out = tune_header(abc) + ["K:%s" % header(abc, "K")]
    out += [f"%%MIDI program {melody_program or 0}",
            "%%MIDI chordprog 24",
            "%%MIDI bassprog 32",
            "%%MIDI chordvol 55",
            "%%MIDI bassvol 70",
            "%%MIDI beat 105 95 85 1",
            f"%%MIDI gchord {pattern(PLAIN_GCHORD, nd, 'fzcz')}"]
    lines = body_without_lyrics(abc)
    for r in range(repeats):
        for i, line in enumerate(lines):
            last = r == repeats - 1 and i == len(lines) - 1
            out.append(line if last else line.replace("|]", "|"))
    return "\n".join(out) + "\n"


def with_intro(abc):
    """The music lines with the last phrase (up to four bars) of the song
    before them as an introduction, which tells a listener, or a child who
    sings along, where the song begins."""
    nd = meter(abc)
    lines = body_without_lyrics(abc)
    last_line = len(lines) - 1
    bars = bars_of(lines[last_line])
    first = max(0, len(bars) - 4)
    intro_bars = bars[first:]
    if not intro_bars[0].startswith('"'):
        # Without it the accompaniment would be silent until the next chord.
        chord = last_chord_before(lines, last_line, first)
        if chord:
            intro_bars[0] = '"%s"%s' % (chord, intro_bars[0])
    intro = "| ".join(intro_bars) + " |"
    # A song that starts with an upbeat: where it ends on a short bar, the
    # two make one whole bar, as in a repeat; otherwise rests fill the
    # upbeat's bar. Either way the accompaniment keeps its beat.
    full = Fraction(*nd)
    lengths = abcsubset.bar_lengths(abcsubset.parse(abc["text"], abc["path"]))
    upbeat = lengths[0]
    if upbeat < full:
        if lengths[-1] + upbeat == full:
            return ["| ".join(intro_bars) + " " + lines[0]] + lines[1:]
        lines = ["%s %s" % (rest((full - upbeat) / unit_length(abc)), lines[0])] + lines[1:]
    return [intro] + lines


def arrangement_head(abc, stem, palettes, chordvol, bassvol, beat):
    """The header of an arrangement: the tune's fields and its instruments,
    one palette per song, kept from build to build (picked by its name)."""
    palette = palettes[int(hashlib.sha1(stem.encode()).hexdigest(), 16) % len(palettes)]
    return tune_header(abc) + ["K:%s" % header(abc, "K"),
                               f"%%MIDI program {palette['melody']}",
                               f"%%MIDI chordprog {palette['chords']}",
                               f"%%MIDI bassprog {palette['bass']}",
                               f"%%MIDI chordvol {chordvol}",
                               f"%%MIDI bassvol {bassvol}",
                               f"%%MIDI beat {beat}"]


def extra_tune_abc(abc, stem):
    """Another arrangement: other instruments, a lively broken-chord pattern,
    drums, and the last phrase played first as an introduction; in the
    instruments and groove of the song's character where it names one."""
    character = song_character(abc)
    if character is not None:
        return character_extra_abc(abc, character)
    nd = meter(abc)
    out = arrangement_head(abc, stem, EXTRA_PALETTES, chordvol=60, bassvol=80, beat="110 95 80 1")
    out += [f"%%MIDI gchord {pattern(LIVELY_GCHORD, nd, 'fchc')}",
            f"%%MIDI drum {pattern(DRUMS, nd, DRUMS[(2, 4)])}",
            "%%MIDI drumon"]
    out += with_intro(abc)
    return "\n".join(out) + "\n"


# Sing-along arrangements of the kind-voor-kind songs: a clear melody
# instrument well above a soft accompaniment; a song keeps its choice from
# build to build (picked by its name).
SING_ALONG_PALETTES = [
    # melody, chords, bass
    {"melody": 73, "chords": 0, "bass": 32},    # flute, piano, acoustic bass
    {"melody": 71, "chords": 24, "bass": 33},   # clarinet, nylon guitar, finger bass
    {"melody": 68, "chords": 4, "bass": 32},    # oboe, electric piano, acoustic bass
    {"melody": 22, "chords": 25, "bass": 33},   # harmonica, steel guitar, finger bass
    {"melody": 74, "chords": 21, "bass": 58},   # recorder, accordion, tuba
]
# At most this many passes through the song, whatever its lyrics.
MAX_SING_ALONG_PASSES = 6


def sung_passes(abc):
    """How often the music must sound for the whole text to be sung: the
    lyrics' lines over the lines sung in one pass."""
    lyric_lines = sum(1 for kind, text, _ in abc["body"] if kind == "W" and text.strip())
    sung_per_pass = 0
    previous = None
    for kind, _, _ in abc["body"]:
        if kind == "w" and previous == "music":
            sung_per_pass += 1
        previous = kind
    if not lyric_lines or not sung_per_pass:
        return 1
    return max(1, min(MAX_SING_ALONG_PASSES, round(lyric_lines / sung_per_pass)))


def end_bars_inside(lines):
    """Final bar lines become plain ones except at the very end."""
    return [line.replace("|]", "|") if i < len(lines) - 1 else line for i, line in enumerate(lines)]


def kind_tune_abc(abc, stem):
    """A kind-voor-kind song: sung songs get a sing-along arrangement (an
    introduction, then the melody once per verse on a prominent instrument
    over soft chords and bass); the instrumental ones a lively arrangement."""
    if not any(kind == "W" and text.strip() for kind, text, _ in abc["body"]):
        return extra_tune_abc(abc, stem)
    character = song_character(abc)
    if character is not None:
        return character_sing_along_abc(abc, character)
    nd = meter(abc)
    out = arrangement_head(abc, stem, SING_ALONG_PALETTES, chordvol=45, bassvol=60, beat="122 112 102 1")
    out += [f"%%MIDI gchord {pattern(PLAIN_GCHORD, nd, 'fzcz')}"]
    passes = sung_passes(abc)
    out += end_bars_inside(with_intro(abc) + body_without_lyrics(abc) * (passes - 1))
    return "\n".join(out) + "\n"


# ------------------------------------------------------ song characters

# The accompaniment and drum patterns of a character's groove, its
# instruments: tools/characters.py. Levels of the parts in each arrangement.
NORMAL_LEVELS = {"chordvol": 55, "bassvol": 70, "beat": "105 95 85 1"}
EXTRA_LEVELS = {"chordvol": 60, "bassvol": 80, "beat": "110 95 80 1"}
SING_ALONG_LEVELS = {"chordvol": 50, "bassvol": 72, "beat": "122 112 102 1"}
# The ending's last chord is held a little slower than the song.
ENDING_SLOWDOWN = Fraction(4, 5)
# The last verse of a song sung several times goes up a whole tone, or a
# semitone where a whole tone would take the melody above this note (F5).
KEY_CHANGE_TOP = 77
# Verses a sing-along needs before its last one changes key.
KEY_CHANGE_FROM_PASSES = 3


def song_character(abc):
    """The character the source's '% character:' line names, or None."""
    try:
        return characters.character(abc["comments"].get("character"))
    except characters.UnknownCharacter as e:
        raise ContentError("%s: %s" % (abc["path"], e))


def groove_of(character):
    return characters.GROOVES[character["groove"]]


def groove_settings(character, nd, lively, with_drums):
    """The %%MIDI lines that set a character's accompaniment pattern and
    switch its drums on or off."""
    groove = groove_of(character)
    fallback = LIVELY_GCHORD if lively else PLAIN_GCHORD
    gchord = groove["lively" if lively else "plain"].get(nd) or pattern(fallback, nd, "fzcz")
    out = [f"%%MIDI gchord {gchord}"]
    if with_drums and groove["drums"]:
        out += [f"%%MIDI drum {groove['drums'].get(nd) or pattern(DRUMS, nd, DRUMS[(2, 4)])}", "%%MIDI drumon"]
    else:
        out.append("%%MIDI drumoff")
    return out


def melody_instrument(program):
    """The melody's program, at the channel volume that evens out how loud
    instruments are."""
    return [f"%%MIDI program {program}", f"%%MIDI control 7 {characters.melody_volume(program)}"]


def band_head(abc, band, levels, melody_program=None):
    """The tune's fields and a band's instruments and levels."""
    melody = band["melody"] if melody_program is None else melody_program
    return tune_header(abc) + ["K:%s" % header(abc, "K")] + melody_instrument(melody) + [
        f"%%MIDI chordprog {band['chords']}",
        f"%%MIDI bassprog {band['bass']}",
        f"%%MIDI chordvol {levels['chordvol']}",
        f"%%MIDI bassvol {levels['bassvol']}",
        f"%%MIDI beat {levels['beat']}"]


def song_chords(abc):
    """The chord symbols of the song in the order they are played."""
    return [chord for line in music_lines(abc) for chord in re.findall(r'"([^"]+)"', line)]


def full_bar_rest(abc):
    return rest(Fraction(*meter(abc)) / unit_length(abc))


def count_in(abc):
    """An introduction of two bars of the accompaniment alone: the song's
    last chord, then the one before it, which leads into the first notes.
    With an upbeat the second bar is shortened by it, so the song's first
    full bar falls where the count expects it."""
    chords = song_chords(abc) or ["C"]
    home = chords[-1]
    lead = next((c for c in reversed(chords) if c != home), home)
    lines = body_without_lyrics(abc)
    full = Fraction(*meter(abc))
    upbeat = abcsubset.bar_lengths(abcsubset.parse(abc["text"], abc["path"]))[0]
    first = '"%s"%s |' % (home, rest(full / unit_length(abc)))
    if upbeat < full:
        return [first, '"%s"%s %s' % (lead, rest((full - upbeat) / unit_length(abc)), lines[0])] + lines[1:]
    return [first, '"%s"%s |' % (lead, rest(full / unit_length(abc)))] + lines


def first_and_last_bar(abc):
    """The lengths of the song's first and last bars and of a full bar, in
    whole notes: a song with an upbeat often ends on a bar short by it."""
    lengths = abcsubset.bar_lengths(abcsubset.parse(abc["text"], abc["path"]))
    return lengths[0], lengths[-1], Fraction(*meter(abc))


def one_after_another(abc, first, then):
    """Two runs of music lines, the first ending where the song ends, the
    second starting where it starts: where the song's short last bar and its
    upbeat make one bar, they are joined into it, so the accompaniment keeps
    its bars."""
    upbeat, last, full = first_and_last_bar(abc)
    if first and then and upbeat < full and last + upbeat == full:
        return first[:-1] + [re.sub(r"\|\]?\s*$", "", first[-1]).rstrip() + " " + then[0]] + then[1:]
    return first + then


def completed(abc, lines):
    """Music lines ending where the song ends, its last bar filled up with a
    rest where it is short, so what follows starts on a bar."""
    _, last, full = first_and_last_bar(abc)
    if last >= full:
        return lines
    filler = rest((full - last) / unit_length(abc))
    return lines[:-1] + [re.sub(r"\s*(\|\]?)\s*$", r" %s \1" % filler, lines[-1])]


def ending(abc, character, nd, lively, with_drums):
    """After the last sung note: one bar of the groove on the song's last
    chord, then that chord held, a little slower, with a cymbal where the
    band has drums. The melody is silent: its last note is the song's."""
    home = (song_chords(abc) or ["C"])[-1]
    bar = full_bar_rest(abc)
    out = ['"%s"%s |' % (home, bar)]
    tempo = re.match(r"\s*(\S+)=(\d+)", header(abc, "Q", "1/4=100"))
    if tempo:
        out.append("Q:%s=%d" % (tempo.group(1), round(int(tempo.group(2)) * ENDING_SLOWDOWN)))
    out.append("%%MIDI gchord b")
    if with_drums and groove_of(character)["drums"]:
        out += ["%%MIDI drum " + characters.drums((characters.CRASH, 110)), "%%MIDI drumon"]
    out.append('"%s"%s |]' % (home, bar))
    return out


def character_normal_abc(abc, character, melody_program=None, repeats=1):
    """"Luisteren gewoon" of a song with a character: the melody over the
    groove's plain pattern, drums only where the song marches, dances, rides
    or is a band's song; a count-in before it and an ending after it."""
    nd = meter(abc)
    with_drums = character["plain_drums"]
    out = band_head(abc, character["normal"], NORMAL_LEVELS, melody_program)
    out += groove_settings(character, nd, lively=False, with_drums=with_drums)
    body = count_in(abc)
    for _ in range(repeats - 1):
        body = one_after_another(abc, body, body_without_lyrics(abc))
    out += end_bars_inside(completed(abc, body) + ending(abc, character, nd, False, with_drums))
    return "\n".join(out) + "\n"


def character_extra_abc(abc, character):
    """"Luisteren extra" of a song with a character: other instruments, the
    groove's lively pattern and its drums, the last phrase as introduction
    and an ending."""
    nd = meter(abc)
    out = band_head(abc, character["extra"], EXTRA_LEVELS)
    out += groove_settings(character, nd, lively=True, with_drums=True)
    out += end_bars_inside(completed(abc, with_intro(abc)) + ending(abc, character, nd, True, True))
    return "\n".join(out) + "\n"


def key_change(abc):
    """Semitones the last verse goes up: a whole tone, or a semitone where
    that would lift the melody too high."""
    return 2 if melody_top(abc) + 2 <= KEY_CHANGE_TOP else 1


# The verse that may go up an octave (counted from 0), in a song of at least
# this many verses, where its melody's top note stays at or below this one (C7).
OCTAVE_VERSE = 2
OCTAVE_FROM_PASSES = 4
OCTAVE_TOP = 96


def verse_plan(character, passes, top=None):
    """Per verse: (melody program, lively pattern, drums, an octave higher,
    a key higher). The band starts with the last phrase, full; the first
    verse is lighter so the words are clear, the band joins from the second
    on, each verse on the next lead instrument, the third an octave up where
    its lead sounds well there and the melody's top note `top` allows; the
    last verse on the last lead and, in a song with several verses, a key
    higher."""
    leads = character["leads"]
    verses = []
    for verse in range(passes):
        last = verse == passes - 1
        lead = leads[-1] if last and passes > 1 else leads[verse % max(1, len(leads) - 1)]
        octave = verse == OCTAVE_VERSE and not last and passes >= OCTAVE_FROM_PASSES and \
            lead in characters.HIGH_LEADS and top is not None and top + 12 <= OCTAVE_TOP
        up = last and passes >= KEY_CHANGE_FROM_PASSES
        verses.append((lead, verse > 0 or passes == 1, verse > 0 or passes == 1, octave, up))
    return verses


NOTE = re.compile(r"([=^_]*)([A-Ga-g])([,']*)")


def octave_up(line):
    """A music line with every note an octave higher; chord symbols stay."""
    def up(m):
        accidental, letter, marks = m.groups()
        if "," in marks:
            return accidental + letter + marks[1:]
        if letter.isupper():
            return accidental + letter.lower() + marks
        return accidental + letter + marks + "'"
    parts = re.split(r'("[^"]*")', line)
    return "".join(part if part.startswith('"') else NOTE.sub(up, part) for part in parts)


def melody_top(abc):
    song = abcsubset.parse(abc["text"], abc["path"])
    return max(note.pitch for note in song.notes if note.pitch is not None)


def character_sing_along_abc(abc, character):
    """A kind-voor-kind song with a character: a band in the character's
    groove (drums where it has them), the last phrase as introduction, then
    one pass per verse, each verse changing instrument or texture, the last
    verse a key higher; an ending after it."""
    nd = meter(abc)
    passes = sung_passes(abc)
    verses = verse_plan(character, passes, melody_top(abc))
    out = band_head(abc, character["extra"], SING_ALONG_LEVELS, melody_program=verses[0][0])
    # Without a transposition stated at the start, abc2midi applies the last
    # verse's to the whole tune.
    out.append("%%MIDI transpose 0")
    out += groove_settings(character, nd, lively=True, with_drums=True)
    body = with_intro(abc)
    intro, first_verse = body[:-len(body_without_lyrics(abc))], body[-len(body_without_lyrics(abc)):]
    lines = list(intro)
    semitones = key_change(abc)
    for verse, (lead, lively, drums_on, octave, up) in enumerate(verses):
        settings = melody_instrument(lead) + groove_settings(character, nd, lively, drums_on)
        if up:
            settings.append(f"%%MIDI transpose {semitones}")
        music = first_verse if verse == 0 else body_without_lyrics(abc)
        # A verse's instruments and key change on a line of their own, so the
        # upbeat starts a bar of its own here rather than completing the last
        # bar of the verse before.
        lines += settings + ([octave_up(line) for line in music] if octave else music)
    lines = completed(abc, lines) + ending(abc, character, nd, True, True)
    out += end_bars_inside(lines)
    return "\n".join(out) + "\n"


# ------------------------------------------------------------------ tools


def run(cmd, label, cwd=None, timeout=600):
    try:
        proc = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              timeout=timeout)
    except FileNotFoundError:
        raise GeneratorError("%s: %s is not installed" % (label, cmd[0]))
    except subprocess.TimeoutExpired:
        raise GeneratorError("%s: %s took longer than %d s" % (label, os.path.basename(cmd[0]), timeout))
    return proc


def run_ok(cmd, label, cwd=None, timeout=600):
    proc = run(cmd, label, cwd=cwd, timeout=timeout)
    if proc.returncode != 0:
        lines = [l for l in (proc.stderr or proc.stdout).strip().splitlines() if "XDG_RUNTIME_DIR" not in l]
        tail = lines[-5:]
        raise GeneratorError("%s: %s failed (exit %d): %s" % (label, os.path.basename(cmd[0]), proc.returncode,
                                                              " | ".join(tail)))
    return proc


def abc2midi(abc_text, out, work, label):
    src = pathlib.Path(work) / "tune.abc"
    src.write_text(abc_text, encoding="utf-8")
    proc = run_ok(["abc2midi", str(src), "1", "-quiet", "-o", str(out)], label)
    errors = [l for l in (proc.stdout + proc.stderr).splitlines() if re.search(r"\berror\b", l, re.I)]
    if errors or not pathlib.Path(out).exists():
        raise ContentError("%s: abc2midi: %s" % (label, " | ".join(errors[:3]) or "no output"))


# ------------------------------------------------------------- generators


def make_picture(job, work):
    spec = job["spec"]
    png = pathlib.Path(work) / "picture.png"
    cmd = [job["paint"], "--width", str(job["size"][0]), "--height", str(job["size"][1]),
           "--spec", spec, "--out", str(png)]
    run_ok(cmd, job["label"])
    tmp = pathlib.Path(work) / "picture.gif"
    run_ok(["convert", str(png), "+dither", "-colors", "255", str(tmp)], job["label"])
    return tmp


# The sheet music is drawn at twice the pixels it takes on the page; the
# program shows it at half (device pixel ratio 2), so it stays sharp on
# screens up to twice full HD.
SHEET_PIXEL_RATIO = 2


def stanzas(abc):
    """The lyrics (W: lines) as stanzas of lines; blank lines part them."""
    out, current = [], []
    for kind, text, _ in abc["body"]:
        if kind != "W":
            continue
        if text.strip():
            current.append(text.strip())
        elif current:
            out.append(current)
            current = []
    return out + [current] if current else out


def further_verses(abc):
    """Verses 2 and on as text lines: the lyrics' own stanzas where there is
    one per sung verse, else the words sung under the notes, a text line per
    music line."""
    song = abcsubset.parse(abc["text"], abc["path"])
    lyrics = stanzas(abc)
    if len(lyrics) == song.verses:
        return lyrics[1:]
    verses = []
    for verse in range(1, song.verses):
        lines = {}
        for word in song.words(verse):
            line = song.notes[word[0][1][0]].line
            lines.setdefault(line, []).append("".join(syllable.text for syllable, _ in word))
        verses.append([" ".join(words) for _, words in sorted(lines.items())])
    return [v for v in verses if any(v)]


def sheet_source(abc, scale, bars_per_staff, page_width, verses=True):
    """The engraving source and, per line of it, the line of the song file:
    verse 1 under the notes, every further verse below the staves."""
    fmt = [f"%%pagewidth {page_width}pt",
           "%%leftmargin 4pt",
           "%%rightmargin 4pt",
           "%%topmargin 0pt",
           "%%botmargin 0pt",
           f"%%scale {scale:.2f}",
           "%%measurenb -1",
           "%%linebreak <none>",
           f"%%barsperstaff {bars_per_staff}",
           "%%vocalfont Helvetica-Bold 14",
           "%%wordsfont Helvetica 14",
           "%%gchordfont Helvetica 12",
           "%%vocalspace 8",
           "%%staffsep 44",
           "%%textspace 18",
           "%%stretchlast 0"]
    out = [(line, None) for line in fmt + ["X:1"]]
    for field in ("M", "L", "K"):
        value = header(abc, field)
        if value:
            out.append(("%s:%s" % (field, value), None))
    # Verse 1 only under the notes: the first w: line after each music line.
    seen_w = True
    for kind, line, lineno in abc["body"]:
        if kind == "music":
            out.append((line, lineno))
            seen_w = False
        elif kind == "w" and not seen_w:
            out.append(("w:" + line, lineno))
            seen_w = True
    if verses:
        # abcm2ps sets the verses side by side where they fit; an empty W:
        # line parts them.
        for number, verse in enumerate(further_verses(abc), start=2):
            if number > 2:
                out.append(("W:", None))
            out += [("W:%s%s" % ("%d. " % number if k == 0 else "   ", text), None) for k, text in enumerate(verse)]
    return "\n".join(line for line, _ in out) + "\n", [lineno for _, lineno in out]


# abcm2ps complains about these when a staff holds too much; another layout
# may do. Anything else it calls an error is a fault in the song.
LAYOUT_ERRORS = ("overfull", "shrunk")


def engrave(abc, scale, bars, page_width, work, label, verses=False):
    d = pathlib.Path(work) / ("s%d_%d%s" % (round(scale * 100), bars, "v" if verses else ""))
    d.mkdir()
    src = d / "sheet.abc"
    text, line_map = sheet_source(abc, scale, bars, page_width, verses)
    src.write_text(text, encoding="utf-8")
    # -A marks where each note and bar lies (elements the rasteriser ignores).
    proc = run(["abcm2ps", "-A", "-g", "-O", str(d / "sheet"), str(src)], label)
    messages = (proc.stdout + proc.stderr).splitlines()
    layout = any(any(k in m.lower() for k in LAYOUT_ERRORS) for m in messages)
    faults = []
    for m in messages:
        mm = re.match(r".*?sheet\.abc:(\d+):(\d+): error: (.*)$", m)
        if mm and not any(k in mm.group(3).lower() for k in LAYOUT_ERRORS):
            n = int(mm.group(1))
            src_line = line_map[n - 1] if 0 < n <= len(line_map) else None
            faults.append("%s%s" % ("line %d: " % src_line if src_line else "", mm.group(3).strip()))
    if faults:
        raise ContentError("%s: %s" % (abc["path"], "; ".join(sorted(set(faults), key=faults.index)[:4])))
    svgs = sorted(d.glob("sheet*.svg"))
    if proc.returncode != 0 or not svgs:
        if layout:
            return None
        raise GeneratorError("%s: abcm2ps failed (exit %d): %s" % (label, proc.returncode, " | ".join(messages[-3:])))
    m = re.search(r'<svg[^>]*\bheight="([\d.]+)px"', svgs[0].read_text(encoding="utf-8", errors="replace"))
    if not m:
        raise GeneratorError("%s: abcm2ps wrote an SVG without a height" % label)
    # The page height is the music's plus a margin of 13 to 19 pixels, so it
    # is a safe measure for choosing a layout without rasterising each one.
    return {"svg": svgs[0], "page_height": float(m.group(1)), "overfull": layout, "scale": scale, "bars": bars}


# abcm2ps draws the hyphen between two sung syllables as a thin stroke (a
# dashed one across a wide gap), which reads as a minus sign, and places it
# by its own estimate of the words' widths, off the middle of the gap.
HYPHEN_STROKE = re.compile(r'<path class="stroke" stroke-width="[\d.]+"\s+stroke-dasharray="([\d.]+),([\d.]+)"\s+'
                           r'd="M([\d.]+) ([\d.]+)h([\d.]+)"/>')
SVG_TEXT = re.compile(r'<text x="([\d.]+)" y="([\d.]+)">([^<]*)</text>')
SVG_FONT = re.compile(r'style="font:[^"]*?([\d.]+)px')
# From the stroke's height to the baseline of the words beside it.
HYPHEN_DROP = 4.2
# Advance widths of the bold sans serif the words are set in, in thousandths
# of the font size, from space to tilde (accented letters count as their
# base letter).
BOLD_WIDTHS = [278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278,
               556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,
               975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,
               667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,
               333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,
               611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584]


def text_width(text, size):
    total = 0
    for ch in html.unescape(text):
        code = ord(unicodedata.normalize("NFD", ch)[0])
        total += BOLD_WIDTHS[code - 32] if 32 <= code < 32 + len(BOLD_WIDTHS) else 556
    return total * size / 1000.0


def hyphens_as_text(svg):
    """The SVG with each hyphen stroke replaced by the font's own hyphen:
    in the middle between the two syllables where it stands alone, else
    one per dash of the stroke."""
    texts = [(m.start(), float(m.group(1)), float(m.group(2)), m.group(3)) for m in SVG_TEXT.finditer(svg)]
    fonts = [(m.start(), float(m.group(1))) for m in SVG_FONT.finditer(svg)]

    def replace(m):
        dash, space, x, y, length = (float(v) for v in m.groups())
        baseline = y + HYPHEN_DROP
        before = [t for t in texts if t[0] < m.start()]
        after = [t for t in texts if t[0] > m.start()]
        size = ([f[1] for f in fonts if f[0] < m.start()] or [0])[-1]
        if length <= dash + 0.01 and before and after and size and \
                abs(before[-1][2] - baseline) < 1 and abs(after[0][2] - baseline) < 1:
            left = before[-1][1] + text_width(before[-1][3], size)
            centres = [(left + after[0][1]) / 2]
        else:
            centres, at = [], 0.0
            while at < length - 0.01:
                centres.append(x + at + min(dash, length - at) / 2)
                at += dash + space
        return "".join('<text x="%.2f" y="%.2f" text-anchor="middle">-</text>' % (c, baseline) for c in centres)
    return HYPHEN_STROKE.sub(replace, svg)


def with_room_below(svg, pixels=8):
    """abcm2ps ends the page at the baseline of the last words below the
    staves; their descenders need a few pixels more."""
    return re.sub(r'(<svg[^>]*\bheight=")([\d.]+)(px")', lambda m: "%s%.2f%s" % (
        m.group(1), float(m.group(2)) + pixels, m.group(3)), svg, count=1)


def rasterise(svg, label):
    """The engraving as a PNG cut to its ink: (file, width, height, where the
    cut began in the full picture as (x, y))."""
    svg.write_text(with_room_below(hyphens_as_text(svg.read_text(encoding="utf-8"))), encoding="utf-8")
    png = svg.with_suffix(".png")
    run_ok(["rsvg-convert", "--zoom", str(SHEET_PIXEL_RATIO), "--background-color", "white", "-o", str(png),
            str(svg)], label)
    box = run_ok(["convert", str(png), "-format", "%@", "info:"], label).stdout.strip()
    m = re.fullmatch(r"\d+x\d+\+(-?\d+)\+(-?\d+)", box)
    if not m:
        raise GeneratorError("%s: the engraving has no ink to cut to (%r)" % (label, box))
    trimmed = svg.with_name("trimmed.png")
    run_ok(["convert", str(png), "-trim", "+repage", str(trimmed)], label)
    w, h = image_size(trimmed, label)
    return trimmed, w, h, (int(m.group(1)), int(m.group(2)))


# What abcm2ps -A writes for each bar line and note: its box in the units of
# the music's drawing group, whose scale the group's transform gives.
SVG_MARK = re.compile(r'<abc type="([A-Za-z])" row="\d+" col="\d+" x="([\d.-]+)" y="([\d.-]+)" '
                      r'width="([\d.]+)" height="([\d.]+)"/>')
SVG_MUSIC_SCALE = re.compile(r'<g [^>]*transform="scale\(([\d.]+)\)"')


def bar_boxes(svg_text):
    """Each bar of the engraving as (left, top, right, bottom) in the SVG's
    pixels: from the bar line before it (or the first note of its staff) to
    its own bar line, over the height of its staff."""
    scale_match = SVG_MUSIC_SCALE.search(svg_text)
    if not scale_match:
        return []
    unit = float(scale_match.group(1))
    marks = [(kind, float(x), float(y), float(w), float(h)) for kind, x, y, w, h in SVG_MARK.findall(svg_text)]
    staves = sorted({y for kind, _, y, _, _ in marks if kind == "B"})
    if not staves:
        return []
    # A note's box sits at its own height, nearest its staff's.
    first_note = {}
    for kind, x, y, _, _ in marks:
        if kind == "N":
            staff = min(staves, key=lambda s: abs(s - y))
            first_note[staff] = min(first_note.get(staff, x), x)
    boxes = []
    for kind, x, y, w, h in marks:
        if kind != "B":
            continue
        previous = [b for b in boxes if b[1] == y]
        left = previous[-1][2] if previous else first_note.get(y, x)
        boxes.append((left, y, x + w / 2, y + h))
    return [tuple(v * unit for v in box) for box in boxes]


def sheet_bars(svg_text, cut, resize, offset):
    """The bars' boxes in the sheet's own pixels, one 'x y width height' line
    each: the SVG zoomed, cut to its ink, resized and placed as the sheet."""
    (cut_x, cut_y), (off_x, off_y) = cut, offset

    def place(v, cut_at, off):
        return round((v * SHEET_PIXEL_RATIO - cut_at) * resize + off)
    lines = []
    for left, top, right, bottom in bar_boxes(svg_text):
        x, y = place(left, cut_x, off_x), place(top, cut_y, off_y)
        lines.append("%d %d %d %d" % (x, y, place(right, cut_x, off_x) - x, place(bottom, cut_y, off_y) - y))
    return lines


def image_size(path, label):
    proc = run_ok(["identify", "-format", "%w %h", str(path)], label)
    w, h = proc.stdout.split()
    return int(w), int(h)


def bars_per_staff(meter_):
    """Bars on a staff, the first choice and the fallbacks: four for most
    songs, eight short bars of 2/4 or 3/8, fewer only where notes and words
    do not fit."""
    return [8, 4, 2] if meter_ in ((2, 4), (3, 8)) else [4, 2]


def choose_layout(abc, sheet_width, sheet_height, work, label):
    """The print for the notes: the first bar count that fits the lyrics
    area at some scale (so songs share one count wherever they can), at the
    largest scale that does; failing that, the lowest one without squeezed
    staves."""
    fallback = None
    for bars in bars_per_staff(meter(abc)):
        for scale in (0.8, 0.72, 0.65, 0.58):
            result = engrave(abc, scale, bars, sheet_width, work, label)
            if result is None:
                continue
            if fallback is None or (fallback["overfull"], fallback["page_height"]) > (result["overfull"],
                                                                                     result["page_height"]):
                fallback = result
            if not result["overfull"] and result["page_height"] <= sheet_height:
                return result
    return fallback


def make_sheet(job, work):
    """Sheet music shown at its own size in the lyrics area: as wide as the
    area, the notes no taller where a layout allows, the further verses
    below them (the area scrolls)."""
    sheet_width, sheet_height = job["size"]
    abc = read_abc(job["source"])
    best = choose_layout(abc, sheet_width, sheet_height, work, job["label"])
    if best is None:
        raise GeneratorError("%s: abcm2ps found no layout for the notes" % job["label"])
    if further_verses(abc):
        best = engrave(abc, best["scale"], best["bars"], sheet_width, work, job["label"], verses=True) or best
    png, width, height, cut = rasterise(best["svg"], job["label"])
    write_print_sheet(job, work, best["svg"], width / SHEET_PIXEL_RATIO)
    out = pathlib.Path(work) / "sheet.gif"
    full_width, margin = sheet_width * SHEET_PIXEL_RATIO, 4 * SHEET_PIXEL_RATIO
    resize = [] if width <= full_width - 2 * margin else ["-resize", "%dx" % (full_width - 2 * margin)]
    factor = (full_width - 2 * margin) / width if resize else 1.0
    height = (round(height * factor) if resize else height) + 2 * margin
    write_sheet_bars(job, work, best["svg"], cut, factor, ((full_width - round(width * factor)) // 2, margin))
    # +dither before -colors: dithering would turn the thin staff lines dotted.
    run_ok(["convert", str(png)] + resize +
           ["-background", "white", "-gravity", "center", "-extent", "%dx%d" % (full_width, height),
            "+dither", "-colors", "255", str(out)], job["label"])
    return out


# Where a sheet's bar boxes are written in the work folder; run_job puts them
# beside the sheet, under its name with .bars.
SHEET_BARS = "sheet.bars"
# The same for the sheet at print resolution, under its name with .print.png.
PRINT_SHEET = "sheet.print.png"


def print_sheet_pixels(layouts):
    """How wide the printed sheet must be in pixels: the print layout's
    sheet area at its resolution."""
    width_twips = layouts.element("print", "imgNoten")["rect"][2]
    dpi = layouts.number("print", "sheetDpi")
    return -(-width_twips * dpi // 1440)


def write_print_sheet(job, work, svg, ink_width):
    """The engraving cut to its ink, its ink at least as wide as the printed
    sheet area holds at print resolution; grey, so it stays small."""
    full = pathlib.Path(work) / "print-full.png"
    # The screen's cut to the ink may have taken an edge pixel of smoothing
    # either side: a pixel less of ink keeps the print from falling short.
    zoom = job["print_width"] / (ink_width - 1)
    run_ok(["rsvg-convert", "--zoom", "%.4f" % zoom, "--background-color", "white", "-o", str(full), str(svg)],
           job["label"])
    run_ok(["convert", str(full), "-trim", "+repage", "-colorspace", "Gray", "-depth", "8",
            str(pathlib.Path(work) / PRINT_SHEET)], job["label"])


def write_sheet_bars(job, work, svg, cut, resize, offset):
    """The sheet's bars, where the player page marks the bar being played;
    one per bar of the song, or the engraving is not what we think it is."""
    lines = sheet_bars(svg.read_text(encoding="utf-8"), cut, resize, offset)
    bars = len(abcsubset.bar_lengths(abcsubset.parse_file(job["source"])))
    if len(lines) != bars:
        raise GeneratorError("%s: the engraving shows %d bars, the song has %d" % (job["label"], len(lines), bars))
    (pathlib.Path(work) / SHEET_BARS).write_text("\n".join(lines) + "\n", encoding="ascii")


def make_tune(job, work):
    """A tune is written out in full, voices and instruments included, so
    abc2midi gets it as it stands; what comes out is still checked."""
    out = pathlib.Path(work) / "tune.mid"
    text = pathlib.Path(job["source"]).read_text(encoding="utf-8")
    abc2midi(text, out, work, job["label"])
    check_tune(out, job["label"])
    return out


def make_midi(job, work):
    if job["kind"] == "Tune":
        return make_tune(job, work)
    abc = read_abc(job["source"])
    out = pathlib.Path(work) / "tune.mid"
    passes = 1
    if job["kind"] == "KindTune":
        text = kind_tune_abc(abc, job["stem"])
        passes = sung_passes(abc)
    elif job["kind"] == "ExtraTune":
        text = extra_tune_abc(abc, job["stem"])
    elif job["kind"] == "BackgroundMusic":
        text = normal_tune_abc(abc, melody_program=job.get("program", 73))
    else:
        text = normal_tune_abc(abc)
    abc2midi(text, out, work, job["label"])
    check_midi(out, job["label"])
    if job["kind"] != "BackgroundMusic":
        time_words_of_arrangement(job, work, out, passes)
    return out


# Where a version's timed words are written in the work folder; run_job puts
# them beside the sound, under its name with .lrc.
TIMED_WORDS = "timed-words.lrc"


def song_with_words(job):
    """The song, if it has words under its notes and lyrics to show."""
    song = abcsubset.parse_file(job["source"])
    return song if song.verses and any(line.strip() for line in song.lyrics) else None


def write_timed_words(job, work, song, verses, timing, sound_seconds):
    try:
        text = timed_words.lrc(song, verses, *timing, sound_seconds=sound_seconds)
    except (timed_words.TimingError, midifile.MidiError) as e:
        raise ContentError("%s: the timed words cannot be made: %s" % (job["label"], e))
    (pathlib.Path(work) / TIMED_WORDS).write_text(text, encoding="utf-8")


def time_words_of_arrangement(job, work, midi, passes):
    """An arrangement plays the melody `passes` times after its introduction;
    each pass sings the next verse under the notes."""
    song = song_with_words(job)
    if song is None:
        return
    try:
        timing = timed_words.arrangement_timing(song, midi, passes)
    except (timed_words.TimingError, midifile.MidiError) as e:
        raise GeneratorError("%s: the melody cannot be found in the MIDI file: %s" % (job["label"], e))
    write_timed_words(job, work, song, min(passes, song.verses), timing, read_midi(midi)["end"])


def make_sung(job, work):
    """Returns (file, fallback reason or None)."""
    out = pathlib.Path(work) / "sung.mp3"
    reason = None
    if SING_SCRIPT.exists():
        singwork = pathlib.Path(work) / "sing"
        singwork.mkdir()
        timing = pathlib.Path(work) / "timing.json"
        proc = run(["/usr/bin/python3", str(SING_SCRIPT), "--abc", job["source"], "--soundfont", job["soundfont"],
                    "--out", str(out), "--work", str(singwork), "--timing", str(timing)], job["label"], timeout=900)
        made = out.exists() and out.stat().st_size > 1000
        tail = ((proc.stderr or proc.stdout).strip().splitlines() or ["no message"])[-1][:200]
        if proc.returncode == 0 and made:
            time_words_as_sung(job, work, timing)
            return out, None
        if proc.returncode == 3 and made:
            # sing.py made it, but played the melody on a choir sound.
            return out, "sing.py used a choir sound: %s" % tail
        reason = "sing.py failed (exit %d): %s" % (proc.returncode, tail)
    else:
        reason = "tools/sing.py is absent"
    # Fallback: the melody on a choir voice over the plain accompaniment,
    # once per verse.
    abc = read_abc(job["source"])
    repeats = max(1, min(4, verses_per_line(abc)))
    mid = pathlib.Path(work) / "voice.mid"
    abc2midi(normal_tune_abc(abc, melody_program=52, repeats=repeats), mid, work, job["label"])
    time_words_of_arrangement(job, work, mid, repeats)
    wav = pathlib.Path(work) / "voice.wav"
    run_ok(["fluidsynth", "-ni", "-g", "0.7", "-F", str(wav), "-r", "44100", job["soundfont"], str(mid)],
           job["label"])
    trimmed = pathlib.Path(work) / "trimmed.wav"
    # fluidsynth renders the reverb's quiet tail for several seconds.
    run_ok(["sox", str(wav), str(trimmed), "reverse", "silence", "1", "0.1", "-50d", "reverse",
            "norm", "-1"], job["label"])
    run_ok(["lame", "--quiet", "-V4", str(trimmed), str(out)], job["label"])
    return out, reason


def time_words_as_sung(job, work, timing_file):
    """The sung version's words at the times the singer placed them."""
    song = song_with_words(job)
    if song is None:
        return
    try:
        timing = json.loads(pathlib.Path(timing_file).read_text(encoding="utf-8"))
        notes, seconds = timing["notes"], timing["seconds"]
    except (OSError, ValueError, KeyError) as e:
        raise GeneratorError("%s: sing.py left no timing: %s" % (job["label"], e))
    write_timed_words(job, work, song, song.verses, timed_words.sung_timing(notes), seconds)


def run_job(job):
    """Worker: makes one output file. Returns a result dict."""
    start = time.time()
    work = tempfile.mkdtemp(prefix="job-", dir=job["workroot"])
    result = {"out": job["out"], "label": job["label"], "key": job["key"], "ok": False, "fallback": None}
    try:
        kind = job["kind"]
        if kind in PICTURE_KINDS:
            made = make_picture(job, work)
        elif kind == "SheetMusic":
            made = make_sheet(job, work)
        elif kind in MIDI_KINDS:
            made = make_midi(job, work)
        elif kind == "SungVersion":
            made, result["fallback"] = make_sung(job, work)
        else:
            raise GeneratorError("%s: no generator for kind %s" % (job["label"], kind))
        target = pathlib.Path(job["out"])
        target.parent.mkdir(parents=True, exist_ok=True)
        tmp = target.with_name(target.name + ".part")
        shutil.copyfile(made, tmp)
        os.replace(tmp, target)
        # The timed words go beside the sound they were timed for, the bars
        # beside their sheet.
        for companion, suffix in ((TIMED_WORDS, ".lrc"), (SHEET_BARS, ".bars"), (PRINT_SHEET, ".print.png")):
            if (pathlib.Path(work) / companion).exists():
                shutil.copyfile(pathlib.Path(work) / companion, tmp)
                os.replace(tmp, target.with_suffix(suffix))
        result["ok"] = True
    except ContentError as e:
        result["error"] = "content error: %s" % e
    except GeneratorError as e:
        result["error"] = str(e)
    except Exception as e:  # a bug here must still name the file
        result["error"] = "%s: %s: %s" % (job["label"], type(e).__name__, e)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    result["seconds"] = time.time() - start
    return result


# --------------------------------------------------------------- planning


def file_hash(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            h.update(chunk)
    return h.hexdigest()


def box_size(box):
    return box[2], box[3]


def pixels(box):
    return (round(box[0] / TWIPS_PER_PIXEL) * PICTURE_SCALE, round(box[1] / TWIPS_PER_PIXEL) * PICTURE_SCALE)


def sheet_pixels(layouts):
    """The lyrics area, where the sheet music is shown at its own size."""
    _, _, width, height = layouts.element("player", "imgNoten")["rect"]
    return round(width / TWIPS_PER_PIXEL), round(height / TWIPS_PER_PIXEL)


def base_name(name):
    return re.sub(r"\.[A-Za-z0-9]+$", "", name.strip())


def song_stem(entry, file_name):
    stem = (entry or {}).get("stem") or ""
    if stem:
        return stem
    b = base_name(file_name)
    return b[:-1] if b.endswith("2") else b


def plan(catalogue, layouts, content):
    """Every output the catalogue names: {out_rel: request}. A picture's
    request carries its size, a sheet's the lyrics area's."""
    songs = content / "songs"
    kind_songs = content / "kind"
    tunes = content / "tunes"
    pictures = content / "pictures"
    music = content / "music"
    wanted = {}

    def add(f, entry, size):
        name = f["file"]
        rel = "%s/%s" % (f["folder"], name)
        kind = f["kind"]
        req = wanted.get(rel)
        if req is None:
            req = wanted[rel] = {"kind": kind, "rel": rel, "name": name, "entry": entry, "size": size}
        elif size and req["size"] and size[0] * size[1] > req["size"][0] * req["size"][1]:
            req["size"] = size

    sheet = None
    for section, page in catalogue_file.pages(catalogue):
        deco = catalogue_file.decoration(page)
        if deco:
            if "decorationBox" not in page:
                raise ContentError("the catalogue's page %s has a decoration but no decorationBox"
                                   % page.get("listPage"))
            add(deco, None, pixels(box_size(page["decorationBox"])))
        picture_box = catalogue_file.player_picture_box(page)
        for entry in page.get("entries", []):
            for f in catalogue_file.entry_files(entry):
                size = None
                if f["kind"] == "Picture":
                    if not picture_box:
                        raise ContentError("the catalogue's page %s has song pictures but no player picture box"
                                           % page.get("listPage"))
                    size = pixels(box_size(picture_box))
                elif f["kind"] == "SheetMusic":
                    sheet = sheet or sheet_pixels(layouts)
                    size = sheet
                add(f, entry, size)
    background = catalogue_file.background_music(catalogue)
    if background:
        add(background, None, None)
    start_picture = catalogue_file.start_picture(catalogue)
    if start_picture:
        # Also shown by the menu and the goodbye screen; the start screen's box
        # sets its size.
        add(start_picture, None, pixels(box_size(layouts.element("start", "imgLiedolo")["rect"])))

    # Find each output's source.
    for req in wanted.values():
        kind, name, entry = req["kind"], req["name"], req["entry"]
        stem = song_stem(entry, name)
        req["stem"] = stem
        # The kind-voor-kind songs have their own folder of sources.
        song_folder = kind_songs if entry and "KindTune" in entry.get("files", {}) else songs
        if kind in ("Picture", "Decoration"):
            candidates = []
            if entry is not None:
                candidates.append(song_folder / ("%s.abc" % stem))
            candidates.append(pictures / ("%s.txt" % base_name(name)))
        elif kind in ("SheetMusic", "NormalTune", "ExtraTune", "SungVersion"):
            candidates = [songs / ("%s.abc" % stem)]
        elif kind == "Tune":
            candidates = [tunes / ("%s.abc" % base_name(name))]
        elif kind == "KindTune":
            candidates = [kind_songs / ("%s.abc" % stem)]
        elif kind == "BackgroundMusic":
            candidates = [music / ("%s.abc" % base_name(name))]
        else:
            candidates = []
        req["candidates"] = candidates
        req["source"] = next((c for c in candidates if c.exists()), None)
    return wanted


def picture_spec(source):
    """The '<emoji> ; <scene> ; <description>' line of a song or picture file."""
    if source.suffix == ".abc":
        spec = songsource.read(source).comments.get("picture")
        if not spec:
            raise ContentError("%s: no '%% picture:' line" % source)
        return spec
    text = source.read_text(encoding="utf-8")
    for line in text.splitlines():
        if line.strip() and not line.strip().startswith("#"):
            return line.strip()
    raise ContentError("%s: empty picture file" % source)


# ------------------------------------------------------------------- main


def list_outputs(wanted, content):
    """One line per output the catalogue names, folder by folder: its source,
    or the places looked for one. 1 if any has none."""
    missing = 0
    for rel in sorted(wanted, key=lambda r: (r.split("/")[0].lower(), r.lower())):
        req = wanted[rel]
        if not req["candidates"]:
            continue
        if req["source"]:
            print("%s <- %s" % (rel, os.path.relpath(req["source"], content.parent)))
        else:
            missing += 1
            print("%s <- MISSING (%s)" % (rel, " or ".join(os.path.relpath(c, content.parent)
                                                         for c in req["candidates"])))
    print("build_assets: %d output(s), %d without a source" % (len(wanted), missing))
    return 1 if missing else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--content", required=True, type=pathlib.Path)
    ap.add_argument("--catalogue", type=pathlib.Path, help="default: catalogue.json in the content folder")
    ap.add_argument("--layout", type=pathlib.Path, help="default: layout.json in the content folder")
    ap.add_argument("--out", type=pathlib.Path, help="the program's folder")
    ap.add_argument("--cache", type=pathlib.Path)
    ap.add_argument("--paint")
    ap.add_argument("--soundfont")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--only", action="append", default=[],
                    help="build only outputs whose folder/file contains this text (repeatable)")
    ap.add_argument("--list", action="store_true",
                    help="list every output with its source, make nothing; exit 1 if a source is missing")
    args = ap.parse_args()
    if not args.list:
        absent = [name for name in ("out", "cache", "paint", "soundfont") if getattr(args, name) is None]
        if absent:
            ap.error("to build, give %s" % ", ".join("--" + name for name in absent))

    started = time.time()
    content = args.content.resolve()
    try:
        catalogue = catalogue_file.load(args.catalogue or content / "catalogue.json")
        layouts = layout_file.load(args.layout or content / "layout.json")
        wanted = plan(catalogue, layouts, content)
    except (catalogue_file.CatalogueError, layout_file.LayoutError, ContentError) as err:
        sys.exit("build_assets: %s" % err)
    if args.list:
        return list_outputs(wanted, content)
    out_dir = args.out.resolve()
    cache = args.cache.resolve()
    cache.mkdir(parents=True, exist_ok=True)
    workroot = cache / "work"
    shutil.rmtree(workroot, ignore_errors=True)
    workroot.mkdir()
    manifest_path = cache / "manifest.json"
    try:
        manifest = json.loads(manifest_path.read_text(encoding="utf-8"))
    except (OSError, ValueError):
        manifest = {}

    # The song parser shapes the tunes too (upbeats, bar lengths).
    script_hash = "+".join(file_hash(p)[:16] for p in SCRIPT_FILES)
    paint_hash = file_hash(args.paint)[:16] if os.path.exists(args.paint) else "absent"
    sing_hash = "+".join(file_hash(p)[:16] if p.exists() else "absent" for p in [SING_SCRIPT] + SING_HELPERS)

    missing = {}  # the first source looked for -> the outputs and other places looked
    jobs, up_to_date, failures = [], 0, []
    for rel in sorted(wanted):
        req = wanted[rel]
        if args.only and not any(o in rel for o in args.only):
            continue
        if not req["candidates"]:
            continue  # a kind this pipeline does not make (the song index)
        if req["source"] is None:
            group = missing.setdefault(req["candidates"][0], {"outputs": [], "others": []})
            group["outputs"].append(rel)
            group["others"] += [c for c in req["candidates"][1:] if c not in group["others"]]
            continue
        source = req["source"]
        label = "%s (from %s)" % (rel, os.path.relpath(source, content.parent))
        job = {"kind": req["kind"], "out": str(out_dir / rel), "label": label, "source": str(source),
               "stem": req["stem"], "workroot": str(workroot)}
        try:
            parts = [PIPELINE_VERSION, req["kind"], file_hash(source)]
            if req["kind"] in PICTURE_KINDS:
                job["spec"] = picture_spec(source)
                job["size"] = req["size"]
                job["paint"] = args.paint
                parts += [script_hash, paint_hash, "%dx%d" % tuple(job["size"]), job["spec"]]
            elif req["kind"] == "SheetMusic":
                job["size"] = req["size"]
                job["print_width"] = print_sheet_pixels(layouts)
                parts += [script_hash, "%dx%d" % tuple(job["size"]), "print %d" % job["print_width"]]
            elif req["kind"] == "SungVersion":
                job["soundfont"] = os.path.abspath(args.soundfont)
                parts += [sing_hash, job["soundfont"]]
                # The fallback is made by this script: its changes count only
                # when it was used.
                if manifest.get(rel, {}).get("fallback"):
                    parts.append(script_hash)
            else:
                parts.append(script_hash)
        except ContentError as e:
            failures.append("content error: %s" % e)
            continue
        job["key"] = hashlib.sha256("|".join(parts).encode()).hexdigest()
        entry = manifest.get(rel)
        if entry and entry.get("key") == job["key"] and (out_dir / rel).exists():
            up_to_date += 1
            continue
        jobs.append(job)

    for source in sorted(missing):
        group = missing[source]
        others = " (or %s)" % ", ".join(os.path.relpath(c, content.parent) for c in group["others"]) \
            if group["others"] else ""
        print("build_assets: no source %s%s for %s" % (os.path.relpath(source, content.parent), others,
                                                      ", ".join(group["outputs"])))

    # The slow ones first, so the pool is not left waiting on one at the end.
    jobs.sort(key=lambda j: (j["kind"] != "SungVersion", j["out"]))
    built = 0
    if jobs:
        print("build_assets: making %d file(s) with %d worker(s)" % (len(jobs), args.jobs), flush=True)
        with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            futures = [pool.submit(run_job, job) for job in jobs]
            for future in concurrent.futures.as_completed(futures):
                result = future.result()
                rel = os.path.relpath(result["out"], out_dir)
                if result["ok"]:
                    built += 1
                    manifest[rel] = {"key": result["key"], "fallback": result["fallback"]}
                    note = " (fallback: %s)" % result["fallback"] if result["fallback"] else ""
                    print("  made %s in %.1f s%s" % (rel, result["seconds"], note), flush=True)
                else:
                    manifest.pop(rel, None)
                    failures.append(result["error"])
                    print("  FAILED %s" % result["error"], flush=True)
                # Saved as it goes: an interrupted build keeps what it made.
                tmp = manifest_path.with_suffix(".tmp")
                tmp.write_text(json.dumps(manifest, indent=1, sort_keys=True), encoding="utf-8")
                os.replace(tmp, manifest_path)
    shutil.rmtree(workroot, ignore_errors=True)

    fallbacks = sorted((rel, e["fallback"]) for rel, e in manifest.items()
                       if e.get("fallback") and rel in wanted)
    (cache / "sung-fallbacks.txt").write_text("".join("%s: %s\n" % f for f in fallbacks), encoding="utf-8")
    tmp = manifest_path.with_suffix(".tmp")
    tmp.write_text(json.dumps(manifest, indent=1, sort_keys=True), encoding="utf-8")
    os.replace(tmp, manifest_path)

    print("build_assets: %d made, %d up to date, %d missing source(s) (%d file(s)), %d sung version(s) fell back, "
          "%d failed, %.1f s" % (built, up_to_date, len(missing), sum(len(g["outputs"]) for g in missing.values()),
                                 len(fallbacks), len(failures), time.time() - started))
    if fallbacks:
        print("build_assets: sung versions made without sing.py (list in %s): %s"
              % (cache / "sung-fallbacks.txt", ", ".join(os.path.basename(r) for r, _ in fallbacks)))
    if failures:
        print("build_assets: FAILED:", file=sys.stderr)
        for f in failures:
            print("  " + f, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
