"""Tests for tools/gen_lyrics.py (the lyrics table) and tools/list_origins.py
(content/ORIGINS.md): run with /usr/bin/python3 -m unittest discover -s tests/tools"""
import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
import gen_lyrics  # noqa: E402
import list_origins  # noqa: E402

SONG = "% origin: original\nX:1\nT:{title}\nM:4/4\nL:1/4\nK:C\nC D E F |]\nw: a b c d\n{lyrics}"


class Lyrics(unittest.TestCase):
    def write(self, folder, stem, lyrics):
        folder.mkdir(parents=True, exist_ok=True)
        (folder / ("%s.abc" % stem)).write_text(SONG.format(title=stem, lyrics=lyrics), encoding="utf-8")

    def test_songs_of_every_folder_are_keyed_by_stem_and_instrumentals_left_out(self):
        with tempfile.TemporaryDirectory() as tmp:
            songs, kind = pathlib.Path(tmp) / "songs", pathlib.Path(tmp) / "kind"
            self.write(songs, "jacob", "W:Vader Jacob\nW:\nW:slaapt gij nog?\n")
            self.write(kind, "groen", "W:Groen het gras\n")
            self.write(kind, "beer", "")
            table = gen_lyrics.lyrics_by_stem([songs, kind])
            self.assertEqual(table, {"jacob": "Vader Jacob\r\n\r\nslaapt gij nog?\r\n", "groen": "Groen het gras\r\n"})
            # The catalogue finds lyrics by stem alone: a stem in two folders is a fault.
            self.write(kind, "jacob", "W:Een ander lied\n")
            with self.assertRaises(SystemExit) as failure:
                gen_lyrics.lyrics_by_stem([songs, kind])
            self.assertIn("same stem", str(failure.exception))

    def test_the_real_kind_songs_have_their_lyrics_in_the_table(self):
        table = gen_lyrics.lyrics_by_stem([ROOT / "content/songs", ROOT / "content/kind"])
        for path in sorted((ROOT / "content/kind").glob("*.abc")):
            sung = "W:" in path.read_text(encoding="utf-8")
            self.assertEqual(path.stem in table, sung, path.stem)
            if sung:
                # 24 to 86 lines without the empty lines between verses.
                lines = [line for line in table[path.stem].split("\r\n") if line.strip()]
                self.assertTrue(24 <= len(lines) <= 86, (path.stem, len(lines)))


class Origins(unittest.TestCase):
    def test_origin_lines_split_into_origin_and_note(self):
        cases = [("original — a bouncy polka", ("original", "a bouncy polka")),
                 ("traditional tune, original text", ("traditional tune, original text", "")),
                 ("original - a sing-song name", ("original", "a sing-song name")),
                 (None, ("unknown", ""))]
        for line, expected in cases:
            self.assertEqual(list_origins.split_origin(line), expected, line)

    def test_origins_file_is_current_and_names_every_source_with_a_known_origin(self):
        result = subprocess.run(["/usr/bin/python3", str(ROOT / "tools/list_origins.py"), "--check"],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        text = (ROOT / "content/ORIGINS.md").read_text(encoding="utf-8")
        for folder, _ in list_origins.GROUPS:
            for path in (ROOT / "content" / folder).glob("*.abc"):
                self.assertIn("`%s/%s`" % (folder, path.name), text)
        self.assertNotIn("### unknown", text)


if __name__ == "__main__":
    unittest.main()
