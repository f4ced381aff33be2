#!/usr/bin/env python3
"""Makes a song's sung version: its Dutch words sung verse after verse over a
soft accompaniment, as an MP3.

    sing.py --abc song.abc --soundfont FluidR3_GM.sf2 --out song.mp3 --work DIR

The voice is espeak-ng held on one pitch per note (a variant with equal base
and top pitch). Each syllable is spoken from the phonemes of its whole word,
so it keeps the vowel it has in the word; its vowel is then stretched or
shortened with rubberband to fill the note. Praat's PSOLA lays a living
pitch line over the flat notes (glides, scoops, a vibrato of its own on
every note), three copies sing as a small choir, and the choir is given
presence so the words are caught. The accompaniment is abc2midi's chords
and bass from the chord symbols, with the melody doubled very softly,
rendered by FluidSynth. docs/singing.md tells how the voice is made, step
by step, and how it measures.

Exit codes: 0 sung; 3 made, but with the melody played by a choir sound
instead of sung (the reason is on stderr); 2 nothing made.
"""
import argparse
import array
import json
import math
import os
import pathlib
import random
import shutil
import subprocess
import sys
import time
import wave
import warnings
from fractions import Fraction

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import abcsubset  # noqa: E402

with warnings.catch_warnings():
    warnings.simplefilter("ignore", DeprecationWarning)
    try:
        import audioop  # C speed for levels and correlations; gone in Python 3.13
    except ImportError:
        audioop = None

HERE = pathlib.Path(__file__).resolve().parent
VOICE_FILE = HERE / "voices" / "zang"
RATE = 22050          # espeak-ng's output rate; the voice track stays at it
OUT_RATE = 44100
SPEED = 175           # espeak-ng words per minute; sox stretches the vowels
BREAK_MS = 300        # silence between syllables in one espeak-ng call
ANTICIPATE = 0.1      # s: onset consonants may start this much before the beat
SILENT = 4            # sample values this small count as silence
MIN_GAP_S = 0.2       # silence that separates them again (stop closures are shorter)
CHOIR = 52            # General MIDI "Choir Aahs"
STRETCH_GAP = RATE // 10  # silence between the pieces rubberband stretches in one run

# The pitch line a child singer's voice follows, laid over espeak-ng's flat
# notes by PSOLA: a vibrato that sets in on held notes, glides from note to
# note, a small scoop up into a note after a breath.
VIBRATO_HZ = 5.5
VIBRATO_CENTS = 50    # the swing either side of a long note at its end (the choir evens it out a little)
VIBRATO_AFTER = 0.3   # s into a note before it begins
VIBRATO_RAMP = 0.25   # s it takes to swing at all
# A singer's vibrato is not the same on every note, and it widens as a note
# is held: each note gets its own rate and depth (drawn from the song's title,
# so every build sings the same), and its swing grows from a share of that
# depth to all of it over the first seconds of the vibrato.
VIBRATO_RATE_SPREAD = 0.08   # the rate up to this share faster or slower
VIBRATO_DEPTH_SPREAD = 0.2   # the depth up to this share wider or narrower
VIBRATO_GROW_FROM = 0.7      # share of the depth once the vibrato has set in
VIBRATO_GROW_S = 1.2         # s after that to reach the whole depth
GLIDE_S = 0.06        # from the note before, when the two are sung on
GLIDE_MIN_S = 0.04
SCOOP_CENTS = 45      # below the note at an onset after a silence
SCOOP_S = 0.07
LEGATO_S = 0.08       # notes closer than this are joined by a glide
PITCH_STEP = 0.01     # s between the points of the pitch line

# The small choir: copies of the voice, each with its own pitch line, a few
# cents off and a few tens of milliseconds late, so they sound like children
# singing together rather than one voice doubled.
COPIES = [
    # cents off, s late, level, vibrato Hz, vibrato phase
    (0, 0.000, 1.00, VIBRATO_HZ, 0.0),
    (9, 0.023, 0.70, VIBRATO_HZ - 0.35, 2.1),
    (-8, 0.041, 0.60, VIBRATO_HZ + 0.4, 4.2),
]
# Presence, so the words are caught: espeak-ng's harmonics stop near 4 kHz,
# where a child's voice carries on. An exciter drives the top harmonics
# (soft clipping at four times the rate, so nothing folds back) and keeps
# only the new ones above them, falling off with frequency; a broad lift
# around 3 kHz and a shelf of 2 dB from 5 kHz up bring the consonants
# forward; a de-esser (the band above 5.5 kHz compressed 3:1 over -40 dB)
# keeps the hissing ones from growing with them.
EXCITE_BAND = "2000-4300"   # Hz: the harmonics driven
EXCITER = ["rate", str(4 * RATE), "overdrive", "12", "20", "sinc", "4300", "lowpass", "7000", "rate", str(RATE)]
EXCITE_LEVEL = 1.5          # the new harmonics against the voice, both peaking at -6 dB
PRESENCE = ["equalizer", "3000", "1.5o", "2", "treble", "2", "5000", "0.5"]
DE_ESSER = ["mcompand", "0.005,0.1 -90,-90,0,0", "5500", "0.001,0.06 3:-40,-40,0,-26.7"]
# A small room: short, soft and dull (sox reverb: reverberance, HF damping,
# room scale, stereo depth, pre-delay ms, wet gain dB).
ROOM = ["reverb", "28", "60", "35", "0", "8", "-5"]

# Every song ends up equally loud (EBU R128 integrated loudness).
TARGET_LUFS = -16.0
VOWEL_CHARS = set("aeiouyAEIOUVY@0236789&")  # a phoneme with one of these is a vowel
STRESS_CHARS = "'\",%=`"


