#!/usr/bin/python3
"""Measures how the sung versions sing: per song, the share of notes sung
within 50 cents of the written pitch, the vibrato depth inside held notes,
the loudness (EBU R128) and the file size.

    measure_singing.py --song song.abc --voice voice.wav [--no-intro]
        the pitch measures of one voice track (sing.py leaves voice.wav in
        its --work folder)
    measure_singing.py --loudness a.mp3 b.mp3 ...
        loudness and size of finished sung versions, and their spread
    measure_singing.py --spectrum voice.wav [--start S --end S]
        how strong the voice is above 2 kHz, where the consonants are heard:
        the level of each band against the whole, and the loudest 20 ms of
        the sibilant band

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
# Bands of the spectrum measure (Hz); the voice track stops at 11 kHz.
SPECTRUM_BANDS = [(20, 2000), (2000, 4000), (4000, 6000), (6000, 8000), (8000, 10500)]
SIBILANTS = (5000, 10500)
SIBILANT_WINDOW_S = 0.02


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


def swing(cents):
    """Cents either side of the middle: the 5th to 95th percentile, halved."""
    return (percentile(cents, 0.95) - percentile(cents, 0.05)) / 2


def held_vibrato(points, start, end, midi):
    """(depth in cents either side, rate in Hz or None if the note is too
    short to tell, depth in its second half less in its first) of the
    vibrato in a held note, or None where too little of it was tracked."""
    held = [(t, 1200 * math.log2(hz / sing.midi_hz(midi))) for t, hz in points
            if start + VIBRATO_FROM_S <= t < end - 0.05]
    if len(held) < 20:
        return None
    cents = [c for _, c in held]
    depth = swing(cents)
    half = len(cents) // 2
    growth = swing(cents[half:]) - swing(cents[:half])
    # The choir's voices beat, so the tracked pitch jitters from frame to
    # frame: the swings are counted on a 50 ms running mean, from a third of
    # the depth below the middle to a third above it.
    smoothed = [statistics.mean(cents[max(0, k - 5):k + 5]) for k in range(len(cents))]
    middle, margin = statistics.mean(cents), depth / 3
    ups, low = [], False
    for (t, _), c in zip(held, smoothed):
        if c < middle - margin:
            low = True
        elif c > middle + margin and low:
            ups.append(t)
            low = False
    rate = (len(ups) - 1) / (ups[-1] - ups[0]) if len(ups) >= 2 else None  # too short to tell
    return depth, rate, growth


def pitch_measures(notes, points, vibratos=None):
    """(notes measured, share within 50 cents, median vibrato depth in cents
    either side, held notes measured); `vibratos`, a list, gets each held
    note's (depth, rate, growth)."""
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
        vibrato = held_vibrato(points, start, end, midi) if end - start >= HELD_NOTE_S else None
        if vibrato:
            depths.append(vibrato[0])
            if vibratos is not None:
                vibratos.append(vibrato)
    share = within / measured if measured else 0.0
    depth = statistics.median(depths) if depths else 0.0
    return measured, share, depth, len(depths)


def sox_levels(path, start, end, band, window=None):
    """(RMS dB, loudest window's RMS dB) of a stretch of the file, band-passed
    to `band` (Hz) if given, by sox's stats."""
    cmd = ["sox", "-V1", "-D", str(path), "-n", "remix", "-", "trim", "%.3f" % start]
    if end is not None:
        cmd += ["=%.3f" % end]
    if band:
        cmd += ["sinc", "%d-%d" % band]
    cmd += ["stats"] + (["-w", "%g" % window] if window else [])
    text = subprocess.run(cmd, check=True, capture_output=True, text=True).stderr
    values = dict((line[:13].strip(), line[13:].split()) for line in text.splitlines())
    return float(values["RMS lev dB"][0]), float(values["RMS Pk dB"][0])


def spectrum_measures(path, start=0.0, end=None):
    """[(band, dB against the whole)] and the loudest 20 ms of the sibilant
    band in dB against the whole stretch's RMS."""
    whole, _ = sox_levels(path, start, end, None)
    bands = [(band, sox_levels(path, start, end, band)[0] - whole) for band in SPECTRUM_BANDS]
    sibilant_peak = sox_levels(path, start, end, SIBILANTS, SIBILANT_WINDOW_S)[1] - whole
    return bands, sibilant_peak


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
    ap.add_argument("--spectrum", type=pathlib.Path)
    ap.add_argument("--start", type=float, default=0.0)
    ap.add_argument("--end", type=float)
    args = ap.parse_args(argv)
    with tempfile.TemporaryDirectory() as d:
        work = pathlib.Path(d)
        if args.song and args.voice:
            song = abcsubset.parse_file(args.song)
            notes = sung_notes(song, 0.0 if args.no_intro else song.bar_seconds)
            vibratos = []
            measured, share, depth, held = pitch_measures(notes, pitch_track(args.voice, work), vibratos)
            print("%s: %d notes, %.1f %% within 50 cents; vibrato %.1f cents either side (median of %d held notes)"
                  % (args.song.name, measured, 100 * share, depth, held))
            if vibratos:
                depths, rates, growths = zip(*vibratos)
                rates = [r for r in rates if r] or [0.0]
                print("  held notes: depth %.1f to %.1f cents (median %.1f), rate %.1f to %.1f Hz (median %.1f), "
                      "second half %+.1f cents on the first (median)"
                      % (min(depths), max(depths), statistics.median(depths), min(rates), max(rates),
                         statistics.median(rates), statistics.median(growths)))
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
        elif args.spectrum:
            bands, sibilant_peak = spectrum_measures(decoded(args.spectrum, work), args.start, args.end)
            print("%s: %s dB against the whole; loudest 20 ms of %d-%d Hz %.1f dB" % (
                args.spectrum.name, ", ".join("%d-%d Hz %.1f" % (lo, hi, db) for (lo, hi), db in bands),
                SIBILANTS[0], SIBILANTS[1], sibilant_peak))
        else:
            ap.error("give --song and --voice, --loudness or --spectrum")
    return 0


if __name__ == "__main__":
    sys.exit(main())
