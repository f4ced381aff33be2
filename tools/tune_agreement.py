#!/usr/bin/env python3
"""How closely a song's melody follows the archive record it cites.

    tune_agreement.py --records DIR content/songs/*.abc
    tune_agreement.py song.abc record.krn

Both melodies become scale degrees against their key note (pitch classes,
octaves ignored) with repeated notes merged into one, the way the records
were compared among themselves. The figure is the share of the record's
notes that the song has in the same order (the longest common subsequence
over the record's length): a song may add notes (a written-out repeat, an
upbeat) without losing agreement, but every note of the record it leaves out
or changes counts against it.

With --records, every source whose '% check:' line names record ids (such as
NLB070561_01) is measured against the first id it names, the record it
follows; the records are **kern files named <id>.krn in DIR. Exit code 1 when
a source falls below --minimum (default 80 %), 2 when a file cannot be read.
"""
import argparse
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import abcsubset  # noqa: E402
import songsource  # noqa: E402

RECORD_ID = re.compile(r"NLB\d{6}_\d{2}")
_STEP = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11}
_ALTER = {"#": 1, "-": -1, "n": 0, "b": -1, "": 0}


class RecordError(Exception):
    pass


def tonic_pitch_class(letter, accidentals):
    """The pitch class of a key note such as ('B', '-') or ('F', '#')."""
    return (_STEP[letter.lower()] + sum(_ALTER[a] for a in accidentals)) % 12


def kern_key(token):
    """'*G:', '*e-:', '*d:dor' -> tonic pitch class, or None if not a key."""
    m = re.fullmatch(r"\*([A-Ga-g])([#-]*):(\w*)", token)
    return tonic_pitch_class(m.group(1), m.group(2)) if m else None


def kern_pitch(token):
    """The MIDI pitch of a **kern note token, None for rests, grace notes
    and anything that is not a note."""
    if "q" in token or "r" in token:
        return None
    m = re.search(r"([A-Ga-g])\1*", token)
    if not m:
        return None
    letters = m.group(0)
    octave = 4 + (len(letters) - 1) if letters[0].islower() else 3 - (len(letters) - 1)
    alter = sum(_ALTER[a] for a in re.findall(r"[#\-n]", token[m.end():]))
    return 12 * (octave + 1) + _STEP[letters[0].lower()] + alter


def read_record(text):
    """(tonic pitch class, [MIDI pitches]) of a record's melody column."""
    tonic, pitches = None, []
    for line in text.splitlines():
        if not line or line.startswith("!"):
            continue
        token = line.split("\t")[0]
        if token.startswith("*"):
            key = kern_key(token)
            tonic = key if key is not None and tonic is None else tonic
            continue
        if token.startswith("=") or token == ".":
            continue
        for note in token.split():  # a chord: its first note is the tune
            pitch = kern_pitch(note)
            if pitch is not None:
                pitches.append(pitch)
            break
    if tonic is None:
        if not pitches:
            raise RecordError("no key and no notes")
        tonic = pitches[-1] % 12  # a record without a key ends on its key note
    if not pitches:
        raise RecordError("no notes")
    return tonic, pitches


def abc_tonic(key):
    m = re.match(r"\s*([A-Ga-g])([#b]?)", key)
    if not m:
        raise RecordError("key %r not understood" % key)
    return tonic_pitch_class(m.group(1), m.group(2))


def degrees(tonic, pitches):
    """Pitch classes against the key note, repeated notes merged."""
    merged = []
    for pitch in pitches:
        degree = (pitch - tonic) % 12
        if not merged or merged[-1] != degree:
            merged.append(degree)
    return merged


def common_in_order(a, b):
    """Length of the longest common subsequence of a and b."""
    previous = [0] * (len(b) + 1)
    for x in a:
        current = [0]
        for j, y in enumerate(b):
            current.append(previous[j] + 1 if x == y else max(previous[j + 1], current[j]))
        previous = current
    return previous[-1]


def agreement(song_degrees, record_degrees):
    """Share of the record's notes the song has in order, 0.0-1.0."""
    return common_in_order(record_degrees, song_degrees) / len(record_degrees)


def song_degrees(path):
    song = abcsubset.parse_file(path)
    pitches = [note.pitch for note in song.notes if note.pitch is not None and not note.tied]
    return degrees(abc_tonic(song.key), pitches)


def record_degrees(path):
    return degrees(*read_record(pathlib.Path(path).read_text(encoding="utf-8")))


def cited_records(path):
    """The record ids of a source's '% check:' line, in the order given."""
    return RECORD_ID.findall(songsource.read(path).comments.get("check", ""))


def measure_sources(sources, records, minimum):
    status = 0
    for source in sources:
        cited = cited_records(source)
        if not cited:
            continue
        record = pathlib.Path(records) / (cited[0] + ".krn")
        try:
            share = agreement(song_degrees(source), record_degrees(record))
        except (OSError, RecordError) as error:
            print("%s: %s: %s" % (pathlib.Path(source).stem, record.name, error))
            status = max(status, 2)
            continue
        verdict = "ok" if share >= minimum else "BELOW"
        print("%-16s %s  %5.1f %%  %s" % (pathlib.Path(source).stem, cited[0], 100 * share, verdict))
        if share < minimum:
            status = max(status, 1)
    return status


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--records", help="folder of <record id>.krn files")
    parser.add_argument("--minimum", type=float, default=0.8)
    parser.add_argument("files", nargs="+")
    args = parser.parse_args(argv)
    if args.records:
        return measure_sources(args.files, args.records, args.minimum)
    if len(args.files) != 2:
        parser.error("give a song source and a record, or --records DIR and sources")
    try:
        share = agreement(song_degrees(args.files[0]), record_degrees(args.files[1]))
    except (OSError, RecordError) as error:
        print(error)
        return 2
    print("%.1f %%" % (100 * share))
    return 0 if share >= args.minimum else 1


if __name__ == "__main__":
    sys.exit(main())
