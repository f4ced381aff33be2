"""Tests for tools/tune_agreement.py: how closely a song follows the archive
record it cites. Run with /usr/bin/python3 -m unittest discover -s tests/tools"""
import io
import contextlib
import pathlib
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
import tune_agreement  # noqa: E402

# The opening of a tune in G as a record has it: a tie, a rest, a sharp, an
# octave above and a grace note that is not part of the tune.
RECORD = """!! NLB identifier: NLB000001_01
**kern\t**text
*M4/4\t*
*k[f#]\t*
*G:\t*
=1\t=1
[4g\tZon
4g]\t.
4a\tne-
8qb\t.
4b\t-tje
=2\t=2
4r\t.
4f#\tkom
4dd\tmaar
4g\tweer
==\t==
*-\t*-
"""

SONG = """% origin: traditional
% check: tune after NLB000001_01 (test record)
X:1
T:Zonnetje
M:4/4
L:1/4
K:{key}
{music} |]
"""


class Reading(unittest.TestCase):
    def test_kern_pitches_keys_and_tokens_that_are_no_notes(self):
        cases = [("4c", 60), ("8cc", 72), ("4B", 59), ("2CC", 36), ("4f#", 66), ("4b-", 70),
                 ("[4.g", 67), ("4g]", 67), ("4r", None), ("8qb", None), (".", None)]
        for token, pitch in cases:
            self.assertEqual(tune_agreement.kern_pitch(token), pitch, token)
        keys = [("*G:", 7), ("*e-:", 3), ("*B-:", 10), ("*d:dor", 2), ("*M4/4", None), ("*k[f#]", None)]
        for token, tonic in keys:
            self.assertEqual(tune_agreement.kern_key(token), tonic, token)

    def test_record_becomes_degrees_with_repeats_merged(self):
        tonic, pitches = tune_agreement.read_record(RECORD)
        self.assertEqual(tonic, 7)
        # g g a b f# d' g: the tied g counts once after merging; f# is the 7th.
        self.assertEqual(tune_agreement.degrees(tonic, pitches), [0, 2, 4, 11, 7, 0])

    def test_a_record_without_notes_is_refused(self):
        with self.assertRaises(tune_agreement.RecordError):
            tune_agreement.read_record("**kern\n*G:\n==\n")


class Agreement(unittest.TestCase):
    def measure(self, key, music):
        with tempfile.TemporaryDirectory() as tmp:
            folder = pathlib.Path(tmp)
            (folder / "NLB000001_01.krn").write_text(RECORD, encoding="utf-8")
            song = folder / "zon.abc"
            song.write_text(SONG.format(key=key, music=music), encoding="utf-8")
            output = io.StringIO()
            with contextlib.redirect_stdout(output):
                status = tune_agreement.measure_sources([song], folder, 0.8)
            return status, output.getvalue()

    def test_the_same_tune_in_another_key_and_octave_agrees_fully(self):
        # In F: f f g a e c' f, and an added upbeat does not count against it.
        status, output = self.measure("F", "C | F2 G A | E c F2")
        self.assertEqual(status, 0, output)
        self.assertIn("100.0 %", output)

    def test_changed_notes_count_against_the_song(self):
        # The seventh flattened and the fifth left out: 4 of the record's 6 degrees.
        status, output = self.measure("G", "G2 A B | =F G2 A")
        self.assertEqual(status, 1, output)
        self.assertIn("66.7 %", output)
        self.assertIn("BELOW", output)

    def test_a_missing_record_is_reported_not_raised(self):
        with tempfile.TemporaryDirectory() as tmp:
            song = pathlib.Path(tmp) / "zon.abc"
            song.write_text(SONG.format(key="G", music="G A B c"), encoding="utf-8")
            output = io.StringIO()
            with contextlib.redirect_stdout(output):
                status = tune_agreement.measure_sources([song], tmp, 0.8)
            self.assertEqual(status, 2)
            self.assertIn("NLB000001_01.krn", output.getvalue())


RECORDS = ROOT.parent / "shared" / "reference" / "traditional" / "records"


@unittest.skipUnless(RECORDS.is_dir(), "the archive records are not beside this checkout")
class RealSongs(unittest.TestCase):
    """The records live outside the project; where they are at hand, every
    song that cites one must follow it."""

    def test_every_song_that_cites_a_record_follows_it(self):
        sources = sorted((ROOT / "content" / "songs").glob("*.abc"))
        output = io.StringIO()
        with contextlib.redirect_stdout(output):
            status = tune_agreement.measure_sources(sources, RECORDS, 0.8)
        self.assertEqual(status, 0, "\n" + output.getvalue())


if __name__ == "__main__":
    unittest.main()
