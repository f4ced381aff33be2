#!/usr/bin/env python3
"""Reader and checker for the ABC subset of content/README.md.

As a module: parse(text) -> Song with the notes (MIDI pitch with key signature
and bar-local accidentals applied, length in beats and seconds, chord symbol)
and, per verse, the syllable each note sings.

As a program:
    abcsubset.py --check FILE...   report what the generators would not
                                   understand or would sing wrongly; exit 1
    abcsubset.py --dump FILE       print the notes with their syllables

Parsing never raises on bad input: whatever it cannot follow becomes a
problem in Song.problems (with the file line), so the content writers get a
list of everything at once instead of a traceback.
"""
import argparse
import dataclasses
import signal
import sys
from fractions import Fraction

import songsource

LOWEST = 60   # C, middle C
HIGHEST = 76  # e, an octave and a third above
SCENES = {"meadow", "sky", "sea", "night", "room", "snow", "autumn", "rain",
          "farm", "city", "forest", "beach", "stage", "morning", "mill"}
ORIGINS = {"traditional", "original", "traditional tune, original text"}

_STEP = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
_SHARP_ORDER = "FCGDAEB"
_FLAT_ORDER = "BEADGCF"
# Sharps (+) or flats (-) of the major key on each tonic.
_MAJOR = {"C": 0, "G": 1, "D": 2, "A": 3, "E": 4, "B": 5, "F#": 6, "C#": 7,
          "F": -1, "Bb": -2, "Eb": -3, "Ab": -4, "Db": -5, "Gb": -6, "Cb": -7,
          "G#": 8, "D#": 9, "A#": 10}  # only as minor tonics
_MODES = {"": 0, "maj": 0, "major": 0, "ion": 0, "ionian": 0,
          "m": -3, "min": -3, "minor": -3, "aeo": -3, "aeolian": -3,
          "mix": -1, "dor": -2, "phr": -4, "lyd": 1, "loc": -5}
_MAJOR_OR_MINOR = {"", "maj", "major", "m", "min", "minor"}


@dataclasses.dataclass
class Problem:
    line: int      # 1-based line in the file, 0 for the file as a whole
    message: str


@dataclasses.dataclass
class Syllable:
    text: str          # as sung/shown; '~' already turned into a space
    word: int          # index of the word within its verse
    continues: bool    # a '-' follows: the word goes on in the next syllable


@dataclasses.dataclass
class Sung:
    """What one note sings in one verse."""
    syllable: Syllable
    held: bool         # continues the syllable of an earlier note (_ or tie)


@dataclasses.dataclass
class Note:
    pitch: object      # MIDI number, None for a rest
    length: Fraction   # in whole notes
    start: Fraction    # from the start of the tune, in whole notes
    beats: float       # in beats of Q:
    seconds: float
    start_seconds: float
    chord: object      # chord symbol written before the note, or None
    tie_next: bool     # tied to the following note
    tied: bool         # continues the previous note over a tie
    bar: int           # bar number from 0, counted over the whole tune
    line: int          # music line number from 0
    src_line: int      # line in the file
    name: str          # as written, for messages
    sung: list = dataclasses.field(default_factory=list)  # per verse: Sung or None

    @property
    def is_rest(self):
        return self.pitch is None


@dataclasses.dataclass
class Song:
    origin: str = ""
    picture: str = ""
    number: str = ""
    title: str = ""
    meter: tuple = (4, 4)
    unit: Fraction = Fraction(1, 8)
    beat: Fraction = Fraction(1, 4)
    bpm: float = 100.0
    key: str = "C"
    notes: list = dataclasses.field(default_factory=list)
    lines: list = dataclasses.field(default_factory=list)  # per music line: (file line, text)
    verses: int = 0
    lyrics: list = dataclasses.field(default_factory=list)  # W: lines
    problems: list = dataclasses.field(default_factory=list)
    warnings: list = dataclasses.field(default_factory=list)

    @property
    def seconds(self):
        return self.notes[-1].start_seconds + self.notes[-1].seconds if self.notes else 0.0

    @property
    def bar_seconds(self):
        num, den = self.meter
        return float(Fraction(num, den) / self.beat) * 60.0 / self.bpm

    def words(self, verse):
        """The verse as a list of words, each a list of (syllable, [note indices])."""
        words = []
        last = None
        for i, note in enumerate(self.notes):
            sung = note.sung[verse] if verse < len(note.sung) else None
            if sung is None:
                continue
            if sung.held and last is not None and last[0] is sung.syllable:
                last[1].append(i)
                continue
            if not words or words[-1][-1][0].word != sung.syllable.word:
                words.append([])
            last = (sung.syllable, [i])
            words[-1].append(last)
        return words


