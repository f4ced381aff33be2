#!/usr/bin/python3
"""Measures how the sung versions sing: per song, the share of notes sung
within 50 cents of the written pitch, the vibrato depth inside held notes,
the loudness (EBU R128) and the file size.

    measure_singing.py --song song.abc --voice voice.wav [--no-intro]
        the pitch measures of one voice track (sing.py leaves voice.wav in
        its --work folder)
    measure_singing.py --loudness a.mp3 b.mp3 ...
        loudness and size of finished sung versions, and their spread

The pitch is tracked by Praat; MP3 files are decoded by lame.
"""
import argparse
import math
import pathlib
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import abcsubset  # noqa: E402
import sing  # noqa: E402

MIN_NOTE_S = 0.15      # shorter notes are all onset and glide
HELD_NOTE_S = 0.7      # notes this long should carry a vibrato
VIBRATO_FROM_S = 0.35  # into a held note, where the vibrato has set in


def pitch_track(wav, work):
    """[(time s, Hz)] of the voiced frames, by Praat."""
    table = work / "pitch.txt"
    script = work / "pitch.praat"
    script.write_text("Read from file: %s\nTo Pitch: 0.005, 120, 1000\nDown to PitchTier\n"
                      "Save as headerless spreadsheet file: %s\n"
                      % (sing.praat_string(wav.resolve()), sing.praat_string(table)), encoding="utf-8")
    subprocess.run(["praat", "--run", "--no-pref-files", str(script)], check=True, capture_output=True)
    points = []
    for line in table.read_text(encoding="utf-8").splitlines():
        parts = line.split()
        if len(parts) == 2:
            points.append((float(parts[0]), float(parts[1])))
    return points


def sung_notes(song, intro):
    """(start s, end s, midi) of every sung note of every verse, tied notes
    and held syllables on one pitch taken together."""
    out = []
    for verse in range(song.verses):
        offset = intro + verse * song.seconds
        for note in song.notes:
            sung = note.sung[verse] if verse < len(note.sung) else None
            if note.pitch is None or sung is None:
                continue
            start, end = offset + note.start_seconds, offset + note.start_seconds + note.seconds
            if out and out[-1][2] == note.pitch and abs(out[-1][1] - start) < 1e-6 and (note.tied or sung.held):
                out[-1] = (out[-1][0], end, note.pitch)
            else:
                out.append((start, end, note.pitch))
    return out


def cents_in(points, start, end, midi):
    target = sing.midi_hz(midi)
    return [1200 * math.log2(hz / target) for t, hz in points if start <= t < end]


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def pitch_measures(notes, points):
    """(notes measured, share within 50 cents, median vibrato depth in cents
    either side, held notes measured)."""
    measured = within = 0
    depths = []
    for start, end, midi in notes:
        if end - start < MIN_NOTE_S:
            continue
        middle = cents_in(points, start + max(0.06, 0.25 * (end - start)), end - 0.05, midi)
        if len(middle) < 5:
            continue
        measured += 1
        within += abs(statistics.median(middle)) <= 50
        if end - start >= HELD_NOTE_S:
            held = cents_in(points, start + VIBRATO_FROM_S, end - 0.05, midi)
            if len(held) >= 20:
                depths.append((percentile(held, 0.95) - percentile(held, 0.05)) / 2)
    share = within / measured if measured else 0.0
    depth = statistics.median(depths) if depths else 0.0
    return measured, share, depth, len(depths)


def decoded(path, work):
    if path.suffix.lower() != ".mp3":
        return path
    wav = work / (path.stem + ".wav")
    subprocess.run(["lame", "--quiet", "--decode", str(path), str(wav)], check=True)
    return wav


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--song", type=pathlib.Path)
    ap.add_argument("--voice", type=pathlib.Path)
    ap.add_argument("--no-intro", action="store_true")
    ap.add_argument("--loudness", type=pathlib.Path, nargs="+")
    args = ap.parse_args(argv)
    with tempfile.TemporaryDirectory() as d:
        work = pathlib.Path(d)
        if args.song and args.voice:
            song = abcsubset.parse_file(args.song)
            notes = sung_notes(song, 0.0 if args.no_intro else song.bar_seconds)
            measured, share, depth, held = pitch_measures(notes, pitch_track(args.voice, work))
            print("%s: %d notes, %.1f %% within 50 cents; vibrato %.1f cents either side (median of %d held notes)"
                  % (args.song.name, measured, 100 * share, depth, held))
        elif args.loudness:
            levels = []
            for path in args.loudness:
                level = sing.loudness(decoded(path, work))
                levels.append(level)
                print("%s: %.1f LUFS, %d kB" % (path.name, level, path.stat().st_size // 1024))
            sizes = [p.stat().st_size / 1024.0 for p in args.loudness]
            print("%d files: loudness %.1f to %.1f LUFS (median %.1f), size %.0f to %.0f kB (median %.0f, total %.1f MB)"
                  % (len(levels), min(levels), max(levels), statistics.median(levels), min(sizes), max(sizes),
                     statistics.median(sizes), sum(sizes) / 1024))
        else:
            ap.error("give --song and --voice, or --loudness")
    return 0


if __name__ == "__main__":
    sys.exit(main())