class SingingFailed(Exception):
    pass


def run(cmd, **kw):
    """Runs a tool; a failure names the tool and its last words."""
    try:
        proc = subprocess.run(cmd, capture_output=True, **kw)
    except OSError as err:
        raise SingingFailed("%s cannot be run: %s" % (cmd[0], err))
    if proc.returncode != 0:
        tail = proc.stderr.decode("utf-8", "replace").strip().splitlines()[-3:]
        raise SingingFailed("%s failed (%d): %s" % (cmd[0], proc.returncode, " / ".join(tail)))
    return proc


# ---------------------------------------------------------------- samples

def rms(samples):
    if not samples:
        return 0.0
    if audioop:
        return float(audioop.rms(samples.tobytes(), 2))
    return math.sqrt(sum(x * x for x in samples) / len(samples))


def peak(samples):
    if not samples:
        return 0
    if audioop:
        return audioop.max(samples.tobytes(), 2)
    return max(abs(x) for x in samples)


def correlation(a, b):
    """Normalised correlation of two equally long sample arrays."""
    if audioop:
        ra, rb = audioop.rms(a.tobytes(), 2), audioop.rms(b.tobytes(), 2)
        if ra == 0 or rb == 0:
            return 0.0
        return audioop.findfactor(a.tobytes(), b.tobytes()) * rb / ra
    num = sum(x * y for x, y in zip(a, b))
    den = math.sqrt(sum(x * x for x in a) * sum(y * y for y in b))
    return num / den if den else 0.0


def read_wav(path):
    with wave.open(str(path)) as w:
        if w.getsampwidth() != 2:
            raise SingingFailed("%s: not 16-bit audio" % path)
        data = array.array("h", w.readframes(w.getnframes()))
        channels, rate = w.getnchannels(), w.getframerate()
    if sys.byteorder == "big":
        data.byteswap()
    return data, channels, rate


