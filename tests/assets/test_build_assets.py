"""The asset generators on a small fixture: a catalogue with a song page
whose songs and pictures have sources (and some that have none), a
kind-voor-kind page and a tune page, shown on the program's own screen
layouts; and the listing of the real content.

Needs LIEDOLO_PAINT (the liedolo-paint executable); ctest sets it.
"""
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
TOOLS = ROOT / "tools"
sys.path.insert(0, str(TOOLS))
import abcsubset  # noqa: E402
import build_assets  # noqa: E402
import catalogue as catalogue_file  # noqa: E402
import layout  # noqa: E402

SOUNDFONT = "/usr/share/sounds/sf2/TimGM6mb.sf2"
LAYOUT = HERE.parent.parent / "content" / "layout.json"
KIND_PICTURE_BOX = [360, 1320, 3135, 5985]

CATALOGUE = {
    "backgroundMusic": "deuntje.mid",
    "startPicture": "nergens.gif",
    "sections": [{"number": 1, "menuCaption": "test", "pages": [{
        "listPage": "frm1Graad", "playerPage": "frm1Luister", "code": "1",
        # The stored name carries a trailing blank, as one page's does.
        "decoration": "boom.gif ",
        "decorationBox": [6600, 1320, 5175, 6225],
        "player": {"places": ["gewoon", "extra", "gezongen", "noten"], "picture": [360, 1320, 3015, 3705]},
        "entries": [
            {"number": "1", "title": "Kikker zingt.", "stem": "kikker", "files": {
                "Picture": "kikker.gif", "SheetMusic": "kikker2.gif", "NormalTune": "kikker.mid",
                "ExtraTune": "kikker2.mid", "SungVersion": "kikker.mp3"}},
            # Normal tune stored under the extra tune's name and folder.
            {"number": "2", "title": "Kikker twee.", "stem": "kikker", "files": {"NormalTune": "Geluid2\\kikker2b.mid"}},
            {"number": "3", "title": "Nog niet geschreven.", "stem": "ontbreekt", "files": {
                "Picture": "ontbreekt.gif", "NormalTune": "ontbreekt.mid"}},
        ]}]},
        {"number": 3, "menuCaption": "kind", "pages": [{
            "listPage": "frmKinderen2", "playerPage": "frm4Luister2", "decoration": "boom.gif",
            "decorationBox": [6600, 1320, 5175, 6225],
            "player": {"places": [None, None, None, None], "picture": KIND_PICTURE_BOX, "playsOnOpen": True},
            "entries": [
                {"number": "1", "title": "Zonnig.", "stem": "zonnig", "files": {
                    "Picture": "Beeld3\\zonnig.gif", "KindTune": "zonnig.mid"}},
                {"number": "9", "playsInPlace": True, "files": {"KindTune": "trom.mid"}},
            ]}]},
        {"number": 4, "menuCaption": "deuntjes", "pages": [{
            "listPage": "frmDeuntje1", "code": "17", "decoration": "boom.gif",
            "decorationBox": [6600, 1320, 5175, 6225],
            "entries": [{"number": "1", "stem": "rondje", "files": {"Tune": "rondje.mid"}}]}]},
    ],
}


def run_build(root, catalogue=CATALOGUE, extra=()):
    cat = root / "catalogue.json"
    cat.write_text(json.dumps(catalogue), encoding="utf-8")
    cmd = ["/usr/bin/python3", str(TOOLS / "build_assets.py"), "--catalogue", str(cat), "--layout", str(LAYOUT),
           "--content", str(root / "content"), "--out", str(root / "app"), "--cache", str(root / "cache"),
           "--paint", os.environ["LIEDOLO_PAINT"], "--soundfont", SOUNDFONT, "--jobs", "2", *extra]
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def gif_size(path):
    data = pathlib.Path(path).read_bytes()
    assert data[:6] in (b"GIF87a", b"GIF89a"), path
    return int.from_bytes(data[6:8], "little"), int.from_bytes(data[8:10], "little")


