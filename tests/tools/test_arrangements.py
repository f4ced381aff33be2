"""The arrangements the build makes from a song's character: the content
names a character for every song, neighbours on a page differ, the tables
are sound, and what abc2midi makes of a character's arrangement has its
introduction before the song, its ending after it and the song's notes
where the timed words look for them. Run with /usr/bin/python3 -m unittest
discover -s tests/tools"""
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
import catalogue  # noqa: E402
import characters  # noqa: E402
import midifile  # noqa: E402
import songsource  # noqa: E402
import timed_words  # noqa: E402

CONTENT = ROOT / "content"
# The issue that asked for variety: at least this many instrument sets for
# each kind of arrangement among the songs.
MIN_SETS = 8

# Three verses, so a sing-along changes key for the last one.
SONG = """% origin: original
% character: {character}
X:1
T:Kikker
M:4/4
L:1/4
Q:1/4=120
K:C
"C"C D E F | "G"G2 G2 |
w: Kik-ker springt in de sloot,
w: Kik-ker zwemt in het riet,
w: Kik-ker slaapt in het gras,
"F"A G F E | "C"D2 C2 |]
w: hup hup hup in de sloot.
w: hup hup hup in het riet.
w: hup hup hup in het gras.
W:Kikker springt in de sloot,
W:hup hup hup in de sloot.
W:
W:Kikker zwemt in het riet,
W:hup hup hup in het riet.
W:
W:Kikker slaapt in het gras,
W:hup hup hup in het gras.
"""


def sources():
    return sorted((CONTENT / "songs").glob("*.abc")) + sorted((CONTENT / "kind").glob("*.abc"))


def page_sources():
    """Per page of songs or kind-voor-kind songs, its sources in order."""
    pages = []
    for _, page in catalogue.pages(catalogue.load(CONTENT / "catalogue.json")):
        paths = []
        for entry in page["entries"]:
            files = catalogue.entry_files(entry)
            first = files[0]
            kinds = {f["kind"] for f in files}
            folder = "kind" if "KindTune" in kinds else None if "Tune" in kinds else "songs"
            if folder:
                paths.append(CONTENT / folder / ("%s.abc" % build_assets.song_stem(entry, first["file"])))
        if paths:
            pages.append(paths)
    return pages


class Content(unittest.TestCase):
    def test_every_song_names_a_known_character_and_neighbours_differ(self):
        named = {}
        for path in sources():
            name = songsource.read(path).comments.get("character")
            self.assertIsNotNone(name, "%s has no '%% character:' line" % path.name)
            self.assertIn(name, characters.CHARACTERS, path.name)
            named[path] = name
        for paths in page_sources():
            for before, after in zip(paths, paths[1:]):
                self.assertNotEqual(named[before], named[after], "%s and %s sound alike: both %s"
                                    % (before.name, after.name, named[before]))

    def test_songs_use_enough_instrument_sets(self):
        used = {songsource.read(path).comments["character"] for path in sorted((CONTENT / "songs").glob("*.abc"))}
        for arrangement in ("normal", "extra"):
            sets = {tuple(sorted(characters.CHARACTERS[name][arrangement].items())) for name in used}
            self.assertGreaterEqual(len(sets), MIN_SETS, arrangement)

    def test_listening_table_is_up_to_date(self):
        result = subprocess.run(["/usr/bin/python3", str(ROOT / "tools/list_arrangements.py"), "--check"],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)