def key_signature(key):
    """Accidental (+1/-1/0) per note letter for a K: value, plus whether the
    mode is a plain major or minor one; None when the key is not understood."""
    text = key.split("%")[0].strip()
    if not text or text[0].upper() not in _STEP:
        return None
    tonic, rest = text[0].upper(), text[1:]
    if rest[:1] in ("#", "b"):
        tonic, rest = tonic + rest[0], rest[1:]
    mode = rest.strip().lower()
    mode_key = mode if mode in _MODES else mode[:3]
    if mode_key not in _MODES or tonic not in _MAJOR:
        return None
    count = _MAJOR[tonic] + _MODES[mode_key]
    if not -7 <= count <= 7:
        return None
    acc = {letter: 0 for letter in _STEP}
    for letter in (_SHARP_ORDER[:count] if count > 0 else _FLAT_ORDER[:-count]):
        acc[letter] = 1 if count > 0 else -1
    return acc, mode in _MAJOR_OR_MINOR


def _fraction(text):
    try:
        if "/" in text:
            a, b = text.split("/", 1)
            value = Fraction(int(a), int(b))
        else:
            value = Fraction(int(text))
    except (ValueError, ZeroDivisionError):
        return None
    return value if value > 0 else None


def _parse_tempo(text):
    """Q: 1/4=100, or the old bare form meaning L: units per minute."""
    text = text.strip()
    while '"' in text:  # drop a quoted label such as "Allegro"
        a = text.find('"')
        b = text.find('"', a + 1)
        text = (text[:a] + (text[b + 1:] if b >= 0 else "")).strip()
    if "=" in text:
        left, right = text.split("=", 1)
        beats = [_fraction(part) for part in left.split()]
        try:
            bpm = float(right.strip())
        except ValueError:
            return None
        if not beats or None in beats or bpm <= 0:
            return None
        return sum(beats), bpm
    try:
        bpm = float(text)
    except ValueError:
        return None
    return (None, bpm) if bpm > 0 else None


class _Cursor:
    """Reads one music line left to right."""

    def __init__(self, text):
        self.text = text
        self.pos = 0

    def peek(self, offset=0):
        i = self.pos + offset
        return self.text[i] if i < len(self.text) else ""

    def take(self, n=1):
        s = self.text[self.pos:self.pos + n]
        self.pos += n
        return s


def _read_length(cur):
    """The length multiplier after a note: 2, 3/2, /2, /, //; None if malformed."""
    digits = ""
    while cur.peek().isdigit():
        digits += cur.take()
    num = int(digits) if digits else 1
    den = 1
    if cur.peek() == "/":
        slashes = 0
        while cur.peek() == "/":
            cur.take()
            slashes += 1
        d = ""
        while cur.peek().isdigit():
            d += cur.take()
        if d:
            if slashes > 1:
                return None
            den = int(d)
        else:
            den = 2 ** slashes
    if num == 0 or den == 0:
        return None
    return Fraction(num, den)


