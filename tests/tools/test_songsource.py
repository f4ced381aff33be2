"""Tests for tools/songsource.py, the one reader of song sources: run with
/usr/bin/python3 -m unittest discover -s tests/tools"""
import pathlib
import sys
import tempfile
import unittest

TOOLS = pathlib.Path(__file__).resolve().parents[2] / "tools"
sys.path.insert(0, str(TOOLS))
import songsource  # noqa: E402

SONG = """% origin: traditional
% picture: 🐸 ; meadow ; A frog singing
X:1
T:Kikker
M:2/4
L:1/8
K:C
"C"C D E F | G2 G2 |
w: Kik-ker zingt een lied-je
w: twee-de cou-plet hier nu
G:| z4 |]
w: kwak _
W:  Kikker zingt een liedje,
W:
W: tweede couplet
"""


class Reading(unittest.TestCase):
    def test_parts_of_a_song(self):
        s = songsource.parse(SONG, "kikker.abc")
        self.assertEqual(s.problems, [])
        self.assertEqual(s.comments, {"origin": "traditional", "picture": "🐸 ; meadow ; A frog singing"})
        self.assertEqual([(f, v) for f, v, _ in s.headers],
                         [("X", "1"), ("T", "Kikker"), ("M", "2/4"), ("L", "1/8"), ("K", "C")])
        self.assertEqual(s.header("T"), "Kikker")
        # "G:|" in the music is a note before a bar line, not a field.
        self.assertEqual([text for _, text in s.music()], ['"C"C D E F | G2 G2 |', "G:| z4 |]"])
        self.assertEqual([(k, n) for k, _, n in s.body if k == "w"], [("w", 9), ("w", 10), ("w", 12)])
        # Lyrics keep their blanks and empty lines; the tools trim as they need.
        self.assertEqual(s.lyrics(), ["  Kikker zingt een liedje,", "", " tweede couplet"])

    def test_faults_are_problems_with_their_line(self):
        cases = [
            ("junk before\n" + SONG, 1, "text before X:"),
            (SONG.replace("K:C\n", "K:C\n%%MIDI program 1\n"), 8, "directive"),
            (SONG.replace("K:C\n", "K:C\nw: too early\n"), 8, "w: line before any music line"),
            (SONG.replace("W:\nW: tweede", "W:\nw: stray\nW: tweede"), 15, "not directly under a music line"),
            (SONG.replace("G:| z4 |]", "C:composer\nG:| z4 |]"), 11, "field C: inside the music"),
            (SONG.replace("K:C\n", ""), 7, "music before K:"),
            (SONG.replace("X:1\n", ""), 0, "no X: line"),
        ]
        for text, line, message in cases:
            problems = songsource.parse(text).problems
            self.assertTrue(any(l == line and message in m for l, m in problems), (message, problems))

    def test_unreadable_file_is_a_problem_not_an_exception(self):
        with tempfile.TemporaryDirectory() as d:
            path = pathlib.Path(d) / "kapot.abc"
            path.write_bytes(b"X:1\n\xff\xfe\n")
            s = songsource.read(path)
            self.assertEqual(len(s.problems), 1)
            self.assertIn("cannot be read", s.problems[0][1])
            self.assertIn("cannot be read", songsource.read(pathlib.Path(d) / "nergens.abc").problems[0][1])


if __name__ == "__main__":
    unittest.main()