class Tables(unittest.TestCase):
    def test_each_character_sounds_unlike_every_other(self):
        for arrangement in ("normal", "extra"):
            bands = [tuple(sorted(c[arrangement].items())) for c in characters.CHARACTERS.values()]
            self.assertEqual(len(bands), len(set(bands)), arrangement)
        for name, character in characters.CHARACTERS.items():
            self.assertIn(character["groove"], characters.GROOVES, name)
            programs = list(character["normal"].values()) + list(character["extra"].values()) + character["leads"]
            for program in programs:
                self.assertIn(program, characters.PROGRAM_NAMES, "%s: program %d has no name" % (name, program))
            melodies = [character["normal"]["melody"], character["extra"]["melody"]] + character["leads"]
            for program in melodies:
                self.assertIn(program, characters.MELODY_LEVEL_DB, "%s: melody %d is not measured" % (name, program))

    def test_melody_volume_evens_out_loud_and_soft_instruments(self):
        cases = [(-28.0, characters.DEFAULT_VOLUME), (-20.0, 63), (-32.0, 126), (-45.0, 127)]
        for level, volume in cases:
            characters.MELODY_LEVEL_DB[999] = level
            try:
                self.assertEqual(characters.melody_volume(999), volume, level)
            finally:
                del characters.MELODY_LEVEL_DB[999]

    def test_drum_patterns_are_well_formed_and_heard(self):
        for name, groove in characters.GROOVES.items():
            for metre, drum in (groove["drums"] or {}).items():
                steps, *numbers = drum.split()
                hits = steps.count("d")
                self.assertEqual(len(numbers), 2 * hits, (name, metre))
                self.assertTrue(all(int(v) >= 70 for v in numbers[hits:]), (name, metre, "ghost notes"))
                # abc2midi 4.84 crashes on it
                self.assertNotIn("dzddzz", steps, (name, metre))
            for table in ("plain", "lively"):
                for metre, gchord in groove[table].items():
                    self.assertRegex(gchord, r"^[fb][fbczghijGHIJ]*$", (name, table, metre))

    def test_an_upbeat_keeps_the_bars_whole_around_the_song(self):
        # The count-in's second bar makes room for the upbeat; the short last
        # bar is filled up before the ending.
        music = 'X:1\nM:4/4\nL:1/4\nK:C\n"C"G | c G E G | "G"D3 |]\n'
        cases = [("% character: story\n", '"C"z3 "C"G | c G E G | "G"D3 z1 |'),
                 ("% character: dance\n", '"G"D3 z1 |')]
        for head, expected in cases:
            abc = build_assets.read_abc_text(head + music)
            normal = build_assets.normal_tune_abc(abc) if "story" in head else build_assets.extra_tune_abc(abc, "x")
            self.assertIn(expected, normal, head)

    def test_an_unknown_character_is_a_content_error_naming_the_song(self):
        abc = build_assets.read_abc_text(SONG.format(character="polonaise"), "kikker.abc")
        with self.assertRaises(build_assets.ContentError) as failure:
            build_assets.normal_tune_abc(abc)
        self.assertIn("kikker.abc: unknown character 'polonaise'", str(failure.exception))


def midi_notes(path):
    """(seconds, channel, pitch, track) of every note, in time order."""
    division, _, raw = midifile.read_events(pathlib.Path(path).read_bytes())
    seconds = midifile.tick_seconds(division, raw)
    return [(seconds(tick), status & 0x0F, p[0], track) for tick, track, _, status, p in raw
            if status & 0xF0 == 0x90 and p[1] > 0]