def _tokenize_lyrics(text):
    """Splits a w: line into tokens: ('syl', text, continues), ('hold',),
    ('skip',), ('bar',)."""
    tokens = []
    current = None  # syllable being read

    def finish(continues=False):
        nonlocal current
        if current is not None:
            tokens.append(("syl", current.replace("~", " "), continues))
            current = None
            return True
        return False

    i = 0
    while i < len(text):
        ch = text[i]
        if ch == "\\" and i + 1 < len(text) and text[i + 1] == "-":
            current = (current or "") + "-"
            i += 2
            continue
        if ch.isspace():
            finish()
        elif ch == "-":
            if not finish(True):
                # A hyphen after a blank or another hyphen stands for a note
                # of its own: the word is drawn out over it.
                tokens.append(("hold",))
        elif ch == "_":
            finish()
            tokens.append(("hold",))
        elif ch == "*":
            finish()
            tokens.append(("skip",))
        elif ch == "|":
            finish()
            tokens.append(("bar",))
        else:
            current = (current or "") + ch
        i += 1
    finish()
    return tokens


def parse(text, name=""):
    return from_source(songsource.parse(text, name))


def from_source(source):
    """The notes and syllables of a song source read by songsource."""
    song = Song()
    problems = song.problems

    def problem(line, message):
        problems.append(Problem(line, message))

    for line, message in source.problems:
        problem(line, message)
    song.origin = source.comments.get("origin", "")
    song.picture = source.comments.get("picture", "")
    song.lyrics = [text.strip() for text in source.lyrics()]
    fields = {}
    key_acc = {letter: 0 for letter in _STEP}
    for tag, value, number in source.headers:
        if tag in fields and tag != "T":
            problem(number, "field %s: given twice" % tag)
        fields.setdefault(tag, number)
        if tag == "X":
            song.number = song.number or value
        elif tag == "T":
            if not song.title:
                song.title = value
        elif tag == "M":
            if value in ("C", "C|"):
                song.meter = (4, 4) if value == "C" else (2, 2)
            else:
                parts = value.split("/")
                try:
                    num, den = int(parts[0]), int(parts[1])
                    if len(parts) != 2 or num <= 0 or den <= 0:
                        raise ValueError
                    song.meter = (num, den)
                except (ValueError, IndexError):
                    problem(number, "M:%s is not a meter such as 4/4, 3/4 or 6/8" % value)
        elif tag == "L":
            unit = _fraction(value)
            if unit is None:
                problem(number, "L:%s is not a note length such as 1/4 or 1/8" % value)
            else:
                song.unit = unit
        elif tag == "Q":
            tempo = _parse_tempo(value)
            if tempo is None:
                problem(number, "Q:%s is not a tempo such as 1/4=100" % value)
            else:
                fields["Q_value"] = tempo
        elif tag == "K":
            song.key = value
            sig = key_signature(value)
            if sig is None:
                problem(number, "K:%s is not a key this subset knows (use e.g. K:F, K:G, K:Am, K:Dm)" % value)
            else:
                key_acc, plain = sig
                if not plain:
                    problem(number, "K:%s: only major and minor keys are in the subset" % value)
        elif tag == "V":
            problem(number, "V: (more than one voice) is outside the subset")
        else:
            # Informational fields (C:, S:, N:, R: ...) do no harm but the
            # generators ignore them; origin belongs in the comment.
            problem(number, "field %s: is outside the subset (fields are X T M L Q K, w: W:)" % tag)

    # The music lines and, per music line index, its w: lines.
    pending_body = []
    wlines = {}
    for kind, text, number in source.body:
        if kind == "music":
            pending_body.append((number, text))
        elif kind == "w":
            wlines.setdefault(len(pending_body) - 1, []).append((number, text))

    seen_x = "X" in fields
    for tag, label in (("T", "title"), ("M", "meter"), ("L", "unit note length"),
                       ("Q", "tempo"), ("K", "key")):
        if tag not in fields:
            problem(0, "no %s: line (%s)" % (tag, label))
    if "L" not in fields:
        num, den = song.meter
        song.unit = Fraction(1, 16) if Fraction(num, den) < Fraction(3, 4) else Fraction(1, 8)
    tempo = fields.get("Q_value")
    if tempo:
        song.beat = tempo[0] if tempo[0] is not None else song.unit
        song.bpm = tempo[1]
    if not song.origin:
        problem(0, "no '% origin:' comment before X: (traditional / original / traditional tune, original text)")
    elif song.origin not in ORIGINS:
        problem(0, "'%% origin: %s' should be one of: %s" % (song.origin, " / ".join(sorted(ORIGINS))))
    _check_picture(song, problem)
    if not any(line.strip() for line in song.lyrics) and seen_x:
        problem(0, "no W: lines (the lyrics the player page shows)")

    _parse_music(song, pending_body, key_acc, problem)
    _align_lyrics(song, pending_body, wlines, problem)
    _check_bars(song)
    outside = {}
    for note in song.notes:
        if note.pitch is not None and not LOWEST <= note.pitch <= HIGHEST:
            outside.setdefault(note.src_line, []).append(note.name)
    for line, names in outside.items():
        problem(line, "%d note(s) outside the child range C..e: %s" % (len(names), " ".join(names)))
    problems.sort(key=lambda p: p.line)
    return song


