"""Tests for tools/abcsubset.py: run with
/usr/bin/python3 -m unittest discover -s tests/tools"""
import contextlib
import io
import pathlib
import sys
import tempfile
import unittest
from fractions import Fraction

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools"))
import abcsubset  # noqa: E402

HEADER = """% origin: original
% picture: 🐱 ; room ; A cat on a chair
X:1
T:Test
M:{meter}
L:1/4
Q:1/4=120
K:{key}
"""


def song(body, key="C", meter="4/4", lyrics="W:la\n"):
    return abcsubset.parse(HEADER.format(key=key, meter=meter) + body + "\n" + lyrics)


def messages(s):
    return [p.message for p in s.problems]


def sung(s, verse=0):
    """Per note: syllable, '(syl)' when held, '-' when silent."""
    out = []
    for n in s.notes:
        x = n.sung[verse]
        out.append("-" if x is None else ("(%s)" % x.syllable.text if x.held else x.syllable.text))
    return out


class Pitch(unittest.TestCase):
    def test_pitches(self):
        cases = [  # key, notes, expected MIDI numbers
            ("C", "C D E F G A B c d e", [60, 62, 64, 65, 67, 69, 71, 72, 74, 76]),
            ("C", "c' C, B,", [84, 48, 59]),
            ("F", "B c", [70, 72]),
            ("G", "F f", [66, 78]),
            ("D", "F c C", [66, 73, 61]),
            ("Am", "G A", [67, 69]),
            ("Dm", "B", [70]),
            ("Eb", "E A B", [63, 68, 70]),
            ("C", "^F F =F F", [66, 66, 65, 65]),       # accidental lasts the bar
            ("C", "^F | F", [66, 65]),                   # ... and no longer
            ("C", "^F f", [66, 77]),                     # ... and only in its octave
            ("F", "=B B _B ^^C __D", [71, 71, 70, 62, 60]),
            ("C", "^F2- | F2", [66, 66]),                 # a tie over the bar keeps the pitch
        ]
        for key, body, want in cases:
            with self.subTest(key=key, body=body):
                s = song(body + " |", key=key)
                self.assertEqual([n.pitch for n in s.notes], want)

    def test_keys_outside_subset(self):
        for key in ("H", "Cdor", "Xyz", "D exp ^c"):
            with self.subTest(key=key):
                self.assertTrue(any("K:" in m for m in messages(song("C |", key=key))))


class Lengths(unittest.TestCase):
    def test_lengths_and_times(self):
        s = song("C2 D/ E/ F3/2 G/ z | A// B3/4 c4 |")
        self.assertEqual([n.length for n in s.notes],
                         [Fraction(1, 2), Fraction(1, 8), Fraction(1, 8), Fraction(3, 8), Fraction(1, 8),
                          Fraction(1, 4), Fraction(1, 16), Fraction(3, 16), Fraction(1)])
        self.assertIsNone(s.notes[5].pitch)
        self.assertAlmostEqual(s.notes[0].beats, 2.0)
        self.assertAlmostEqual(s.notes[0].seconds, 1.0)       # Q:1/4=120
        self.assertAlmostEqual(s.notes[3].start_seconds, 1.5)
        self.assertEqual([n.bar for n in s.notes], [0] * 6 + [1] * 3)

    def test_tempo_forms(self):
        for q, beat, bpm in (("1/4=100", Fraction(1, 4), 100), ("3/8=60", Fraction(3, 8), 60),
                             ('"Rustig" 1/2=50', Fraction(1, 2), 50)):
            with self.subTest(q=q):
                s = abcsubset.parse(HEADER.format(key="C", meter="4/4").replace("Q:1/4=120", "Q:" + q) + "C|\n")
                self.assertEqual((s.beat, s.bpm), (beat, bpm))


