"""The songs of "4 tot 10 jaar" and "10 tot 100 jaar" as a child meets them:
the lyrics on screen (W: lines) are the words sung under the notes (w:
lines), verse by verse, and every melody lies within its section's range;
and every picture of the program has a main motif of its own.
Run with /usr/bin/python3 -m unittest discover -s tests/tools"""
import pathlib
import re
import sys
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
import abcsubset  # noqa: E402
import build_assets  # noqa: E402
import catalogue  # noqa: E402
import songsource  # noqa: E402

CONTENT = ROOT / "content"
SONGS = CONTENT / "songs"
# Lowest and highest MIDI pitch per section (by menu caption): young voices
# C4-D5, older children and grown-ups A3-E5.
RANGES = {"4 tot 10 jaar": (60, 74), "10 tot 100 jaar": (57, 76)}
NAMES = ["C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"]


def pitch_name(pitch):
    return "%s%d" % (NAMES[pitch % 12], pitch // 12 - 1)


def letters(text):
    """Only what is sung: case, punctuation, hyphens and blanks dropped."""
    return re.sub(r"[\W_]", "", text.lower())


def shown_verses(song):
    """The W: lyrics split into verses at the empty W: lines."""
    verses = [[]]
    for line in song.lyrics:
        if line.strip():
            verses[-1].append(line)
        elif verses[-1]:
            verses.append([])
    return [" ".join(lines) for lines in verses if lines]


def sung_verses(song):
    """Each w: verse as the words under the notes, syllables joined."""
    return [" ".join("".join(syllable.text for syllable, _ in word) for word in song.words(verse))
            for verse in range(song.verses)]


def opening_words(text, count):
    words = [letters(word) for word in text.split()]
    return [word for word in words if word][:count]


def first_difference(shown, sung):
    """The first word where the two texts part, for the failure message."""
    a, b = shown.split(), sung.split()
    for i, (x, y) in enumerate(zip(a, b)):
        if letters(x) != letters(y):
            return "shown %r, sung %r (word %d)" % (" ".join(a[i:i + 4]), " ".join(b[i:i + 4]), i + 1)
    return "shown %d words, sung %d" % (len(a), len(b))


def lyrics_faults(song):
    """How the shown lyrics differ from the sung words, verse by verse."""
    shown, sung = shown_verses(song), sung_verses(song)
    faults = []
    if len(shown) != len(sung):
        faults.append("%d verses shown (W:), %d sung (w:)" % (len(shown), len(sung)))
    for number, (a, b) in enumerate(zip(shown, sung), 1):
        if letters(a) != letters(b):
            faults.append("verse %d: %s" % (number, first_difference(a, b)))
    return faults


def range_faults(song, lowest, highest):
    pitches = [note.pitch for note in song.notes if note.pitch is not None]
    if not pitches:
        return ["no notes"]
    low, high = min(pitches), max(pitches)
    if lowest <= low and high <= highest:
        return []
    return ["melody %s-%s outside %s-%s" % (pitch_name(low), pitch_name(high),
                                           pitch_name(lowest), pitch_name(highest))]


def section_of_each_song():
    """{stem: menu caption} for the songs of the two song sections."""
    sections = {}
    for section, page in catalogue.pages(catalogue.load(ROOT / "content" / "catalogue.json")):
        if section.get("menuCaption") not in RANGES:
            continue
        for entry in page.get("entries", []):
            for asset in catalogue.entry_files(entry):
                if asset["kind"] == "Picture":
                    sections[asset["file"].rsplit(".", 1)[0]] = section["menuCaption"]
    return sections


def main_motif(spec):
    """The first emoji of a picture spec as a child sees it: a variation
    selector or a skin tone does not make another picture, nor does drawing
    the emoji twice side by side ("two bears")."""
    token = re.sub("[\ufe0f\U0001F3FB-\U0001F3FF]", "", spec.split(";")[0].split()[0])
    repeated = re.fullmatch(r"(.+?)\1+", token)
    return repeated.group(1) if repeated else token


def picture_sources():
    """Every source the program paints a picture from: the songs, the kind
    voor kind songs that have a picture, and the picture files (decorations,
    the start picture and the pictures of the screens)."""
    kind = [path for path in sorted((CONTENT / "kind").glob("*.abc"))
            if songsource.read(path).comments.get("picture")]
    return sorted(SONGS.glob("*.abc")) + kind + sorted((CONTENT / "pictures").glob("*.txt"))


FIXTURE = """% origin: original
% picture: 🐸 ; meadow ; A frog
X:1
T:Kikker
M:4/4
L:1/4
Q:1/4=100
K:C
C D E F | G2 {top}2 |]
w: Kik-ker springt in de sloot.
w: Kik-ker zwemt in het riet.
W:Kikker springt in de sloot.
W:
W:{second}
"""


class Checks(unittest.TestCase):
    """The checks themselves, on a small song."""

    def song(self, second="Kikker zwemt in 't riet.", top="G"):
        return abcsubset.parse(FIXTURE.format(second=second, top=top))

    def test_lyrics_match_ignores_joins_punctuation_and_case_but_not_words(self):
        self.assertEqual(lyrics_faults(self.song("KIKKER zwemt, in het... riet!")), [])
        self.assertEqual(lyrics_faults(self.song("Kikker zwemt in 't riet.")),
                         ["verse 2: shown \"'t riet.\", sung 'het riet.' (word 4)"])
        song = self.song()
        song.lyrics = song.lyrics[:1]
        self.assertEqual(lyrics_faults(song)[0], "1 verses shown (W:), 2 sung (w:)")

    def test_range_is_checked_at_both_ends(self):
        cases = [("G", (60, 74), []), ("e", (60, 74), ["melody C4-E5 outside C4-D5"]),
                 ("e", (57, 76), []), ("G", (62, 76), ["melody C4-G4 outside D4-E5"])]
        for top, (low, high), expected in cases:
            self.assertEqual(range_faults(self.song(top=top), low, high), expected, (top, low, high))

    def test_main_motif_ignores_variation_skin_tone_and_doubling(self):
        cases = [("🐻🐻 🍞 ; forest ; x", "🐻"), ("👵🏽 🚲 ; city ; x", "👵"), ("☀️ ; sky ; x", "☀"),
                 ("🇩🇪🇫🇷 🐴 ; meadow ; x", "🇩🇪🇫🇷"), ("🐴 🐴 ; farm ; x", "🐴")]
        for spec, motif in cases:
            self.assertEqual(main_motif(spec), motif, spec)


class Songs(unittest.TestCase):
    """Every song source of the two song sections."""

    def test_every_song_source_belongs_to_a_song_section(self):
        sections = section_of_each_song()
        stems = {path.stem for path in SONGS.glob("*.abc")}
        self.assertEqual(stems, set(sections))

    def test_shown_lyrics_are_the_sung_words_and_melodies_fit_their_section(self):
        sections = section_of_each_song()
        faults = []
        for path in sorted(SONGS.glob("*.abc")):
            song = abcsubset.parse_file(path)
            lowest, highest = RANGES[sections.get(path.stem, "4 tot 10 jaar")]
            faults += ["%s: %s" % (path.name, fault)
                       for fault in lyrics_faults(song) + range_faults(song, lowest, highest)]
        self.assertEqual(faults, [], "\n" + "\n".join(faults))

    def test_traditional_songs_carry_their_check_and_originals_their_own_first_line(self):
        # A song that keeps the title of a well-known song but is our own
        # must not open with the well-known words, or a child who knows the
        # song sings along and it goes wrong after the first line.
        faults = []
        for path in sorted(SONGS.glob("*.abc")):
            song = abcsubset.parse_file(path)
            if song.origin.startswith("traditional"):
                if not songsource.read(path).comments.get("check"):
                    faults.append("%s: %s without a '%% check:' line" % (path.name, song.origin))
            elif opening_words(song.lyrics[0], 3) == opening_words(song.title, 3):
                faults.append("%s: an original song that opens with its title %r" % (path.name, song.title))
        self.assertEqual(faults, [], "\n" + "\n".join(faults))

    def test_every_picture_has_a_main_motif_of_its_own(self):
        # The first emoji of the picture is drawn large in the middle: two
        # pictures with the same one look alike to a child, whether they are
        # songs, kind voor kind songs or decorations.
        sources_by_motif = {}
        for path in picture_sources():
            motif = main_motif(build_assets.picture_spec(path))
            sources_by_motif.setdefault(motif, []).append(str(path.relative_to(CONTENT)))
        shared = {motif: sources for motif, sources in sources_by_motif.items() if len(sources) > 1}
        self.assertEqual(shared, {})


if __name__ == "__main__":
    unittest.main()