def _check_picture(song, problem):
    if not song.picture:
        problem(0, "no '% picture:' comment before X: (<emoji> ; <scene> ; <description>)")
        return
    parts = [p.strip() for p in song.picture.split(";")]
    if len(parts) != 3 or not all(parts):
        problem(0, "'% picture:' needs three parts: <one to four emoji> ; <scene> ; <description>")
        return
    if not 1 <= len(parts[0].split()) <= 4:
        problem(0, "'% picture:' needs one to four emoji, separated by blanks")
    if parts[1] not in SCENES:
        problem(0, "'%% picture:' scene %r is not one of: %s" % (parts[1], ", ".join(sorted(SCENES))))


_OUTSIDE = {
    ":": "repeat sign", "(": "slur or tuplet", ")": "slur", ">": "broken rhythm",
    "<": "broken rhythm", "{": "grace notes", "}": "grace notes", "!": "decoration",
    "+": "decoration", ".": "staccato decoration", "~": "roll decoration",
    "H": "fermata decoration", "L": "accent decoration", "M": "mordent decoration",
    "O": "coda decoration", "P": "pralltriller decoration", "S": "segno decoration",
    "T": "trill decoration", "u": "up-bow decoration", "v": "down-bow decoration",
    "x": "invisible rest", "Z": "multi-bar rest", "y": "spacer", "\\": "line continuation",
    "&": "second voice", "$": "score line break",
}