@unittest.skipUnless(os.environ.get("LIEDOLO_PAINT"), "LIEDOLO_PAINT is not set")
class Pipeline(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = pathlib.Path(tempfile.mkdtemp(prefix="assets-", dir=os.environ.get("LIEDOLO_TEST_TMP")))
        shutil.copytree(HERE / "fixture", cls.root / "content")
        cls.first = run_build(cls.root)
        cls.app = cls.root / "app"

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def test_first_build_makes_every_file_that_has_a_source(self):
        self.assertEqual(self.first.returncode, 0, self.first.stdout + self.first.stderr)
        for rel in ["Beeld/kikker.gif", "Beeld2/kikker2.gif", "Geluid/kikker.mid", "Geluid2/kikker2.mid",
                    "Geluid2/kikker2b.mid", "Geluid3/kikker.mp3", "Beeld3/boom.gif", "Geluid/deuntje.mid",
                    "Beeld3/zonnig.gif", "Geluid6/zonnig.mid", "Geluid6/trom.mid", "Geluid4/rondje.mid"]:
            self.assertTrue((self.app / rel).is_file(), rel)
        # One line per missing source, naming it and what it would give.
        out = self.first.stdout
        self.assertRegex(out, r"no source \S*songs/ontbreekt\.abc \(or \S*pictures/ontbreekt\.txt\) "
                                  r"for Beeld/ontbreekt\.gif, Geluid/ontbreekt\.mid\n")
        self.assertRegex(out, r"no source \S*pictures/nergens\.txt for Beeld3/nergens\.gif")
        self.assertRegex(out, r"2 missing source")

    def test_pictures_are_gifs_at_twice_their_box(self):
        self.assertEqual(gif_size(self.app / "Beeld/kikker.gif"), (402, 494))     # 3015 x 3705 twips
        self.assertEqual(gif_size(self.app / "Beeld3/boom.gif"), (690, 830))      # 5175 x 6225 twips
        # The kind-voor-kind pictures lie with the decorations, at twice the
        # reduced player page's tall picture box.
        _, _, width, height = KIND_PICTURE_BOX
        self.assertEqual(gif_size(self.app / "Beeld3/zonnig.gif"), (round(width / 15) * 2, round(height / 15) * 2))
        # The sheet music fills the lyrics area's width at twice its pixels,
        # the notes and both verses within its height.
        lyrics_area = layout.load(LAYOUT).element("player", "imgNoten")["rect"]
        width, height = gif_size(self.app / "Beeld2/kikker2.gif")
        ratio = build_assets.SHEET_PIXEL_RATIO
        self.assertEqual(ratio, 2)
        self.assertEqual(width, ratio * round(lyrics_area[2] / 15))
        self.assertLessEqual(height, ratio * round(lyrics_area[3] / 15))

    def test_print_sheet_is_the_engraving_at_print_resolution(self):
        # Beside the screen's sheet, the same music as a PNG at least as wide
        # as the print layout's sheet area at its resolution, cut to its ink.
        layouts = layout.load(LAYOUT)
        needed = layouts.element("print", "imgNoten")["rect"][2] * layouts.number("print", "sheetDpi") / 1440
        data = (self.app / "Beeld2/kikker2.print.png").read_bytes()
        self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
        width, height = int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")
        self.assertTrue(needed <= width <= needed + 8, (width, needed))
        screen_width, screen_height = gif_size(self.app / "Beeld2/kikker2.gif")
        self.assertAlmostEqual(height / width, screen_height / screen_width, delta=0.1)

    def test_sheet_has_a_box_per_bar_and_each_version_its_timed_words(self):
        bars = [tuple(map(int, line.split())) for line in
                (self.app / "Beeld2/kikker2.bars").read_text(encoding="ascii").splitlines()]
        song = abcsubset.parse_file(self.root / "content/songs/kikker.abc")
        self.assertEqual(len(bars), song.notes[-1].bar + 1)
        width, height = gif_size(self.app / "Beeld2/kikker2.gif")
        for x, y, w, h in bars:
            self.assertTrue(0 <= x and x + w <= width and 0 <= y and y + h <= height, (x, y, w, h))
        for rel in ["Geluid/kikker.lrc", "Geluid2/kikker2.lrc", "Geluid3/kikker.lrc"]:
            text = (self.app / rel).read_text(encoding="utf-8")
            starts = [float(t) for t in re.search(r"^\[bars:([\d. ]+)\]$", text, re.M).group(1).split()]
            self.assertEqual(len(starts) % len(bars), 0, rel)
            self.assertEqual(starts, sorted(starts), rel)

    def test_tunes_start_at_once_and_end_with_their_last_note(self):
        for rel in ["Geluid/kikker.mid", "Geluid2/kikker2.mid", "Geluid2/kikker2b.mid", "Geluid/deuntje.mid",
                    "Geluid6/zonnig.mid", "Geluid6/trom.mid"]:
            info = build_assets.read_midi(self.app / rel)
            self.assertLess(info["first_on"], 0.05, rel)
            self.assertLessEqual(info["end"] - info["last_off"], build_assets.MAX_MIDI_TAIL, rel)

    def test_extra_tune_is_another_arrangement(self):
        normal = self.app / "Geluid/kikker.mid"
        extra = self.app / "Geluid2/kikker2.mid"
        self.assertNotEqual(normal.read_bytes(), extra.read_bytes())
        n, e = build_assets.read_midi(normal), build_assets.read_midi(extra)
        self.assertNotEqual(n["programs"], e["programs"])
        self.assertIn(9, e["channels"], "the extra arrangement has drums")
        self.assertNotIn(9, n["channels"])
        self.assertGreater(e["last_off"], n["last_off"], "the extra arrangement has an introduction")
        # The normal tune is the same music whichever name the table gives it.
        self.assertEqual(normal.read_bytes(), (self.app / "Geluid2/kikker2b.mid").read_bytes())

    def test_tune_is_the_source_as_written_within_the_tune_rules(self):
        info = build_assets.read_midi(self.app / "Geluid4/rondje.mid")
        # The source's own instruments, so it went to abc2midi unchanged.
        self.assertEqual({c: p for c, p in info["programs"].items() if c in (0, 1, 2)},
                         {0: {71}, 1: {58}, 2: {21}})
        self.assertIn(9, info["channels"])
        low, high = build_assets.TUNE_SECONDS
        self.assertTrue(low <= info["last_off"] <= high, info["last_off"])
        self.assertLessEqual(info["first_on"], build_assets.TUNE_MAX_SILENCE)

    def test_kind_songs_sing_along_once_per_verse_and_instrumentals_are_lively(self):
        song = abcsubset.parse_file(str(HERE / "fixture/kind/zonnig.abc"))
        sung = build_assets.read_midi(self.app / "Geluid6/zonnig.mid")
        palettes = build_assets.SING_ALONG_PALETTES
        self.assertIn(sung["programs"][0], [{p["melody"]} for p in palettes])
        self.assertNotIn(9, sung["channels"], "a sing-along has no drums")
        # Two verses in the lyrics: the song twice, after an introduction.
        self.assertGreater(sung["last_off"], 2 * song.seconds)
        self.assertLess(sung["last_off"], 3 * song.seconds)
        lively = build_assets.read_midi(self.app / "Geluid6/trom.mid")
        self.assertIn(9, lively["channels"], "the instrumental has drums")

    def test_sung_version_is_an_mp3(self):
        data = (self.app / "Geluid3/kikker.mp3").read_bytes()
        self.assertTrue(data[:3] == b"ID3" or (data[0] == 0xFF and data[1] & 0xE0 == 0xE0))
        self.assertGreater(len(data), 20000)

    def test_second_build_makes_nothing_and_a_changed_source_only_its_files(self):
        again = run_build(self.root)
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertRegex(again.stdout, r"\b0 made, 12 up to date")
        picture = self.root / "content/pictures/boom.txt"
        picture.write_text("🌳 🐿️ ; forest ; A tree with a squirrel\n", encoding="utf-8")
        changed = run_build(self.root)
        self.assertEqual(changed.returncode, 0, changed.stderr)
        self.assertRegex(changed.stdout, r"\b1 made, 11 up to date")
        self.assertIn("made Beeld3/boom.gif", changed.stdout)
        # A deleted output is made again.
        (self.app / "Geluid/deuntje.mid").unlink()
        self.assertRegex(run_build(self.root).stdout, r"\b1 made, 11 up to date")


class ContentErrors(unittest.TestCase):
    def setUp(self):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="assets-", dir=os.environ.get("LIEDOLO_TEST_TMP")))
        (self.root / "content/songs").mkdir(parents=True)

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    @unittest.skipUnless(os.environ.get("LIEDOLO_PAINT"), "LIEDOLO_PAINT is not set")
    def test_too_many_syllables_fails_naming_the_song(self):
        song = (HERE / "fixture/songs/kikker.abc").read_text(encoding="utf-8")
        song = song.replace("w: Kik-ker zingt een lied-je, kwak!", "w: Kik-ker zingt een lied-je, kwak kwak kwak!")
        (self.root / "content/songs/fout.abc").write_text(song, encoding="utf-8")
        catalogue = {"sections": [{"number": 1, "pages": [{"entries": [{"number": "1", "stem": "fout", "files": {
            "SheetMusic": "fout2.gif", "NormalTune": "fout.mid"}}]}]}]}
        result = run_build(self.root, catalogue)
        self.assertNotEqual(result.returncode, 0)
        self.assertRegex(result.stderr, r"fout\.abc: line 9: Too many words in lyric line")
        # The other file of the song is still made.
        self.assertTrue((self.root / "app/Geluid/fout.mid").is_file())


    @unittest.skipUnless(os.environ.get("LIEDOLO_PAINT"), "LIEDOLO_PAINT is not set")
    def test_a_tune_that_breaks_the_rules_fails_naming_it_and_why(self):
        tunes = self.root / "content/tunes"
        tunes.mkdir()
        head = "X:1\nT:T\nM:4/4\nL:1/4\nQ:1/4=120\nK:C\n"
        cases = {
            # eight seconds of a lone melody
            "kort": (head + "C D E F | G A B c | c B A G | F E D C |]\n",
                     ["lasts 8.0 s, not 30 s to 120 s", "plays on 1 channel(s), not at least 3"]),
            # a bar of rest before the music
            "stil": (head + '%%MIDI gchord fzcz\nz4 |' + ' "C"C D E F | "G"G A B c |' * 8 + "]\n",
                     ["the music starts only after 2.00 s"]),
        }
        for stem, (text, _) in cases.items():
            (tunes / ("%s.abc" % stem)).write_text(text, encoding="utf-8")
        catalogue = {"sections": [{"number": 4, "pages": [{"entries": [
            {"number": str(i), "files": {"Tune": "%s.mid" % stem}} for i, stem in enumerate(cases)]}]}]}
        result = run_build(self.root, catalogue)
        self.assertNotEqual(result.returncode, 0)
        for stem, (_, messages) in cases.items():
            for message in messages:
                self.assertRegex(result.stderr, r"Geluid4/%s\.mid \(from \S*tunes/%s\.abc\):.*%s"
                                 % (stem, stem, re.escape(message)))