class Lyrics(unittest.TestCase):
    def test_alignment(self):
        cases = [  # music, w: line, syllables per note
            ("C D E F |", "Va-der Ja-cob", ["Va", "der", "Ja", "cob"]),
            ("C D E F |", "een _ twee _", ["een", "(een)", "twee", "(twee)"]),
            ("C D E F |", "a * b c", ["a", "-", "b", "c"]),
            ("C D E F |", "ik~ben zo blij", ["ik ben", "zo", "blij", "-"]),
            ("C2- C D E |", "lang en kort", ["lang", "(lang)", "en", "kort"]),
            ("C z D E |", "a b c", ["a", "-", "b", "c"]),
            ("C D E F | G A B c |", "a b | c d", ["a", "b", "-", "-", "c", "d", "-", "-"]),
            ("C D E F |", "zin--gen", ["zin", "(zin)", "gen", "-"]),
        ]
        for music, w, want in cases:
            with self.subTest(w=w):
                self.assertEqual(sung(song(music + "\nw:" + w)), want)

    def test_words_group_syllables_and_holds(self):
        s = song("C D E F G A |\nw: Va-der _ Ja-cob slaapt")
        words = [[(syl.text, idx) for syl, idx in word] for word in s.words(0)]
        self.assertEqual(words, [[("Va", [0]), ("der", [1, 2])], [("Ja", [3]), ("cob", [4])], [("slaapt", [5])]])

    def test_verses_follow_music_lines(self):
        s = song("C D |\nw: a b\nw: c d\nE F |\nw: e f\nw: g h")
        self.assertEqual(s.verses, 2)
        self.assertEqual(sung(s, 1), ["c", "d", "g", "h"])
        self.assertEqual(messages(s), [])

    def test_count_mismatches_are_reported(self):
        cases = [
            ("C D E |\nw: a b c d", "1 syllable(s) too many"),
            ("C D E |\nw: a b", "1 syllable(s) too few"),
            ("C D |\nw: a b\nw: c d\nE F |\nw: e f", "music line 2 has 1 w: line(s)"),
        ]
        for body, want in cases:
            with self.subTest(body=body):
                self.assertTrue(any(want in m for m in messages(song(body))), messages(song(body)))


class Check(unittest.TestCase):
    def test_clean_song_has_no_problems(self):
        s = song('"C"C D E F | "G7"G2 G2 |\nw: a b c d e f', lyrics="W:a b c d e f\n")
        self.assertEqual(messages(s) + [w.message for w in s.warnings], [])
        self.assertEqual([n.chord for n in s.notes], ["C", None, None, None, "G7", None])

    def test_constructs_outside_subset(self):
        cases = [
            ("|: C D :|", "repeat sign"), ("C D |1 E :|2 F |", "ending"), ("(3CDE F |", "tuplet"),
            ("C>D E F |", "broken rhythm"), ("(CD) E F |", "slur"), ("{g}C D E F |", "grace notes"),
            ("!trill!C D E F |", "decoration"), ("~C D E F |", "decoration"), ("[K:G] C |", "inline field"),
            ("[CEG] C |", "chords of several notes"), ("C D E F |\nV:2\nC |", "voice"),
            ("C D E g |", "outside the child range"), ("B, C |", "outside the child range"),
            ("C D E F#|", "not understood"), ('"C C D |', "without closing quote"),
            ("C- D |", "ties join notes of the same pitch"), ("C D E F/0 |", "length"),
        ]
        for body, want in cases:
            with self.subTest(body=body):
                found = messages(song(body))
                self.assertTrue(any(want in m for m in found), found)

    def test_header_comments_and_lyrics_required(self):
        bare = "X:1\nT:t\nM:4/4\nL:1/4\nQ:1/4=100\nK:C\nC D |\n"
        found = " ".join(messages(abcsubset.parse(bare)))
        for want in ("% origin:", "% picture:", "no W: lines"):
            self.assertIn(want, found)
        bad = "% origin: mine\n% picture: 🐱 ; garden ; x\n" + bare + "W:x\n"
        found = " ".join(messages(abcsubset.parse(bad)))
        self.assertIn("'% origin: mine' should be", found)
        self.assertIn("scene 'garden'", found)

    def test_bar_length_warning(self):
        s = song("C | C D E | C D E F | C D |")
        self.assertEqual([w.message.split(" lasts")[0] for w in s.warnings], ["bar 2"])

    def test_garbage_never_raises(self):
        for text in ("", "X:", "X:1\nK:\n", "X:1\nL:0/0\nQ:abc\nM:x\nK:C\n^\n", "\x00\x01|]::[[\"",
                     "X:1\nK:C\nw: a b\n", HEADER.format(key="C", meter="4/4") + "C-\n" + "w:_ _ | | *\n"):
            with self.subTest(text=text):
                self.assertTrue(abcsubset.parse(text).problems)

    def test_cli_exit_codes(self):
        with tempfile.TemporaryDirectory() as d:
            good = pathlib.Path(d) / "good.abc"
            good.write_text(HEADER.format(key="C", meter="4/4") + "C D |\nw: a b\nW:a b\n", encoding="utf-8")
            bad = pathlib.Path(d) / "bad.abc"
            bad.write_bytes(b"\xff\xfe")
            with contextlib.redirect_stdout(io.StringIO()) as out:
                self.assertEqual(abcsubset.main(["--check", str(good)]), 0)
                self.assertEqual(abcsubset.main(["--check", str(good), str(bad)]), 1)
            self.assertIn("cannot be read", out.getvalue())


if __name__ == "__main__":
    unittest.main()