def _parse_music(song, body, key_acc, problem):
    unit = song.unit
    beat = song.beat
    seconds_per_whole = 60.0 / song.bpm / float(beat)
    time = Fraction(0)
    bar = 0
    bar_has_notes = False
    tie_pending = None  # the note a '-' tied from
    for line_index, (number, text) in enumerate(body):
        song.lines.append((number, text))
        cur = _Cursor(text.split("%", 1)[0])
        bar_acc = {}  # (letter, octave) -> semitone offset, for this bar
        chord = None
        while cur.pos < len(cur.text):
            ch = cur.peek()
            col = cur.pos + 1
            if ch.isspace() or ch == "`":
                cur.take()
                continue
            if ch == '"':
                cur.take()
                end = cur.text.find('"', cur.pos)
                if end < 0:
                    problem(number, "column %d: chord symbol without closing quote" % col)
                    cur.pos = len(cur.text)
                    break
                sym = cur.text[cur.pos:end]
                cur.pos = end + 1
                if sym[:1] in "^_<>@":
                    problem(number, "column %d: annotation %r is outside the subset (only chord symbols)"
                            % (col, sym))
                elif chord is not None:
                    problem(number, "column %d: two chord symbols before one note" % col)
                else:
                    chord = sym
                continue
            if ch == "|" or (ch == "[" and cur.peek(1) == "|"):
                seq = ""
                while cur.peek() in ("|", "]", "[", ":") and len(seq) < 3:
                    if cur.peek() == "[" and seq:
                        break
                    seq += cur.take()
                if ":" in seq:
                    problem(number, "column %d: repeat sign %r is outside the subset: write the repeat out"
                            % (col, seq))
                elif cur.peek().isdigit():
                    problem(number, "column %d: ending |%s is outside the subset: write the repeat out"
                            % (col, cur.peek()))
                    while cur.peek().isdigit() or cur.peek() in ",-":
                        cur.take()
                elif seq not in ("|", "||", "|]", "[|"):
                    problem(number, "column %d: bar line %r is outside the subset (use | || |])" % (col, seq))
                if bar_has_notes:
                    bar += 1
                    bar_has_notes = False
                bar_acc = {}
                continue
            if ch == "[":
                if cur.peek(1).isalpha() and cur.peek(2) == ":":
                    problem(number, "column %d: inline field is outside the subset" % col)
                elif cur.peek(1).isdigit():
                    problem(number, "column %d: ending [%s is outside the subset: write the repeat out"
                            % (col, cur.peek(1)))
                else:
                    problem(number, "column %d: chords of several notes [...] are outside the subset "
                            "(one melody note at a time)" % col)
                end = cur.text.find("]", cur.pos)
                cur.pos = end + 1 if end >= 0 else len(cur.text)
                _read_length(cur)
                continue
            if ch == ":" and cur.peek(1) in ("|", ":"):
                seq = cur.take(2)
                while cur.peek() in ("|", ":", "]"):
                    seq += cur.take()
                problem(number, "column %d: repeat sign %r is outside the subset: write the repeat out"
                        % (col, seq))
                if bar_has_notes:
                    bar += 1
                    bar_has_notes = False
                bar_acc = {}
                continue
            if ch == "(":
                cur.take()
                if cur.peek().isdigit():
                    problem(number, "column %d: tuplet (%s is outside the subset" % (col, cur.peek()))
                    while cur.peek().isdigit() or cur.peek() == ":":
                        cur.take()
                else:
                    problem(number, "column %d: slur ( is outside the subset" % col)
                continue
            if ch in ("!", "+"):
                end = cur.text.find(ch, cur.pos + 1)
                problem(number, "column %d: decoration %s is outside the subset"
                        % (col, cur.text[cur.pos:end + 1] if end > 0 else ch))
                cur.pos = end + 1 if end > 0 else cur.pos + 1
                continue
            if ch == "{":
                end = cur.text.find("}", cur.pos)
                problem(number, "column %d: grace notes {...} are outside the subset" % col)
                cur.pos = end + 1 if end > 0 else len(cur.text)
                continue
            if ch == "-":
                cur.take()
                problem(number, "column %d: tie '-' not directly after a note" % col)
                continue
            if ch in "^_=" or ch.upper() in _STEP or ch == "z":
                start = cur.pos
                accidental = None
                if ch in "^_=":
                    acc = cur.take()
                    if cur.peek() == acc and acc != "=":
                        acc += cur.take()
                    accidental = {"^": 1, "^^": 2, "_": -1, "__": -2, "=": 0}[acc]
                    if cur.peek().upper() not in _STEP:
                        problem(number, "column %d: accidental %r not followed by a note" % (col, acc))
                        continue
                letter = cur.take()
                octave = 0
                if letter != "z":
                    octave = 1 if letter.islower() else 0
                while cur.peek() in (",", "'"):
                    mark = cur.take()
                    if letter == "z":
                        problem(number, "column %d: octave mark after a rest" % col)
                    else:
                        octave += 1 if mark == "'" else -1
                mult = _read_length(cur)
                written = cur.text[start:cur.pos]
                if mult is None:
                    problem(number, "column %d: note %s has a length this subset cannot read" % (col, written))
                    mult = Fraction(1)
                tie_next = False
                if cur.peek() == "-":
                    cur.take()
                    tie_next = True
                length = unit * mult
                if letter == "z":
                    pitch = None
                    if tie_next:
                        problem(number, "column %d: a rest cannot be tied" % col)
                        tie_next = False
                else:
                    up = letter.upper()
                    slot = (up, octave)
                    if accidental is not None:
                        bar_acc[slot] = accidental
                    offset = bar_acc.get(slot, key_acc[up])
                    if tie_pending is not None and accidental is None and \
                            tie_pending.name.lstrip("^_=")[:1].upper() == up:
                        # A tie over the bar line keeps the pitch it started with.
                        offset = tie_pending.pitch - (60 + 12 * octave + _STEP[up])
                    pitch = 60 + 12 * octave + _STEP[up] + offset
                tied = False
                if tie_pending is not None:
                    if pitch is None or pitch != tie_pending.pitch:
                        problem(number, "column %d: tie from %s to %s: ties join notes of the same pitch"
                                % (col, tie_pending.name, written))
                        tie_pending.tie_next = False
                    else:
                        tied = True
                    tie_pending = None
                note = Note(pitch=pitch, length=length, start=time,
                            beats=float(length / beat), seconds=float(length) * seconds_per_whole,
                            start_seconds=float(time) * seconds_per_whole, chord=chord,
                            tie_next=tie_next, tied=tied, bar=bar, line=line_index,
                            src_line=number, name=written)
                chord = None
                song.notes.append(note)
                if tie_next:
                    tie_pending = note
                time += length
                bar_has_notes = True
                continue
            cur.take()
            what = _OUTSIDE.get(ch)
            if what:
                problem(number, "column %d: %s %r is outside the subset" % (col, what, ch))
            else:
                problem(number, "column %d: %r is not understood here" % (col, ch))
        if chord is not None:
            problem(number, "chord symbol %r at the end of the line has no note" % chord)
    if tie_pending is not None:
        problem(tie_pending.src_line, "tie after the last note %s leads nowhere" % tie_pending.name)
        tie_pending.tie_next = False


