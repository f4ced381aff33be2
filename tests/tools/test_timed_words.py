"""Tests for tools/timed_words.py: the words of a version, timed as Enhanced
LRC. Run with /usr/bin/python3 -m unittest discover -s tests/tools"""
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
import abcsubset  # noqa: E402
import build_assets  # noqa: E402
import timed_words  # noqa: E402

# Two verses under the notes; the lyrics show them with their punctuation,
# a word with an apostrophe and a syllable held over a note (_) and a tie.
SONG = """% origin: original
% picture: 🐸 ; meadow ; A frog
X:1
T:Kikker
M:4/4
L:1/4
Q:1/4=120
K:C
"C"C D E F | "G"G A B- B | c2 d2 |
w: Kik-ker, kik-ker, spring maar_ 's op!
w: Slo-ten, slo-ten, nat en_ koud, toe!
"F"A G F E | "C"D2 C2 |]
w: al-le kik-kers ja! ja!
w: o-ver gras en sloot en
W:Kikker, kikker,
W:spring maar 's op!
W:Alle kikkers ja! ja!
W:
W:Sloten, sloten, nat en koud, toe!
W:Over gras en sloot en
"""

STAMPS = re.compile(r"[\[<]\d\d:\d\d\.\d\d[\]>]")


def song():
    return abcsubset.parse(SONG)


def beat_timing(offset=0.0):
    """A note is heard at its place in the score, plus the verse's start."""
    s = song()

    def onset(verse, note):
        return offset + verse * s.seconds + s.notes[note].start_seconds

    def ending(verse, note):
        return onset(verse, note) + s.notes[note].seconds

    return onset, ending


class Lines(unittest.TestCase):
    def test_each_lyrics_line_is_one_lrc_line_with_its_exact_text(self):
        text = timed_words.lrc(song(), 2, *beat_timing())
        lines = text.splitlines()
        self.assertEqual(lines[0], "[ti:Kikker]")
        # Each bar of each verse: 2 s a bar at 120 quarters a minute.
        self.assertEqual(lines[1], "[bars:%s]" % " ".join("%.2f" % (2.0 * bar) for bar in range(10)))
        shown = [STAMPS.sub("", line) for line in lines[2:]]
        self.assertEqual(shown, ["Kikker, kikker,", "spring maar 's op!", "Alle kikkers ja! ja!", "",
                                 "Sloten, sloten, nat en koud, toe!", "Over gras en sloot en"])

    def test_syllables_are_stamped_where_their_notes_start(self):
        lines = timed_words.lrc(song(), 1, *beat_timing(offset=60.0)).splitlines()
        # 120 per minute: a quarter is 0.5 s. "spring" is the fifth note,
        # "maar" is held over B and its tie, "'s" starts at 4.0 s.
        self.assertEqual(lines[3], "[01:02.00]<01:02.00>spring <01:02.50>maar <01:04.00>'s <01:05.00>op!<01:06.00>")
        self.assertEqual(timed_words.stamps(lines[2])[:3], [60.0, 60.0, 60.5])

    def test_a_line_ends_where_the_next_begins_at_the_latest(self):
        onset, ending = beat_timing()
        early = lambda verse, note: onset(verse, note) - (0.1 if note == 4 else 0)  # noqa: E731
        lines = timed_words.lrc(song(), 1, early, ending).splitlines()
        self.assertTrue(lines[2].endswith("<00:01.90>"), lines[2])

    def test_a_verse_under_the_notes_may_cover_two_stanzas(self):
        two = SONG.replace("W:Alle kikkers ja! ja!\n", "W:\nW:Alle kikkers ja! ja!\n")
        lines = timed_words.lrc(abcsubset.parse(two), 1, *beat_timing()).splitlines()
        self.assertEqual([STAMPS.sub("", line) for line in lines[2:]],
                         ["Kikker, kikker,", "spring maar 's op!", "", "Alle kikkers ja! ja!"])

    def test_faults_are_refused(self):
        wrong_words = SONG.replace("W:Over gras", "W:Onder gras")
        cases = [(SONG, 3, beat_timing(), "3 verse(s) to time"),
                 (wrong_words, 2, beat_timing(), "verse 2: the lyrics lines are not the words sung"),
                 (SONG, 1, (lambda v, n: 10 - n, lambda v, n: 11), "times go back")]
        for text, verses, timing, message in cases:
            with self.assertRaises(timed_words.TimingError) as failure:
                timed_words.lrc(abcsubset.parse(text), verses, *timing)
            self.assertIn(message, str(failure.exception))


@unittest.skipUnless(shutil.which("abc2midi"), "abc2midi is not installed")
class Arrangements(unittest.TestCase):
    """The melody found in what abc2midi made of our arrangements."""

    def midi(self, text, folder):
        abc = folder / "tune.abc"
        abc.write_text(text, encoding="utf-8")
        subprocess.run(["abc2midi", str(abc), "-o", str(folder / "tune.mid"), "-quiet"], check=True,
                       capture_output=True)
        return folder / "tune.mid"

    def test_normal_and_extra_arrangements_time_the_words_after_their_introduction(self):
        source = build_assets.read_abc_text(SONG)
        with tempfile.TemporaryDirectory() as tmp:
            normal = self.midi(build_assets.normal_tune_abc(source), pathlib.Path(tmp))
            onset, _ = timed_words.arrangement_timing(song(), normal, 1)
            self.assertAlmostEqual(onset(0, 0), 0.0, delta=0.01)
            self.assertAlmostEqual(onset(0, 4), 2.0, delta=0.01)
            extra = self.midi(build_assets.extra_tune_abc(source, "kikker"), pathlib.Path(tmp))
            onset_extra, _ = timed_words.arrangement_timing(song(), extra, 1)
            # The introduction is the last phrase: two bars of 2 s.
            self.assertAlmostEqual(onset_extra(0, 0), 4.0, delta=0.01)
            self.assertAlmostEqual(onset_extra(0, 4) - onset_extra(0, 0), 2.0, delta=0.01)

    def test_a_melody_that_is_not_the_song_is_refused(self):
        other = SONG.replace('"C"C D E F', '"C"C D E G')
        with tempfile.TemporaryDirectory() as tmp:
            midi = self.midi(build_assets.normal_tune_abc(build_assets.read_abc_text(other)), pathlib.Path(tmp))
            with self.assertRaises(timed_words.TimingError) as failure:
                timed_words.arrangement_timing(song(), midi, 1)
            self.assertIn("melody note 4", str(failure.exception))

    def test_a_verse_may_be_transposed_as_a_whole_but_not_note_by_note(self):
        head = "X:1\nM:4/4\nL:1/4\nQ:1/4=120\nK:C\n%%MIDI transpose 0\n"
        verse = '"C"C D E F | "G"G A B- B | c2 d2 |\n"F"A G F E | "C"D2 C2 |\n'
        wrong = verse.replace("A G F E", "A G F D")
        cases = [(verse, True), (wrong, False)]
        for last_verse, timed in cases:
            text = head + verse + "%%MIDI transpose 2\n" + last_verse
            with tempfile.TemporaryDirectory() as tmp:
                midi = self.midi(text, pathlib.Path(tmp))
                if timed:
                    onset, _ = timed_words.arrangement_timing(song(), midi, 2)
                    self.assertAlmostEqual(onset(1, 0), 10.0, delta=0.01)
                    continue
                with self.assertRaises(timed_words.TimingError) as failure:
                    timed_words.arrangement_timing(song(), midi, 2)
                self.assertIn("melody note 28 is 64, the song has 64 (+2)", str(failure.exception))


if __name__ == "__main__":
    unittest.main()