class Listing(unittest.TestCase):
    def listing(self, *args):
        cmd = ["/usr/bin/python3", str(TOOLS / "build_assets.py"), "--list", *args]
        return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def test_every_file_of_the_real_catalogue_has_a_source(self):
        result = self.listing("--content", str(ROOT / "content"))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertRegex(result.stdout, r"\b0 without a source")
        listed = dict(line.split(" <- ") for line in result.stdout.splitlines() if " <- " in line)
        # Every file of every section, from the source of its kind.
        cat = catalogue_file.load(ROOT / "content" / "catalogue.json")
        sources = {"Tune": "content/tunes/", "KindTune": "content/kind/"}
        sections = set()
        for section, page in catalogue_file.pages(cat):
            for entry in page["entries"]:
                for f in catalogue_file.entry_files(entry):
                    rel = "%s/%s" % (f["folder"], f["file"])
                    self.assertIn(rel, listed)
                    self.assertTrue(listed[rel].startswith(sources.get(f["kind"], "content/")), rel)
                    sections.add(section["number"])
            deco = catalogue_file.decoration(page)
            self.assertIn("%s/%s" % (deco["folder"], deco["file"]), listed)
        self.assertEqual(sections, {1, 2, 3, 4})

    def test_a_missing_source_is_named_and_fails(self):
        with tempfile.TemporaryDirectory() as tmp:
            cat = pathlib.Path(tmp) / "catalogue.json"
            cat.write_text(json.dumps(CATALOGUE), encoding="utf-8")
            result = self.listing("--content", str(HERE / "fixture"), "--catalogue", str(cat), "--layout", str(LAYOUT))
        self.assertEqual(result.returncode, 1)
        self.assertIn("Geluid/ontbreekt.mid <- MISSING (fixture/songs/ontbreekt.abc)", result.stdout)
        self.assertIn("Geluid4/rondje.mid <- fixture/tunes/rondje.abc", result.stdout)