def _align_lyrics(song, body, wlines, problem):
    counts = [len(wlines.get(i, [])) for i in range(len(body))]
    song.verses = max(counts) if counts else 0
    if song.verses and min(counts) != song.verses:
        for i, (number, text) in enumerate(body):
            if counts[i] != song.verses:
                problem(number, "music line %d has %d w: line(s), other music lines have %d: "
                        "every music line needs one w: line per verse"
                        % (i + 1, counts[i], song.verses))
    for note in song.notes:
        note.sung = [None] * song.verses
    by_line = {}
    for index, note in enumerate(song.notes):
        by_line.setdefault(note.line, []).append(index)
    for verse in range(song.verses):
        word = 0
        last = None  # last Syllable sung, for holds and ties
        for line_index, (number, text) in enumerate(body):
            notes = by_line.get(line_index, [])
            # The notes that take a syllable: no rests, no tie continuations.
            slots = [i for i in notes if not song.notes[i].is_rest and not song.notes[i].tied]
            entry = wlines.get(line_index, [])
            if verse >= len(entry):
                continue
            w_number, w_text = entry[verse]
            tokens = _tokenize_lyrics(w_text)
            pos = 0
            assigned_any = False
            extra = 0
            leftover = []
            for token in tokens:
                kind = token[0]
                if kind == "bar":
                    if not assigned_any:
                        continue
                    prev_bar = song.notes[slots[pos - 1]].bar if pos > 0 else -1
                    while pos < len(slots) and song.notes[slots[pos]].bar <= prev_bar:
                        pos += 1
                    continue
                if pos >= len(slots):
                    extra += 1
                    leftover.append(token[1] + ("-" if token[2] else "") if kind == "syl" else
                                    "_" if kind == "hold" else "*")
                    continue
                note = song.notes[slots[pos]]
                if kind == "syl":
                    syl = Syllable(token[1], word, token[2])
                    if not token[2]:
                        word += 1
                    note.sung[verse] = Sung(syl, False)
                    last = syl
                elif kind == "hold":
                    if last is None:
                        problem(w_number, "verse %d: '_' or '-' holds a syllable but none came before it"
                                % (verse + 1))
                    else:
                        note.sung[verse] = Sung(last, True)
                else:  # skip
                    last = None
                pos += 1
                assigned_any = True
            shown = " ".join(text.split())
            if len(shown) > 40:
                shown = shown[:37] + "..."
            if extra:
                problem(w_number, "verse %d, music line %d (%s): %d syllable(s) too many: "
                        "%d notes take a syllable, the w: line gives %d (left over: %s)"
                        % (verse + 1, line_index + 1, shown, extra, len(slots), len(slots) + extra,
                           " ".join(leftover).replace("- ", "-")))
            elif pos < len(slots):
                missing = song.notes[slots[pos]]
                problem(w_number, "verse %d, music line %d (%s): %d syllable(s) too few: "
                        "%d notes take a syllable, the w: line gives %d (first without one: %s in bar %d)"
                        % (verse + 1, line_index + 1, shown, len(slots) - pos, len(slots), pos,
                           missing.name, missing.bar + 1))
        # Tied continuations carry on whatever the note they hang on sings.
        for index, note in enumerate(song.notes):
            if note.tied and index > 0:
                prev = song.notes[index - 1].sung[verse]
                if prev is not None:
                    note.sung[verse] = Sung(prev.syllable, True)