def write_wav(path, samples, rate=RATE, channels=1):
    data = array.array("h", samples)
    if sys.byteorder == "big":
        data.byteswap()
    with wave.open(str(path), "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data.tobytes())


def fade(samples, fade_in, fade_out):
    """Linear fades in place, lengths in samples."""
    n = len(samples)
    fade_in, fade_out = min(fade_in, n // 2), min(fade_out, n // 2)
    for i in range(fade_in):
        samples[i] = samples[i] * i // fade_in
    for i in range(fade_out):
        samples[n - 1 - i] = samples[n - 1 - i] * i // fade_out
    return samples


def scale(samples, factor):
    if abs(factor - 1.0) < 0.05:
        return samples
    if audioop:
        return array.array("h", audioop.mul(samples.tobytes(), 2, factor))
    return array.array("h", (max(-32768, min(32767, int(x * factor))) for x in samples))


def mix_into(track, at, sound):
    """Adds `sound` into `track` from sample `at` on (an anticipated onset
    may overlap the end of the syllable before)."""
    end = min(len(track), at + len(sound))
    if end <= at:
        return
    if audioop:
        track[at:end] = array.array("h", audioop.add(track[at:end].tobytes(), sound[:end - at].tobytes(), 2))
    else:
        for i in range(at, end):
            track[i] = max(-32768, min(32767, track[i] + sound[i - at]))


def fit(samples, length):
    """Exactly `length` samples: cut or padded with silence."""
    if len(samples) >= length:
        return samples[:length]
    return samples + array.array("h", bytes(2 * (length - len(samples))))


def join(a, b, overlap):
    """a then b, crossfaded over `overlap` samples so the seam does not click."""
    overlap = min(overlap, len(a), len(b))
    if overlap <= 0:
        return a + b
    head, tail = a[:len(a) - overlap], a[len(a) - overlap:]
    mixed = array.array("h", (
        (tail[i] * (overlap - i) + b[i] * i) // overlap for i in range(overlap)))
    return head + mixed + b[overlap:]


# ---------------------------------------------------------------- espeak-ng

def midi_hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


class Voice:
    """espeak-ng with one voice variant per pitch, in a data folder of our own
    that links the installed data and adds the variants."""

    def __init__(self, work):
        self.exe = shutil.which("espeak-ng")
        if not self.exe:
            raise SingingFailed("espeak-ng is not installed")
        proc = run([self.exe, "--version"])
        line = proc.stdout.decode("utf-8", "replace")
        if "Data at:" not in line:
            raise SingingFailed("espeak-ng does not say where its data is")
        system = pathlib.Path(line.split("Data at:", 1)[1].strip())
        self.root = work / "espeak"
        data = self.root / "espeak-ng-data"
        data.mkdir(parents=True, exist_ok=True)
        for item in system.iterdir():
            if item.name == "voices":
                continue
            link = data / item.name
            if not link.exists():
                link.symlink_to(item)
        self.variants = data / "voices" / "!v"
        self.variants.mkdir(parents=True, exist_ok=True)
        try:
            self.base = VOICE_FILE.read_text(encoding="utf-8").splitlines()
        except OSError as err:
            raise SingingFailed("voice file missing: %s" % err)

    def variant(self, midi):
        """Name of the variant that sings at the note's pitch."""
        name = "zang%d" % midi
        path = self.variants / name
        if not path.exists():
            # espeak-ng sings 9 Hz below a variant's nominal pitch (measured).
            hz = int(round(midi_hz(midi) + 9))
            lines = ["pitch %d %d" % (hz, hz) if l.strip().startswith("pitch ") else
                     ("name " + name if l.strip().startswith("name ") else l) for l in self.base]
            path.write_text("\n".join(lines) + "\n", encoding="utf-8")
        return name

    def command(self, ssml):
        # Half the usual amplitude leaves room to raise the softer vowels.
        return [self.exe, "--path=%s" % self.root, "-m", "-a", "50", "-s", str(SPEED),
                "-v", "nl+" + self.variant(67)] + ssml

    def phonemes(self, words):
        """espeak-ng's phonemes for each word, said on its own; None where
        the answer cannot be matched to the word."""
        if not words:
            return []
        text = "<speak>" + "".join("%s <break time=\"%dms\"/>" % (xml(w), BREAK_MS) for w in words) + "</speak>"
        proc = run(self.command(["-q", "-x", "--sep=_", text]))
        lines = [l.strip() for l in proc.stdout.decode("utf-8", "replace").splitlines() if l.strip()]
        if len(lines) == len(words):
            return lines
        print("sing.py: espeak-ng gave %d phoneme lines for %d words; asking word by word"
              % (len(lines), len(words)), file=sys.stderr)
        out = []  # one word at a time, so a mismatch costs only time
        for w in words:
            proc = run(self.command(["-q", "-x", "--sep=_", "<speak>%s</speak>" % xml(w)]))
            got = [l.strip() for l in proc.stdout.decode("utf-8", "replace").splitlines() if l.strip()]
            out.append(got[0] if len(got) == 1 else None)
        return out

    def render(self, items, work):
        """Sound for each (phonemes or text, is_phonemes, midi), from one
        espeak-ng call: the items are separated by pauses and cut apart at
        them. Returns a list of sample arrays."""
        if not items:
            return []
        wav = work / "syllables.wav"

        def ssml(batch):
            parts = []
            for text, is_ph, midi in batch:
                body = "[[%s]]" % text if is_ph else xml(text)
                parts.append('<voice name="nl+%s"> %s </voice><break time="%dms"/>'
                             % (self.variant(midi), body, BREAK_MS))
            return "<speak>" + "".join(parts) + "</speak>"

        run(self.command(["-w", str(wav), ssml(items)]))
        samples, _, _ = read_wav(wav)
        pieces = split_at_silence(samples, int(MIN_GAP_S * RATE))
        if len(pieces) == len(items):
            return pieces
        # Some item split in two or vanished: render them one by one.
        print("sing.py: %d sounds cut from espeak-ng for %d syllables; rendering one by one"
              % (len(pieces), len(items)), file=sys.stderr)
        out = []
        for item in items:
            run(self.command(["-w", str(wav), ssml([item])]))
            samples, _, _ = read_wav(wav)
            whole = trim_silence(samples)
            if len(whole) < RATE // 100:
                raise SingingFailed("espeak-ng made no sound for %r" % (item[0],))
            out.append(whole)
        return out


def xml(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def split_at_silence(samples, min_gap):
    """Runs of sound separated by at least `min_gap` samples of silence.
    espeak-ng's pauses are digital silence; blocks of 2 ms are tested, so
    ends fall to within a block, then are trimmed exactly."""
    block = RATE // 500
    pieces = []
    start = None
    quiet = 0
    for at in range(0, len(samples), block):
        if peak(samples[at:at + block]) <= SILENT:
            quiet += block
            if start is not None and quiet >= min_gap:
                pieces.append(trim_silence(samples[start:at + block]))
                start = None
        else:
            if start is None:
                start = at
            quiet = 0
    if start is not None:
        pieces.append(trim_silence(samples[start:]))
    return [p for p in pieces if len(p) > RATE // 100]


def trim_silence(samples):
    lo, hi = 0, len(samples)
    while lo < hi and abs(samples[lo]) <= SILENT:
        lo += 1
    while hi > lo and abs(samples[hi - 1]) <= SILENT:
        hi -= 1
    return samples[lo:hi]


# ---------------------------------------------------------------- words to syllables

def clean_word(text):
    """The word as espeak-ng should read it: no punctuation around it, and
    "'k" (ik) glued to the word it is sung with, as espeak-ng would
    otherwise spell out the letter k."""
    keep = "".join(ch for ch in text if ch.isalnum() or ch in "'’- ").replace("’", "'").lower()
    # An apostrophe before t, s, n ('t, 's, 'n) belongs to the word; other
    # outer ones are quotation marks.
    words = [w if w in ("'t", "'s", "'n", "'k") else w.strip("'-") for w in keep.split()]
    out = []
    for k, word in enumerate(words):
        if word == "'k":
            out.append("" if k + 1 < len(words) else "ik")
            if k + 1 < len(words):
                words[k + 1] = "k" + words[k + 1]
        else:
            out.append(word)
    return " ".join(w for w in out if w)


def _vowel_groups(tokens, merge):
    """Splits phoneme tokens into (consonants before, vowel tokens) groups
    and the trailing consonants. Vowels next to each other form one group
    when `merge` says so: "none", "marked" (only across espeak-ng's '|'
    mark, as in meeuw) or "all"."""
    groups, cons = [], []
    previous_vowel = False
    marked = False
    for token in tokens:
        bare = token.lstrip(STRESS_CHARS)
        if bare == "|":
            marked = True
            continue
        if any(ch in VOWEL_CHARS for ch in bare):
            joins = previous_vowel and (merge == "all" or merge == "marked" and marked)
            if joins:
                # The mark stays: it keeps espeak-ng from reading a diphthong.
                groups[-1][1].extend(["|", bare] if marked else [bare])
            else:
                groups.append((cons, [bare]))
                cons = []
            previous_vowel = True
        else:
            cons.append(bare)
            previous_vowel = False
        marked = False
    return groups, cons


def split_phonemes(phonemes, syllables):
    """Cuts a word's phonemes (espeak-ng -x --sep=_ form) into the given
    written syllables, one vowel group each. None if the counts differ."""
    # Words joined under one note with '~' come back separated by a blank.
    tokens = [t for t in phonemes.replace(" ", "_").split("_") if t and t.strip(":") and t != "!"]
    for merge in ("none", "marked", "all"):
        groups, trailing = _vowel_groups(tokens, merge)
        if len(groups) == len(syllables) and groups:
            break
    else:
        return None
    parts = [[list(before), vowel, []] for before, vowel in groups]
    parts[-1][2] = trailing
    # Consonants between two vowels: the next syllable takes as many as its
    # written form starts with (at least one), the rest close this one.
    for k in range(1, len(parts)):
        between = parts[k][0]
        if not between:
            continue
        written = syllables[k]
        lead = 0
        while lead < len(written) and written[lead].isalpha() and written[lead].lower() not in "aeiouy":
            lead += 1
        take = max(1, min(lead, len(between))) if lead else 0
        parts[k - 1][2] = between[:len(between) - take]
        parts[k][0] = between[len(between) - take:]
    # Every sung syllable is stressed: a full vowel, not a reduced one.
    return ["".join(before) + "'" + "".join(vowel) + "".join(after) for before, vowel, after in parts]


# ---------------------------------------------------------------- analysis

def nucleus(samples, midi):
    """(start, end) of the vowel: the longest loud, periodic stretch."""
    n = len(samples)
    if n < RATE // 20:
        return n // 4, n - n // 4
    period = int(round(RATE / midi_hz(midi)))
    hop = RATE // 200  # 5 ms
    frame = max(2 * period, RATE // 100)
    frames = []
    for start in range(0, n - frame - period, hop):
        a = samples[start:start + frame]
        frames.append((rms(a), correlation(a, samples[start + period:start + period + frame])))
    if not frames:
        return n // 4, n - n // 4
    loud = max(f[0] for f in frames)
    best, run_start, best_len = None, None, 0
    for i, (level, corr) in enumerate(frames + [(0, 0)]):
        ok = level >= 0.45 * loud and corr >= 0.6
        if ok and run_start is None:
            run_start = i
        elif not ok and run_start is not None:
            if i - run_start > best_len:
                best, best_len = run_start, i - run_start
            run_start = None
    if best is None or best_len < 3:
        return n // 4, n - n // 4
    start = best * hop
    end = min(n, (best + best_len) * hop + frame)
    # Keep clear of the transitions into and out of the vowel.
    margin = min((end - start) // 6, RATE // 100)
    return start + margin, end - margin


# ---------------------------------------------------------------- the song

class Piece:
    """One stretch of the voice track: a syllable on one note (or a run of
    tied notes), with its onset consonants if it starts the syllable and its
    closing ones if it ends it."""

    def __init__(self, at, length, render, midi, onset, coda, gap):
        self.at = at            # sample position in the voice track
        self.midi = midi
        self.length = length    # samples
        self.render = render    # index into the renders
        self.onset = onset
        self.coda = coda
        self.gap = gap          # samples of silence before the next syllable
        self.note_at = at       # where the note itself starts, before its onset moves ahead
        self.note_length = length
        self.verse = 0
        self.notes = []         # the song's note indices this piece sings


def plan(song, voice, intro):
    """Pieces for all verses, and the renders (text, is_phonemes, midi) they use."""
    renders, render_index = [], {}
    pieces = []
    # Words first: espeak-ng is asked for all of them in one call.
    verse_words = [song.words(v) for v in range(song.verses)]
    texts = []
    for words in verse_words:
        for word in words:
            w = clean_word("".join(s.text for s, _ in word))
            if w and w not in texts:
                texts.append(w)
    ph = dict(zip(texts, voice.phonemes(texts)))
    notes = song.notes
    for v, words in enumerate(verse_words):
        offset = intro + v * song.seconds
        for word in words:
            written = [clean_word(s.text) for s, _ in word]
            w = clean_word("".join(s.text for s, _ in word))
            split = None
            if w and ph.get(w):
                split = split_phonemes(ph[w], written)
            for k, (syl, idxs) in enumerate(word):
                if split:
                    key = (split[k], True)
                elif written[k]:
                    key = (written[k], False)  # spelled alone: its vowel may differ
                else:
                    continue
                # Notes of the syllable, tied runs on one pitch merged.
                runs = []
                for i in idxs:
                    n = notes[i]
                    if runs and runs[-1][0] == n.pitch and abs(runs[-1][1] + runs[-1][2] - n.start_seconds) < 1e-6:
                        runs[-1][2] += n.seconds
                        runs[-1][3].append(i)
                    else:
                        runs.append([n.pitch, n.start_seconds, n.seconds, [i]])
                for r, (midi, start, length, run_notes) in enumerate(runs):
                    rkey = key + (midi,)
                    if rkey not in render_index:
                        render_index[rkey] = len(renders)
                        renders.append(rkey)
                    last = r == len(runs) - 1
                    gap = int(min(0.05, 0.12 * length) * RATE) if last else 0
                    piece = Piece(int(round((offset + start) * RATE)), int(round(length * RATE)),
                                  render_index[rkey], midi, r == 0, last, gap)
                    piece.verse, piece.notes = v, run_notes
                    pieces.append(piece)
    return pieces, renders


def stretch_all(jobs, work):
    """Time-stretches each (samples, wanted length) with rubberband, keeping
    the pitch and the vowel's formants. All go through one rubberband run:
    the pieces follow one another with silence between them, and a key-frame
    map says where each must start and end in the output."""
    out = [None] * len(jobs)
    gap = array.array("h", bytes(2 * STRETCH_GAP))
    source, keys, spans = array.array("h"), [], []
    target = 0
    for j, (samples, length) in enumerate(jobs):
        factor = length / float(max(1, len(samples)))
        if 0.97 <= factor <= 1.03 or len(samples) < 64:
            out[j] = fit(samples, length)
            continue
        source.extend(gap)
        target += STRETCH_GAP
        keys.append((len(source), target))
        spans.append((j, target, length))
        source.extend(samples)
        target += length
        keys.append((len(source), target))
    if not spans:
        return out
    source.extend(gap)
    target += STRETCH_GAP
    write_wav(work / "stretch-in.wav", source)
    (work / "stretch-map.txt").write_text("".join("%d %d\n" % k for k in keys), encoding="ascii")
    # The standard engine: the finer one smears a stretched vowel's pitch.
    run(["rubberband", "-q", "-F", "-D", "%.6f" % (target / float(RATE)),
         "-M", str(work / "stretch-map.txt"), str(work / "stretch-in.wav"), str(work / "stretch-out.wav")])
    stretched, _, _ = read_wav(work / "stretch-out.wav")
    for j, at, length in spans:
        out[j] = fit(stretched[at:at + length], length)
    return out


def _concat(arrays):
    total = array.array("h")
    for a in arrays:
        total.extend(a)
    return total


def sing(song, work, intro, verbose=False, timing=None):
    """The voice track (samples at RATE) for all verses: espeak-ng's
    syllables on flat notes, their vowels stretched to fill the notes, then
    sung along a living pitch line by a small choir. timing, a list, gets
    when each sung note is heard: [verse, note index, start s, end s], the
    start being where its syllable's sound begins (consonants included)."""
    if song.verses == 0:
        raise SingingFailed("the song has no w: lines to sing")
    voice = Voice(work)
    pieces, renders = plan(song, voice, intro)
    if not pieces:
        raise SingingFailed("no syllable to sing")
    sounds = voice.render(renders, work)
    cuts = [nucleus(s, key[2]) for s, key in zip(sounds, renders)]
    # espeak-ng says some vowels up to 10 dB softer than others; a singer
    # keeps them even. Each syllable is brought towards the median vowel level.
    levels = [rms(s[a:b]) for s, (a, b) in zip(sounds, cuts)]
    middle = sorted(levels)[len(levels) // 2]
    sounds = [scale(s, min(2.5, max(0.5, middle / level), 32000.0 / max(1, peak(s))) if level else 1.0)
              for s, level in zip(sounds, levels)]
    if verbose:
        for key, s, (ns, ne) in zip(renders, sounds, cuts):
            print("  %-12s %s %3d: %4.0f ms, vowel %4.0f-%4.0f ms" % (
                key[0], "ph " if key[1] else "txt", key[2], len(s) * 1000 / RATE, ns * 1000 / RATE,
                ne * 1000 / RATE), file=sys.stderr)
    # What each piece needs stretched: the vowel alone when the note leaves
    # room for it, else the whole syllable squeezed into the note. Onset
    # consonants come before the beat, as a singer places them, so that the
    # vowel starts on it.
    jobs, shapes = [], []
    for p in pieces:
        s = sounds[p.render]
        ns, ne = cuts[p.render]
        onset = s[:ns] if p.onset else array.array("h")
        coda = s[ne:] if p.coda else array.array("h")
        body = s[ns:ne]
        lead = min(len(onset), int(ANTICIPATE * RATE), p.at)
        p.at -= lead
        p.length += lead
        length = p.length - p.gap
        room = length - len(onset) - len(coda)
        if room >= max(len(body) * 0.3, RATE * 0.04):
            jobs.append((body, room))
            shapes.append((onset, coda))
        else:
            jobs.append((onset + body + coda, max(1, length)))
            shapes.append(None)
    stretched = stretch_all(jobs, work)
    if timing is not None:
        timing += heard_notes(pieces)
    total = int(round((intro + song.verses * song.seconds) * RATE)) + RATE
    track = array.array("h", bytes(2 * total))
    seam = RATE // 200
    for p, shape, body in zip(pieces, shapes, stretched):
        sound = body
        if shape is not None:
            onset, coda = shape
            if onset:
                sound = join(onset, sound, seam)
            if coda:
                sound = join(sound, coda, seam)
        sound = fit(array.array("h", sound), p.length - p.gap)
        fade(sound, RATE // 200 if p.onset else RATE // 100, RATE // 40 if p.coda else RATE // 100)
        mix_into(track, p.at, sound)
    return choir(track, sung_notes(pieces), work, song.title)


def heard_notes(pieces):
    """[verse, note index, start s, end s] of every sung note, as placed in
    the voice track: a syllable's consonants before the beat count as its
    start, a breath after it as silence."""
    out = []
    for p in pieces:
        start, end = p.at / float(RATE), (p.at + p.length - p.gap) / float(RATE)
        out += [[p.verse, note, round(start, 4), round(end, 4)] for note in p.notes]
    return out


# ---------------------------------------------------------------- the pitch line

def sung_notes(pieces):
    """(start s, end s, midi) of each sung note in the voice track, in order."""
    notes = sorted((p.note_at / float(RATE), (p.note_at + p.note_length) / float(RATE), p.midi) for p in pieces)
    return [n for k, n in enumerate(notes) if k == 0 or n[0] >= notes[k - 1][0] + 1e-4]


def smooth(x):
    """0 to 1 along an S curve, for x from 0 to 1."""
    x = min(1.0, max(0.0, x))
    return x * x * (3 - 2 * x)


def vibrato_swing(into, depth):
    """Cents either side of the note the vibrato swings at `into` s into it."""
    held = into - VIBRATO_AFTER
    if held <= 0:
        return 0.0
    grown = VIBRATO_GROW_FROM + (1 - VIBRATO_GROW_FROM) * min(1.0, held / VIBRATO_GROW_S)
    return depth * grown * smooth(held / VIBRATO_RAMP)


def note_cents(into, length, before, detune, vibrato_hz, phase, depth=VIBRATO_CENTS):
    """Cents off the written note at `into` seconds into a note of `length`
    s; `before` is the interval in semitones from the note sung on into it,
    or None after a silence."""
    cents = detune
    if before is not None:
        glide = max(GLIDE_MIN_S, min(GLIDE_S, 0.3 * length))
        cents += before * 100.0 * (1 - smooth(into / glide))
    else:
        cents -= SCOOP_CENTS * (1 - smooth(into / SCOOP_S))
    swing = vibrato_swing(into, depth)
    if swing:
        cents += swing * math.sin(2 * math.pi * vibrato_hz * (into - VIBRATO_AFTER) + phase)
    return cents


def vibrato_shapes(count, seed):
    """(rate factor, depth factor) for each of `count` notes, the same for
    the same seed."""
    draw = random.Random(seed)
    return [(1 + draw.uniform(-VIBRATO_RATE_SPREAD, VIBRATO_RATE_SPREAD),
             1 + draw.uniform(-VIBRATO_DEPTH_SPREAD, VIBRATO_DEPTH_SPREAD)) for _ in range(count)]


def pitch_line(notes, detune=0, vibrato_hz=VIBRATO_HZ, phase=0.0, shapes=None):
    """(time s, Hz) points of the pitch the voice follows through the notes;
    `shapes` gives each note's vibrato (see vibrato_shapes), else every note
    has the same."""
    points = []
    for k, (start, end, midi) in enumerate(notes):
        before = None
        if k and start - notes[k - 1][1] < LEGATO_S:
            before = notes[k - 1][2] - midi
        rate, depth = shapes[k] if shapes else (1.0, 1.0)
        steps = max(1, int(math.ceil((end - start) / PITCH_STEP)))
        for i in range(steps + 1):
            into = min(end - start, i * PITCH_STEP)
            cents = note_cents(into, end - start, before, detune, vibrato_hz * rate, phase, VIBRATO_CENTS * depth)
            points.append((start + into, midi_hz(midi) * 2 ** (cents / 1200.0)))
    return points


def write_pitch_tier(path, points, seconds):
    """The points as a Praat PitchTier (short text form)."""
    lines = ['File type = "ooTextFile short"', '"PitchTier"', "", "0", "%.6f" % seconds, str(len(points))]
    for t, hz in points:
        lines += ["%.6f" % t, "%.3f" % hz]
    path.write_text("\n".join(lines) + "\n", encoding="ascii")


def praat_string(path):
    return '"%s"' % str(path).replace('"', '""')


def resynthesise(voice_wav, tiers, work):
    """The voice once per pitch line, by Praat's PSOLA: the pitch periods of
    the flat voice are moved to follow each line, so the vowels keep their
    sound. One pitch analysis serves all lines. Returns the WAV paths."""
    outs = [work / ("copy%d.wav" % k) for k in range(len(tiers))]
    script = ["voice = Read from file: %s" % praat_string(voice_wav),
              # Pitch range: the lowest and highest notes sung, with room for scoops.
              "manipulation = To Manipulation: 0.01, 120, 1000"]
    for k, (tier, out) in enumerate(zip(tiers, outs)):
        script += ["tier%d = Read from file: %s" % (k, praat_string(tier)),
                   "selectObject: manipulation, tier%d" % k,
                   "Replace pitch tier",
                   "selectObject: manipulation",
                   "copy%d = Get resynthesis (overlap-add)" % k,
                   "Save as WAV file: %s" % praat_string(out),
                   "removeObject: copy%d, tier%d" % (k, k)]
    path = work / "resynthesise.praat"
    path.write_text("\n".join(script) + "\n", encoding="utf-8")
    run(["praat", "--run", "--no-pref-files", str(path)])
    missing = [str(o) for o in outs if not o.exists()]
    if missing:
        raise SingingFailed("Praat made no resynthesis (%s)" % ", ".join(missing))
    return outs


def clearer(voice, out, effects):
    """The voice with presence: new harmonics above espeak-ng's top ones, a
    lift around 3 kHz and the sibilants held in check; then `effects`."""
    run(["sox", "-V1", "-D", "-m", "|sox -V1 -D %s -p gain -n -6" % voice,
         "-v", "%.3f" % EXCITE_LEVEL, "|sox -V1 -D %s -p sinc %s gain -n -6 %s" % (voice, EXCITE_BAND, " ".join(EXCITER)),
         "-b", "16", str(out)] + PRESENCE + DE_ESSER + effects)


def choir(track, notes, work, seed):
    """The flat voice track turned into a small children's choir in a small
    room: each copy sings its own pitch line, a little late and softer. The
    notes' vibratos vary with `seed`; the copies share them. The presence
    comes after PSOLA, whose pitch periods it would make harder to keep."""
    flat = work / "voice-flat.wav"
    write_wav(flat, track)
    seconds = len(track) / float(RATE)
    shapes = vibrato_shapes(len(notes), seed)
    tiers = []
    for k, (detune, _, _, vib_hz, phase) in enumerate(COPIES):
        tier = work / ("pitch%d.PitchTier" % k)
        write_pitch_tier(tier, pitch_line(notes, detune, vib_hz, phase, shapes), seconds)
        tiers.append(tier)
    copies = resynthesise(flat, tiers, work)
    together = work / "voice-choir.wav"
    cmd = ["sox", "-V1", "-D", "-m"]
    for path, (_, late, level, _, _) in zip(copies, COPIES):
        cmd += ["-v", "%.3f" % (level / len(COPIES)),
                "|sox -V1 -D %s -p pad %.3f" % (path, late) if late else str(path)]
    run(cmd + ["-b", "16", str(together)])
    out = work / "voice.wav"
    clearer(together, out, ROOM + ["trim", "0", "%.3f" % seconds, "gain", "-n", "-1"])
    samples, _, _ = read_wav(out)
    return samples


# ---------------------------------------------------------------- loudness

# K-weighting at 48 kHz (ITU-R BS.1770): a high shelf and a high pass.
K_SHELF = ["biquad", "1.53512485958697", "-2.69169618940638", "1.19839281085285",
           "1.0", "-1.69065929318241", "0.73248077421585"]
K_HIGHPASS = ["biquad", "1.0", "-2.0", "1.0", "1.0", "-1.99004745483398", "0.99007225036621"]


def gated_loudness(block_powers):
    """Integrated loudness (LUFS) from the mean squares of 100 ms pieces of
    K-weighted sound: 400 ms blocks, 75 % overlap, the absolute gate at -70
    LUFS and the relative one 10 LU under the level of the blocks that pass."""
    blocks = [sum(block_powers[i:i + 4]) / 4.0 for i in range(0, len(block_powers) - 3)]
    lufs = lambda z: -0.691 + 10 * math.log10(z) if z > 0 else -200.0  # noqa: E731
    loud = [z for z in blocks if lufs(z) > -70]
    if not loud:
        return -200.0
    gate = lufs(sum(loud) / len(loud)) - 10
    kept = [z for z in loud if lufs(z) > gate]
    return lufs(sum(kept) / len(kept))


def loudness(path):
    """EBU R128 integrated loudness of a sound file (mono or summed), in LUFS."""
    headroom = 12.0  # dB, so the shelf's boost cannot clip
    proc = run(["sox", "-V1", "-D", str(path), "-t", "raw", "-e", "signed", "-b", "32", "-c", "1", "-r", "48000",
                "-", "remix", "-", "gain", "-%g" % headroom] + K_SHELF + K_HIGHPASS)
    data = proc.stdout
    piece = 4800 * 4
    full = 2.0 ** 31
    powers = []
    for at in range(0, len(data) - piece + 1, piece):
        chunk = data[at:at + piece]
        if audioop:
            level = audioop.rms(chunk, 4) / full
        else:
            values = array.array("i", chunk)
            level = math.sqrt(sum(float(v) * v for v in values) / len(values)) / full
        powers.append(level * level * 10 ** (headroom / 10.0))
    return gated_loudness(powers)


# ---------------------------------------------------------------- accompaniment

def abc_note(midi, length, unit):
    """A note as ABC in K:C with an explicit accidental, so no bar-local
    accidental of an earlier note can change it."""
    names = ["=C", "^C", "=D", "^D", "=E", "=F", "^F", "=G", "^G", "=A", "^A", "=B"]
    name = names[midi % 12]
    octave = midi // 12 - 5
    if octave >= 1:
        name = name[0] + name[1].lower() + "'" * (octave - 1)
    else:
        name += "," * (-octave)
    return name + abc_length(length / unit)


def abc_length(mult):
    mult = Fraction(mult)
    if mult == 1:
        return ""
    if mult.denominator == 1:
        return str(mult.numerator)
    return "%s/%d" % ("" if mult.numerator == 1 else mult.numerator, mult.denominator)


def accompaniment_abc(song, intro_bar, melody_program, melody_soft):
    unit = song.unit
    num, den = song.meter
    beat_len = song.beat
    q = "%d/%d=%s" % (beat_len.numerator, beat_len.denominator, ("%g" % song.bpm))
    lines = ["X:1", "T:%s" % (song.title or "song"), "M:%d/%d" % (num, den), "L:%d/%d" % (unit.numerator, unit.denominator),
             "Q:" + q, "%%%%MIDI program %d" % melody_program]
    if melody_soft:
        lines.append("%%MIDI beat 34 30 26 1")
    lines += ["%%MIDI chordprog 0", "%%MIDI bassprog 32", "%%MIDI chordvol 50", "%%MIDI bassvol 60", "K:C"]
    first_chord = next((n.chord for n in song.notes if n.chord), None)
    body = []
    if intro_bar:
        body.append('%sz%s |' % ('"%s"' % first_chord if first_chord else "", abc_length(Fraction(num, den) / unit)))
    for verse in range(max(1, song.verses)):
        bar = None
        out = []
        for n in song.notes:
            if bar is not None and n.bar != bar:
                out.append("|")
            bar = n.bar
            text = '"%s"' % n.chord if n.chord else ""
            text += ("z" + abc_length(n.length / unit)) if n.pitch is None else abc_note(n.pitch, n.length, unit)
            if n.tie_next:
                text += "-"
            out.append(text)
        body.append(" ".join(out) + " |")
    return "\n".join(lines + body) + "\n"


def render_accompaniment(song, soundfont, work, intro_bar, melody_program, melody_soft):
    abc = work / "accompaniment.abc"
    mid = work / "accompaniment.mid"
    wav = work / "accompaniment.wav"
    abc.write_text(accompaniment_abc(song, intro_bar, melody_program, melody_soft), encoding="utf-8")
    if mid.exists():
        mid.unlink()
    proc = run(["abc2midi", str(abc), "-o", str(mid), "-silent"])
    if not mid.exists():
        raise RuntimeError("abc2midi made no MIDI file: %s" % proc.stdout.decode("utf-8", "replace")[-300:])
    # Loading only the samples the tune uses halves the time for a large
    # sound font; the sound is the same.
    run(["fluidsynth", "-ni", "-q", "-g", "1.0", "-o", "synth.dynamic-sample-loading=1",
         "-F", str(wav), "-r", str(OUT_RATE), str(soundfont), str(mid)])
    return wav


# ---------------------------------------------------------------- mixing

# The accompaniment's last chord rings this long after the last note.
RING_S = 1.5


def mixed_seconds(seconds):
    """How long the sung version of a song of `seconds` lasts."""
    return seconds + RING_S


def mix(voice_track, acc_wav, seconds, out, work, lame_args):
    """Levels the voice over the accompaniment, cuts the accompaniment's
    quiet tail, and encodes as mono (one voice, nothing to place in space).
    Returns the voice and accompaniment levels (dB RMS with the voice's peak
    at full scale, before the final normalisation), for the log."""
    try:
        acc, channels, _ = read_wav(acc_wav)
    except (OSError, EOFError, wave.Error) as err:
        raise SingingFailed("FluidSynth made no usable sound: %s" % err)
    if peak(acc) < 100:
        # The soft melody alone makes some sound, so this is a broken setup.
        raise SingingFailed("FluidSynth made no sound (is the sound font usable?)")
    end = mixed_seconds(seconds)
    tail = ["channels", "1", "trim", "0", "%.3f" % end, "fade", "t", "0", "%.3f" % end, "1.2",
            "gain", "-n", "-1"]
    mixed = work / "mixed.wav"
    levels = None
    if voice_track is None:
        run(["sox", "-V1", "-D", str(acc_wav), "-b", "16", str(mixed)] + tail)
    else:
        vpath = work / "voice.wav"
        write_wav(vpath, voice_track)
        v_rms, v_peak = rms(voice_track) or 1.0, peak(voice_track) or 1
        a_rms, a_peak = rms(acc) or 1.0, peak(acc) or 1
        # The accompaniment 8 dB under the voice in loudness, and its peaks
        # at least 3 dB under the voice's: the words stay clearly on top.
        # Mixed at half scale: sox clips a sum above full scale before the
        # final normalisation could lower it.
        gv = 0.5 * 32767.0 / v_peak
        ga = min(gv * v_rms / a_rms * 10 ** (-8 / 20.0), gv * v_peak / a_peak * 10 ** (-3 / 20.0))
        db = lambda x, g: 20 * math.log10(2 * x * g / 32768.0)  # noqa: E731
        levels = (db(v_peak, gv), db(v_rms, gv), db(a_peak, ga), db(a_rms, ga))
        up = "|sox -V1 -D %s -p rate %d channels %d" % (vpath, OUT_RATE, channels)
        run(["sox", "-V1", "-D", "-m", "-v", "%.4f" % gv, up, "-v", "%.4f" % ga, str(acc_wav), "-b", "16",
             str(mixed)] + tail)
    # Every song equally loud; where raising it would clip, sox's limiter
    # takes the peaks off.
    leveled = work / "leveled.wav"
    run(["sox", "-V1", "-D", str(mixed), str(leveled), "gain", "-l", "%.2f" % (TARGET_LUFS - loudness(mixed))])
    run(["lame", "--quiet", "-m", "m"] + lame_args + [str(leveled), str(out)])
    return levels


def main(argv=None):
    parser = argparse.ArgumentParser(description="Make a song's sung version (MP3) from its ABC source.")
    parser.add_argument("--abc", required=True)
    parser.add_argument("--soundfont", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--work", required=True, help="folder for intermediate files")
    parser.add_argument("--no-intro", action="store_true", help="start singing at once, without a bar of chords")
    parser.add_argument("--lame", default="-V4", help="lame quality options (default -V4)")
    parser.add_argument("--timing", help="write when each sung note is heard here (JSON)")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args(argv)
    started = time.time()
    work = pathlib.Path(args.work).resolve()  # Praat reads paths from its script's folder
    work.mkdir(parents=True, exist_ok=True)
    name = pathlib.Path(args.abc).name
    song = abcsubset.parse_file(args.abc)
    if not any(n.pitch is not None for n in song.notes):
        print("sing.py: %s: no notes: %s" % (name, "; ".join(p.message for p in song.problems[:3])),
              file=sys.stderr)
        return 2
    for p in song.problems:
        print("sing.py: %s:%s: %s" % (name, p.line, p.message), file=sys.stderr)
    intro = 0.0 if args.no_intro else song.bar_seconds
    total = intro + max(1, song.verses) * song.seconds
    fallback = None
    voice_track = None
    try:
        timing = []
        voice_track = sing(song, work, intro, args.verbose, timing)
        if peak(voice_track) < 1000:
            raise SingingFailed("the voice came out silent")
    except SingingFailed as err:
        fallback = str(err)
    try:
        acc = render_accompaniment(song, args.soundfont, work, not args.no_intro,
                                   CHOIR if fallback else 73, fallback is None)
        levels = mix(voice_track, acc, total, args.out, work, args.lame.split())
    except (SingingFailed, RuntimeError, OSError) as err:
        print("sing.py: %s: cannot make the sung version: %s" % (name, err), file=sys.stderr)
        return 2
    if args.timing and not fallback:
        pathlib.Path(args.timing).write_text(json.dumps({"notes": timing, "seconds": mixed_seconds(total)}),
                                             encoding="utf-8")
    if args.verbose:
        usage = os.times()
        print("sing.py: %s: %.1f s of song, %.2f s wall, %.2f s CPU%s" % (
            name, total, time.time() - started, usage.user + usage.system + usage.children_user
            + usage.children_system, "; dB peak/RMS: voice %.1f/%.1f, accompaniment %.1f/%.1f" % levels if levels else ""),
            file=sys.stderr)
    if fallback:
        print("sing.py: %s: SINGING FAILED (%s): the melody is played by Choir Aahs instead"
              % (name, fallback), file=sys.stderr)
        return 3
    return 0


if __name__ == "__main__":
    sys.exit(main())
