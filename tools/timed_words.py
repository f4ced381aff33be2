#!/usr/bin/env python3
"""Timed words: when each syllable of a song is heard in one of its versions,
written as Enhanced LRC beside the sound file, so the player page can light
the words as they are sung (and any karaoke-capable player shows them too).

    [00:02.40]<00:02.40>Va<00:02.70>der <00:03.00>Ja<00:03.30>cob,<00:03.60>
    [00:03.60]<00:03.60>Va<00:03.90>der <00:04.20>Ja<00:04.50>cob,<00:04.80>

One LRC line per line of the song's lyrics (its W: lines), verse after verse
as far as the version sings them: the line's start, then each syllable's
start before its text, then when the line's last note ends. The text of an
LRC line, stamps taken out, is exactly the lyrics line, so the page can find
it in the text it shows. An empty line separates verses.

Where the times come from is the caller's business: the generated MIDI file
for an arrangement (melody_onsets), the singing tool's own syllable timing
for the sung version. This module only lays syllables onto lyrics lines.
"""
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import abcsubset  # noqa: E402
import midifile  # noqa: E402


class TimingError(ValueError):
    pass


def letters(text):
    """What is sung of a text: letters and digits, lower case."""
    return re.sub(r"[\W_]", "", text.lower())


def stamp(seconds):
    """'mm:ss.xx', hundredths rounded."""
    hundredths = max(0, int(round(seconds * 100)))
    return "%02d:%02d.%02d" % (hundredths // 6000, hundredths // 100 % 60, hundredths % 100)


def lyric_lines(song):
    """The W: lyrics as (line, whether it opens a stanza), empty lines left out."""
    out, opens = [], True
    for line in song.lyrics:
        if line.strip():
            out.append((line.strip(), opens))
        opens = not line.strip()
    return out


def lines_per_verse(song, verses):
    """The lyrics lines each sung verse covers, in order, as lyric_lines gives
    them: a verse under the notes may be one stanza of the lyrics, or two (a
    verse and its refrain)."""
    lines = lyric_lines(song)
    out, at = [], 0
    for verse in range(verses):
        sung = "".join(letters(text) for _, _, text in sung_syllables(song, verse))
        start, taken = at, ""
        while at < len(lines) and len(taken) < len(sung):
            taken += letters(lines[at][0])
            at += 1
        if not sung or taken != sung:
            raise TimingError("verse %d: the lyrics lines are not the words sung under the notes" % (verse + 1))
        out.append(lines[start:at])
    return out


def sung_syllables(song, verse):
    """(first note index, last note index, text) of each syllable of a verse."""
    out = []
    for word in song.words(verse):
        for syllable, notes in word:
            out.append((notes[0], notes[-1], syllable.text))
    return out


def split_line(line, syllable_letters):
    """Cuts a lyrics line into pieces, one per syllable, each running up to the
    next syllable's first letter (so blanks and punctuation stay with the
    syllable before them). Returns (pieces, the syllables' letters not used
    up, whether the last syllable runs on into the next line)."""
    pieces, position = [], 0
    while syllable_letters and position < len(line):
        want = syllable_letters[0]
        end, taken = position, 0
        while end < len(line) and taken < len(want):
            taken += len(letters(line[end]))
            end += 1
        if taken < len(want):
            # The syllable runs on into the next line: its letters there
            # belong to a piece of that line.
            syllable_letters[0] = want[taken:]
            pieces.append(line[position:])
            return pieces, syllable_letters, True
        gap = end
        while gap < len(line) and not letters(line[gap]):
            gap += 1
        # Punctuation after the syllable stays with it, up to the blank; what
        # comes after the blank (an apostrophe, a quote) opens the next word.
        blank = line.rfind(" ", end, gap)
        end = gap if blank < 0 else blank + 1
        pieces.append(line[position:end])
        syllable_letters.pop(0)
        position = end
    return pieces, syllable_letters, False


def verse_lines(song, verse, lines, onset, ending):
    """The timed lines of one verse, each ([(start, text piece)], end); the
    lines are the verse's words, as lines_per_verse found them. onset(note
    index) and ending(note index) give when a note is heard and when it ends,
    in seconds."""
    syllables = sung_syllables(song, verse)
    wanted = [letters(text) for _, _, text in syllables]
    syllables = [s for s, w in zip(syllables, wanted) if w]
    wanted = [w for w in wanted if w]
    out, index = [], 0
    for line in lines:
        pieces, wanted, split = split_line(line, wanted)
        count = len(pieces)
        if not count:
            continue
        last = syllables[min(len(syllables) - 1, index + count - 1)]
        timed = [(onset(syllables[index + k][0]), piece.rstrip() if k == count - 1 else piece)
                 for k, piece in enumerate(pieces)]
        out.append((timed, ending(last[1])))
        index += count - (1 if split else 0)
    return out


def lrc_line(timed, end):
    """'[start]<start>piece<t>piece...<end>'."""
    return "[%s]%s<%s>" % (stamp(timed[0][0]), "".join("<%s>%s" % (stamp(t), piece) for t, piece in timed),
                           stamp(end))


def lrc(song, verses, onset, ending, sound_seconds=None):
    """Enhanced LRC of the first `verses` verses under the notes; onset(verse,
    note index) and ending(verse, note index) in seconds. Every word must
    have been sung by sound_seconds, the length of the sound, where given."""
    if verses > song.verses:
        raise TimingError("%d verse(s) to time, but %d are sung under the notes" % (verses, song.verses))
    timed = []  # (pieces, end, opens a stanza)
    for verse, group in enumerate(lines_per_verse(song, verses)):
        lines = verse_lines(song, verse, [text for text, _ in group], lambda n, v=verse: onset(v, n),
                            lambda n, v=verse: ending(v, n))
        timed += [(pieces, end, opens) for (pieces, end), (_, opens) in zip(lines, group)]
    head = ["[ti:%s]" % song.title.replace("]", ")"),
            "[bars:%s]" % " ".join("%.2f" % t for t in bar_starts(song, verses, onset))]
    body = []
    for k, (pieces, end, opens) in enumerate(timed):
        if opens and body:
            body.append("")
        # A singer breathes in the next line's first consonant while this
        # line's last note still rings: a line ends where the next one starts.
        if k + 1 < len(timed):
            end = min(end, timed[k + 1][0][0][0])
        body.append(lrc_line(pieces, end))
    check_rising(body)
    last = max(stamps(body[-1])) if body else 0.0
    if sound_seconds is not None and last > sound_seconds:
        raise TimingError("the last word ends at %.2f s, after the sound (%.2f s)" % (last, sound_seconds))
    return "\n".join(head + body) + "\n"


def bar_starts(song, verses, onset):
    """When each bar of the tune begins in each verse, as heard: from the
    first of its notes that has a time, less how far into the bar that note
    lies in the score. A bar without one (rests, or notes without a word)
    follows the bar before it at the score's pace. The sheet music's marker
    moves on these."""
    bars = len(abcsubset.bar_lengths(song))
    start_of = {}
    for note in song.notes:
        start_of.setdefault(note.bar, note.start_seconds)
    out = []
    for verse in range(verses):
        known = {}
        for index, note in enumerate(song.notes):
            if note.bar in known or note.pitch is None or note.tied:
                continue
            try:
                known[note.bar] = onset(verse, index) - (note.start_seconds - start_of[note.bar])
            except (TimingError, KeyError, IndexError):
                continue
        if not known:
            continue
        first = min(known)
        times = [known[first] - (start_of[first] - start_of[bar]) for bar in range(first)]
        for bar in range(first, bars):
            times.append(known.get(bar, times[-1] + start_of[bar] - start_of[bar - 1] if times else 0.0))
        out += times
    # A consonant sung ahead of the beat must not put a bar before the last.
    for k in range(1, len(out)):
        out[k] = max(out[k], out[k - 1])
    return [max(0.0, t) for t in out]


STAMP = re.compile(r"[\[<](\d+):(\d+\.\d+)[\]>]")


def stamps(line):
    return [int(m) * 60 + float(s) for m, s in STAMP.findall(line)]


def check_rising(lines):
    """Every stamp at or after the one before it, over the whole file."""
    previous = 0.0
    for line in lines:
        times = stamps(line)
        # The line stamp repeats its first word's stamp.
        for t in times:
            if t + 1e-9 < previous:
                raise TimingError("times go back at %r" % line[:40])
            previous = t


def sung_notes(song):
    """Indices of the notes a melody instrument starts: not rests, not the
    continuation of a tie."""
    return [i for i, n in enumerate(song.notes) if n.pitch is not None and not n.tied]


def melody_onsets(midi_path):
    """(seconds, pitch, end seconds) of every note of the melody (the first
    track with notes, on its first channel) of a generated MIDI file."""
    division, _, raw = midifile.read_events(pathlib.Path(midi_path).read_bytes())
    seconds = midifile.tick_seconds(division, raw)
    starts = raw_note_ons(raw)
    if not starts:
        raise TimingError("%s: no notes" % midi_path)
    melody_track, melody_channel = starts[0][1], starts[0][2]
    out, open_notes = [], {}
    for tick, track, _, status, p in raw:
        if track != melody_track or status & 0x0F != melody_channel or not 0x80 <= status < 0xA0:
            continue
        if status & 0xF0 == 0x90 and p[1] > 0:
            open_notes[p[0]] = len(out)
            out.append([seconds(tick), p[0], None])
        elif p[0] in open_notes:
            out[open_notes.pop(p[0])][2] = seconds(tick)
    return [(start, pitch, end if end is not None else start) for start, pitch, end in out]


def raw_note_ons(raw):
    """Note-on events with a velocity, in file order, with the lowest track first."""
    ons = [(tick, track, status & 0x0F, p) for tick, track, _, status, p in raw
           if status & 0xF0 == 0x90 and p[1] > 0]
    return sorted(ons, key=lambda e: (e[1], e[0]))


# An arrangement may play a verse in another key or register (the last verse
# a tone higher, say), by at most this many semitones.
MAX_TRANSPOSITION = 12


def arrangement_timing(song, midi_path, passes):
    """onset(verse, note) and ending(verse, note) for an arrangement that plays
    the melody `passes` times at its end, after whatever introduction. The
    melody's notes are matched to the song's note for note, pitches checked:
    each pass may be transposed as a whole, its intervals stay the song's."""
    melody = melody_onsets(midi_path)
    notes = sung_notes(song)
    needed = len(notes) * passes
    if len(melody) < needed:
        raise TimingError("%s: %d melody notes, %d expected" % (midi_path, len(melody), needed))
    body = melody[len(melody) - needed:]
    index_of = {note: k for k, note in enumerate(notes)}
    shift = 0
    for k, (_, pitch, _) in enumerate(body):
        expected = song.notes[notes[k % len(notes)]].pitch
        if k % len(notes) == 0:
            # A pass's first note sets its transposition.
            shift = pitch - expected if abs(pitch - expected) <= MAX_TRANSPOSITION else 0
        if pitch != expected + shift:
            raise TimingError("%s: melody note %d is %d, the song has %d%s" % (
                midi_path, k + 1, pitch, expected, " (%+d)" % shift if shift else ""))

    def sounding(note):
        """The note that starts the sound of this one (a tie continues it)."""
        while song.notes[note].tied and note > 0:
            note -= 1
        return note

    def onset(verse, note):
        return body[verse * len(notes) + index_of[sounding(note)]][0]

    def ending(verse, note):
        return body[verse * len(notes) + index_of[sounding(note)]][2]

    return onset, ending


def sung_timing(timing):
    """onset(verse, note) and ending(verse, note) from the singing tool's own
    record of when each sung note is heard ([verse, note, start, end] rows)."""
    heard = {(verse, note): (start, end) for verse, note, start, end in timing}

    def look_up(verse, note):
        try:
            return heard[(verse, note)]
        except KeyError:
            raise TimingError("verse %d, note %d: the singer has no time for it" % (verse + 1, note + 1)) from None

    return (lambda verse, note: look_up(verse, note)[0]), (lambda verse, note: look_up(verse, note)[1])