def bar_lengths(song):
    """The length of each bar in whole notes, first bar first."""
    lengths = {}
    for note in song.notes:
        lengths[note.bar] = lengths.get(note.bar, 0) + note.length
    return [lengths[bar] for bar in sorted(lengths)]


def _check_bars(song):
    """Bars whose length does not match M: (pickup and final bars excepted)."""
    want = Fraction(*song.meter)
    lengths = bar_lengths(song)
    first_line = {}
    for note in song.notes:
        first_line.setdefault(note.bar, note.src_line)
    last = len(lengths) - 1
    for bar, length in enumerate(lengths):
        if length == want or (bar in (0, last) and length < want):
            continue
        song.warnings.append(Problem(first_line[bar], "bar %d lasts %s of a whole note, M:%d/%d wants %s"
                                     % (bar + 1, length, song.meter[0], song.meter[1], want)))


def parse_file(path):
    """Parses a file; unreadable files give a Song with one problem."""
    return from_source(songsource.read(path))


def _report(path, song, out):
    for p in song.problems:
        out.write("%s:%s: %s\n" % (path, p.line, p.message) if p.line else "%s: %s\n" % (path, p.message))
    for p in song.warnings:
        out.write("%s:%s: warning: %s\n" % (path, p.line, p.message))


def main(argv=None):
    parser = argparse.ArgumentParser(description="Check songs against the ABC subset of content/README.md.")
    parser.add_argument("--check", action="store_true", help="report problems, exit 1 if any")
    parser.add_argument("--dump", action="store_true", help="print notes, lengths and syllables")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args(argv)
    if not args.check and not args.dump:
        parser.error("give --check or --dump")
    failed = 0
    for path in args.files:
        song = parse_file(path)
        if args.dump:
            print("%s: %s, %s, M:%d/%d, %d verse(s), %.1f s" % (path, song.title, song.key, song.meter[0],
                                                             song.meter[1], song.verses, song.seconds))
            for note in song.notes:
                sung = " | ".join(("(%s)" % s.syllable.text if s.held else s.syllable.text) if s else "-"
                                  for s in note.sung)
                print("  bar %2d %-6s %4s %5.2f beats %5.2f s  %-4s %s" % (
                    note.bar + 1, note.name, note.pitch if note.pitch is not None else "rest",
                    note.beats, note.seconds, note.chord or "", sung))
        if args.check:
            _report(path, song, sys.stdout)
        if song.problems:
            failed += 1
        elif args.check:
            print("%s: ok" % path)
    if args.check and len(args.files) > 1:
        print("%d of %d file(s) have problems" % (failed, len(args.files)))
    return 1 if failed and args.check else 0


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # quiet when piped into head
    sys.exit(main())