@unittest.skipUnless(shutil.which("abc2midi"), "abc2midi is not installed")
class Arrangements(unittest.TestCase):
    def make(self, text):
        folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        (folder / "tune.abc").write_text(text, encoding="utf-8")
        subprocess.run(["abc2midi", str(folder / "tune.abc"), "-o", str(folder / "tune.mid"), "-quiet"],
                       check=True, capture_output=True)
        return folder / "tune.mid"

    def song(self, character):
        text = SONG.format(character=character)
        return build_assets.read_abc_text(text), abcsubset.parse(text)

    def test_normal_and_extra_have_an_introduction_and_an_ending_around_the_song(self):
        cases = [
            # character, arrangement, drums, bars before the song
            ("march", "normal", True, 2),
            ("story", "normal", False, 2),
            ("story", "extra", False, 2),
            ("riding", "extra", True, 2),
        ]
        for character, arrangement, drums, intro_bars in cases:
            abc, song = self.song(character)
            text = build_assets.normal_tune_abc(abc) if arrangement == "normal" else \
                build_assets.extra_tune_abc(abc, "kikker")
            midi = self.make(text)
            onset, ending = timed_words.arrangement_timing(song, midi, 1)
            notes = midi_notes(midi)
            label = (character, arrangement)
            # 2 s a bar at 120 crotchets a minute
            self.assertAlmostEqual(onset(0, 0), 2.0 * intro_bars, delta=0.01, msg=label)
            last = ending(0, len(song.notes) - 1)
            melody_track = notes[0][3] if notes[0][1] == 0 else min(n[3] for n in notes if n[1] == 0)
            self.assertFalse([n for n in notes if n[3] == melody_track and n[1] == 0 and n[0] >= last - 0.01],
                             "no melody after the song's last note: %s" % (label,))
            self.assertTrue([n for n in notes if n[1] != 9 and n[0] >= last], "an ending: %s" % (label,))
            self.assertEqual(any(n[1] == 9 for n in notes), drums, label)
            self.assertEqual(build_assets.read_midi(midi)["programs"][0],
                             {characters.CHARACTERS[character][arrangement]["melody"]}, label)

    def test_sing_along_changes_between_verses_and_goes_up_for_the_last(self):
        abc, song = self.song("pop")
        midi = self.make(build_assets.kind_tune_abc(abc, "kikker"))
        onset, _ = timed_words.arrangement_timing(song, midi, 3)
        up = build_assets.key_change(abc)
        self.assertEqual(up, 2)
        self.assertEqual(self.shifts(song, midi, 3), [0, 0, up])
        notes = midi_notes(midi)
        starts = [onset(v, 0) for v in range(3)] + [float("inf")]
        drums = [[n for n in notes if n[1] == 9 and starts[v] <= n[0] < starts[v + 1]] for v in range(3)]
        self.assertEqual([bool(d) for d in drums], [False, True, True], "the first verse is light")
        self.assertEqual(build_assets.read_midi(midi)["programs"][0], set(characters.CHARACTERS["pop"]["leads"][:2]
                                                                          + characters.CHARACTERS["pop"]["leads"][-1:]))
        # The band plays the key change too: the chords of the last verse are a tone up.
        chords = {n[2] % 12 for n in notes if n[1] not in (0, 9) and starts[2] <= n[0] < starts[2] + 0.5}
        self.assertIn((0 + up) % 12, chords)

    def shifts(self, song, midi, verses):
        """How far each verse's melody lies from the song's, in semitones;
        None where it is not the song's melody moved as a whole."""
        melody = timed_words.melody_onsets(midi)
        expected = [song.notes[n].pitch for n in timed_words.sung_notes(song)]
        body = [p for _, p, _ in melody[len(melody) - verses * len(expected):]]
        out = []
        for verse in range(verses):
            heard = body[verse * len(expected):(verse + 1) * len(expected)]
            moved = {h - e for h, e in zip(heard, expected)}
            out.append(moved.pop() if len(moved) == 1 else None)
        return out

    def test_a_long_sing_along_lifts_a_high_lead_an_octave_for_its_third_verse(self):
        # Four verses: the third on a lead that sounds well an octave up.
        text = SONG.format(character="march").replace("w: Kik-ker slaapt in het gras,",
                                                     "w: Kik-ker slaapt in het gras,\nw: Kik-ker zit in de zon,")
        text = text.replace("w: hup hup hup in het gras.", "w: hup hup hup in het gras.\nw: hup hup hup in de zon.")
        text += "W:\nW:Kikker zit in de zon,\nW:hup hup hup in de zon.\n"
        abc, song = build_assets.read_abc_text(text), abcsubset.parse(text)
        self.assertIn(characters.CHARACTERS["march"]["leads"][2], characters.HIGH_LEADS)
        midi = self.make(build_assets.kind_tune_abc(abc, "kikker"))
        self.assertEqual(self.shifts(song, midi, 4), [0, 0, 12, build_assets.key_change(abc)])
        timed_words.arrangement_timing(song, midi, 4)


if __name__ == "__main__":
    unittest.main()