class Sources(unittest.TestCase):
    def test_a_sing_along_plays_the_music_once_per_verse_of_its_lyrics(self):
        music = '"C"C D E F | G4 |\nw: a b c d e\n"G"G F E D | C4 |]\nw: f g h i j\n'
        cases = [
            ("W:a\nW:b\n", 1),                           # one verse
            ("W:a\nW:b\nW:\nW:c\nW:d\nW:\nW:e\nW:f\n", 3),   # three verses, empty lines between
            ("", 1),                                      # an instrumental
            ("W:x\n" * 40, build_assets.MAX_SING_ALONG_PASSES),
        ]
        for lyrics, passes in cases:
            abc = build_assets.read_abc_text("X:1\nM:4/4\nL:1/4\nK:C\n" + music + lyrics)
            self.assertEqual(build_assets.sung_passes(abc), passes, lyrics)
    def test_sheet_music_has_verse_one_under_the_notes_and_the_others_below(self):
        abc = build_assets.read_abc(HERE / "fixture/songs/kikker.abc")
        text, line_map = build_assets.sheet_source(abc, 0.8, 4, 553)
        self.assertIn("w:Kik-ker zingt een lied-je, kwak!", text)
        self.assertIn("w:hier in het groe-ne gras-land.", text)
        self.assertNotIn("Een-de", text)
        self.assertNotIn("W:Kikker", text)
        self.assertTrue(text.endswith("|]\nw:hier in het groe-ne gras-land.\nW:2. Eende zwemt in water, plons!\n"
                                      "W:   door het water, hup, naar huis.\n"), text)
        self.assertNotIn("T:", text)
        self.assertNotIn("Q:", text)
        self.assertEqual(len(line_map), len(text.splitlines()))
        self.assertEqual(line_map[text.splitlines().index('"C"C E G E | "F"F A "G"G2 |')], 9)

    def test_further_verses_come_from_the_lyrics_or_else_the_sung_words(self):
        music = 'K:C\n"C"C D E F | G4 |\nw: a-ap noot mies\nw: een twee drie\nw: vier vijf zes\n'
        cases = [
            # one stanza per sung verse: the lyrics' own lines
            ("W:Aap noot mies\nW:\nW:Een, twee, drie!\nW:\nW:Vier, vijf, zes.\n",
             [["Een, twee, drie!"], ["Vier, vijf, zes."]]),
            # the lyrics do not follow the verses: the words as sung
            ("W:Aap noot mies een twee drie\n", [["een twee drie"], ["vier vijf zes"]]),
        ]
        for lyrics, verses in cases:
            abc = build_assets.read_abc_text("X:1\nM:4/4\nL:1/4\n" + music + lyrics)
            self.assertEqual(build_assets.further_verses(abc), verses, lyrics)

    def test_hyphens_become_the_fonts_hyphen(self):
        svg = ('<g stroke-width="0.70" style="font:bold 14.00px Helvetica">\n'
               '<text x="179.05" y="84.10">be</text>\n<path class="stroke" stroke-width="1.2"\n'
               '\tstroke-dasharray="5,23"\n\td="M216.60 79.90h5"/>\n<text x="235.85" y="84.10">ren</text>\n'
               '<path class="stroke" stroke-width="1.2"\n\tstroke-dasharray="5,20"\n\td="M10.00 79.90h40"/>\n'
               '<path class="stroke" stroke-width="1"\n\td="M285.25 58.00v-24.00"/>')
        out = build_assets.hyphens_as_text(svg)
        marks = re.findall(r'<text x="([\d.]+)" y="([\d.]+)" text-anchor="middle">-</text>', out)
        # On the words' baseline: one in the middle between "be" (16.3 wide
        # at 14 px) and "ren", one per dash of a long stroke; a bar line stays.
        self.assertEqual(marks, [("215.62", "84.10"), ("12.50", "84.10"), ("37.50", "84.10")])
        self.assertNotIn("stroke-dasharray", out)
        self.assertIn('d="M285.25 58.00v-24.00"', out)

    def test_bar_boxes_run_from_bar_line_to_bar_line_and_land_on_the_sheet(self):
        # Two staves of two bars; the music drawn at scale 0.5. A staff's
        # first bar starts at its first note, the next at the bar line.
        marks = [("N", 20, 30), ("N", 60, 27), ("B", 90, 32), ("B", 190, 32),
                 ("N", 18, 105), ("B", 95, 105.4), ("B", 180, 105.4)]
        svg = '<g stroke-width="0.70" transform="scale(0.5)">\n' + "\n".join(
            '<abc type="%s" row="21" col="3" x="%.2f" y="%.2f" width="20.00" height="32"/>' % m for m in marks)
        self.assertEqual(build_assets.bar_boxes(svg), [(10.0, 16.0, 50.0, 32.0), (50.0, 16.0, 100.0, 32.0),
                                                       (9.0, 52.7, 52.5, 68.7), (52.5, 52.7, 95.0, 68.7)])
        # Zoomed twice, cut at (4, 6), halved and placed 8 pixels in.
        self.assertEqual(build_assets.sheet_bars(svg, (4, 6), 0.5, (8, 8))[:2], ["16 21 40 16", "56 21 50 16"])

    def test_sheet_keeps_four_bars_a_staff_by_a_smaller_print(self):
        # Long words under every note: four bars fit only at a smaller scale,
        # which is still chosen over two bars at the largest one.
        words = "w: Zon-ne-bloe-men Zon-ne-bloe-men\n"
        abc = build_assets.read_abc_text("X:1\nM:4/4\nL:1/4\nK:C\n" + '"C"C D E F | G A B c |\n' + words +
                                         '"C"C D E F | G A B c |]\n' + words)
        with tempfile.TemporaryDirectory() as work:
            chosen = build_assets.choose_layout(abc, 553, 401, work, "test")
        self.assertEqual(chosen["bars"], 4)
        self.assertFalse(chosen["overfull"])

    def test_extra_arrangement_starts_with_the_last_phrase_and_a_chord(self):
        abc = build_assets.read_abc(HERE / "fixture/songs/kikker.abc")
        body = build_assets.extra_tune_abc(abc, "kikker").split("K:C\n", 1)[1]
        music = [l for l in body.splitlines() if not l.startswith("%")]
        self.assertTrue(music[0].startswith('"C"E G c G'), music[0])
        self.assertTrue(music[0].rstrip().endswith("|") and not music[0].rstrip().endswith("|]"))
        self.assertIn("%%MIDI drumon", body)

    def test_intro_keeps_whole_bars_before_an_upbeat(self):
        cases = [
            # the song's last bar is short: it and the upbeat make one bar
            ('"C"C | E G c G | "G"B d "C"c2 | G F E D | C3 |]\n', '| C3 "C"C |'),
            # the song's last bar is whole: rests fill the upbeat's bar
            ('"C"C | E G c G | "G"B d "C"c2 | G F E D | C4 |]\n', 'z3 "C"C |'),
        ]
        for music, expected in cases:
            abc = build_assets.read_abc_text("X:1\nM:4/4\nL:1/4\nK:C\n" + music)
            body = build_assets.extra_tune_abc(abc, "x").split("K:C\n", 1)[1]
            self.assertIn(expected, body, music)

    def test_intro_gets_the_chord_that_sounds_at_its_start(self):
        abc = build_assets.read_abc_text('X:1\nM:4/4\nL:1/4\nK:C\n"C"C D E F | G A B c | "F"c B A G | F E D C | C4 |]\n')
        body = build_assets.extra_tune_abc(abc, "x").split("K:C\n", 1)[1]
        intro = [l for l in body.splitlines() if not l.startswith("%")][0]
        self.assertTrue(intro.startswith('"C"'), intro)


if __name__ == "__main__":
    unittest.main()
