"""Tests for tools/sing.py: run with
/usr/bin/python3 -m unittest discover -s tests/tools

The end-to-end test needs espeak-ng, sox, lame, abc2midi, fluidsynth and a
General MIDI sound font; it is skipped where they are missing."""
import array
import math
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOLS = pathlib.Path(__file__).resolve().parents[2] / "tools"
sys.path.insert(0, str(TOOLS))
import abcsubset  # noqa: E402
import sing  # noqa: E402

SOUNDFONTS = [pathlib.Path("/usr/share/sounds/sf2/TimGM6mb.sf2"), pathlib.Path("/usr/share/sounds/sf2/FluidR3_GM.sf2")]


def tone(hz, seconds, level=8000):
    return array.array("h", (int(level * math.sin(2 * math.pi * hz * i / sing.RATE))
                             for i in range(int(seconds * sing.RATE))))


def correlation_at(samples, lag):
    n = len(samples) - lag
    num = sum(samples[i] * samples[i + lag] for i in range(n))
    den = math.sqrt(sum(x * x for x in samples[:n]) * sum(x * x for x in samples[lag:lag + n])) or 1
    return num / den


def magnitude(samples, rate, hz):
    re = sum(x * math.cos(2 * math.pi * hz * i / rate) for i, x in enumerate(samples))
    im = sum(x * math.sin(2 * math.pi * hz * i / rate) for i, x in enumerate(samples))
    return math.hypot(re, im) / len(samples)


def pitch_near(samples, rate, hz):
    """(frequency, how periodic) of the sound, looked for within a tone and a
    half of `hz`; None when it is an octave off. Plain autocorrelation is
    fooled by the strong upper harmonics of a high /e:/, hence the window."""
    period = rate / hz
    lags = range(int(period / 1.09), int(period * 1.09) + 2)
    scores = {lag: correlation_at(samples, lag) for lag in lags}
    lag = max(scores, key=scores.get)
    # An octave too high has nothing at hz; an octave too low has hz/2.
    fundamental = magnitude(samples, rate, hz)
    if fundamental < 0.1 * max(magnitude(samples, rate, k * hz) for k in (2, 3, 4)) or \
            magnitude(samples, rate, hz / 2) > 0.3 * fundamental:
        return None
    a, b, c = scores.get(lag - 1, 0), scores[lag], scores.get(lag + 1, 0)
    shift = 0.5 * (a - c) / (a - 2 * b + c) if a - 2 * b + c else 0
    return rate / (lag + shift), b


class Syllables(unittest.TestCase):
    def test_split_phonemes(self):
        cases = [  # espeak-ng phonemes of the word, written syllables, expected
            ("v_'a:_d_@_r", ["va", "der"], ["v'a:", "d'@r"]),
            ("k_l_'O_k_@_n", ["klok", "ken"], ["kl'O", "k'@n"]),
            ("_!_'A_x_t_@_r", ["ach", "ter"], ["'Ax", "t'@r"]),
            ("m_'e:__|_,y_w_@_n", ["meeu", "wen"], ["m'e:|y", "w'@n"]),
            ("b_l_'u_j_@_n", ["bloei", "en"], ["bl'uj", "'@n"]),
            ("s_,I_n_t_@_r_k_l_'a:_s", ["sin", "ter", "klaas"], ["s'In", "t'@r", "kl'a:s"]),
            ("s_l_'a:_p_t", ["slaapt"], ["sl'a:pt"]),
            ("r_'8_x", ["rug"], ["r'8x"]),
            ("_!_'EI_@_r_@_n", ["ei", "e", "ren"], ["'EI", "'@", "r'@n"]),
            ("m_'e:__|_,y_w_@_n", ["meeuw"], None),             # two vowel groups, one syllable
            ("m_'e:__|_,y", ["meeuw"], ["m'e:|y"]),
            ("z_'o:_n__:__:", ["zo'n"], ["z'o:n"]),
            ("v_'a:_d_@_r", ["vader"], None),              # two vowels, one syllable
            ("s_t", ["st"], None),
        ]
        for phonemes, written, want in cases:
            with self.subTest(phonemes=phonemes):
                self.assertEqual(sing.split_phonemes(phonemes, written), want)

    def test_clean_word(self):
        for text, want in (("Jacob,", "jacob"), ("nog?", "nog"), ("zo'n", "zo'n"), ("'t", "'t"), ("!", ""),
                           ("'k Zag", "kzag"), ("'k", "ik"), ("kind’ren", "kind'ren")):
            self.assertEqual(sing.clean_word(text), want)


class Samples(unittest.TestCase):
    def test_split_at_silence(self):
        gap = array.array("h", bytes(2 * int(0.3 * sing.RATE)))
        closure = array.array("h", bytes(2 * int(0.05 * sing.RATE)))  # a stop inside a syllable
        a, b = tone(300, 0.2), tone(400, 0.1)
        pieces = sing.split_at_silence(gap + a + closure + a + gap + b + gap, int(sing.MIN_GAP_S * sing.RATE))
        self.assertEqual(len(pieces), 2)
        # A sine starts at zero, which counts as silence: a sample may go.
        self.assertAlmostEqual(len(pieces[0]), 2 * len(a) + len(closure), delta=2)
        self.assertAlmostEqual(len(pieces[1]), len(b), delta=2)

    def test_nucleus_finds_the_loud_periodic_part(self):
        noise = array.array("h", ((i * 7919) % 2001 - 1000 for i in range(int(0.08 * sing.RATE))))
        vowel = tone(sing.midi_hz(69), 0.2, 12000)
        start, end = sing.nucleus(noise + vowel + noise, 69)
        self.assertAlmostEqual(start / sing.RATE, 0.08, delta=0.03)
        self.assertAlmostEqual(end / sing.RATE, 0.28, delta=0.03)


def cents_at(points, t, midi):
    """Cents off the note of the pitch line's point nearest to time t."""
    _, hz = min(points, key=lambda p: abs(p[0] - t))
    return 1200 * math.log2(hz / sing.midi_hz(midi))


class PitchLine(unittest.TestCase):
    def test_held_note_gets_a_vibrato_after_its_start(self):
        points = sing.pitch_line([(0.0, 2.0, 69)])
        cents = lambda a, b: [cents_at(points, t / 1000.0, 69) for t in range(a, b, 5)]  # noqa: E731
        # After the scoop, steady until the vibrato sets in.
        self.assertLess(max(abs(c) for c in cents(100, 300)), 1)
        swing = cents(700, 1900)
        self.assertTrue(30 <= max(swing) <= 50.001 and -50.001 <= min(swing) <= -30, (min(swing), max(swing)))
        # 5 to 6 swings a second: count the upward crossings of the note.
        ups = sum(1 for a, b in zip(swing, swing[1:]) if a < 0 <= b)
        self.assertTrue(5 * 1.2 - 1 <= ups <= 6 * 1.2 + 1, ups)
        # It widens as the note is held.
        early, late = cents(600, 1000), cents(1500, 1900)
        self.assertGreater(max(late) - min(late), 1.15 * (max(early) - min(early)))

    def test_each_note_has_its_own_vibrato_the_same_in_every_build(self):
        shapes = sing.vibrato_shapes(40, "Schaapje")
        self.assertEqual(shapes, sing.vibrato_shapes(40, "Schaapje"))
        self.assertNotEqual(shapes, sing.vibrato_shapes(40, "Vader Jacob"))
        rates, depths = [r for r, _ in shapes], [d for _, d in shapes]
        for values, spread in ((rates, sing.VIBRATO_RATE_SPREAD), (depths, sing.VIBRATO_DEPTH_SPREAD)):
            self.assertTrue(1 - spread <= min(values) and max(values) <= 1 + spread)
            self.assertGreater(max(values) - min(values), spread)  # they do differ
        # Two equal held notes sung with the two most different depths.
        low, high = min(range(40), key=lambda k: shapes[k][1]), max(range(40), key=lambda k: shapes[k][1])
        points = sing.pitch_line([(0.0, 2.0, 69), (2.5, 4.5, 69)], shapes=[shapes[low], shapes[high]])
        widths = [max(abs(cents_at(points, start + t / 1000.0, 69)) for t in range(700, 1900, 5))
                  for start in (0.0, 2.5)]
        self.assertAlmostEqual(widths[1] / widths[0], shapes[high][1] / shapes[low][1], delta=0.05)

    def test_onsets_scoop_or_glide_into_the_note(self):
        # A note after a silence, then one sung on from it a fifth higher.
        points = sing.pitch_line([(0.0, 0.5, 60), (0.52, 1.0, 67)])
        cases = [  # time, note, cents off the note, tolerance
            (0.0, 60, -sing.SCOOP_CENTS, 1),    # the scoop starts below the note
            (0.08, 60, 0, 1),                   # and is on it within 80 ms
            (0.52, 67, -700, 1),                # the glide starts from the note before
            (0.52 + sing.GLIDE_MIN_S - 0.01, 67, -350, 340),  # still on its way after 30 ms
            (0.52 + 0.08, 67, 0, 1),            # and has arrived within 80 ms
        ]
        for t, midi, want, within in cases:
            with self.subTest(t=t):
                self.assertAlmostEqual(cents_at(points, t, midi), want, delta=within)

    def test_copies_of_the_choir_differ_a_little(self):
        notes = [(0.0, 2.0, 69)]
        lines = [sing.pitch_line(notes, detune, hz, phase) for detune, _, _, hz, phase in sing.COPIES]
        self.assertIn(len(lines), (2, 3))
        for line in lines[1:]:
            off = [1200 * math.log2(b[1] / a[1]) for a, b in zip(lines[0], line)]
            self.assertLess(max(abs(c) for c in off[:20]), 15)     # a few cents apart before the vibrato
            self.assertGreater(max(abs(c) for c in off), 20)       # their vibratos do not move together


def write_tone(path, hz, seconds, peak_level, silence=0.0):
    """A sine at 44.1 kHz with `peak_level` of full scale, after `silence` s."""
    rate = 44100
    quiet = array.array("h", bytes(2 * int(silence * rate)))
    sound = array.array("h", (int(peak_level * 32767 * math.sin(2 * math.pi * hz * i / rate))
                              for i in range(int(seconds * rate))))
    sing.write_wav(path, quiet + sound, rate)


class Loudness(unittest.TestCase):
    @unittest.skipUnless(shutil.which("sox"), "needs sox")
    def test_r128_loudness_of_tones(self):
        # A 1 kHz sine at full scale measures -3.01 LUFS; silence is gated out.
        cases = [(0.1, 0.0, -23.0), (0.5, 0.0, -9.0), (0.1, 5.0, -23.0)]
        with tempfile.TemporaryDirectory() as d:
            for level, silence, want in cases:
                path = pathlib.Path(d) / "tone.wav"
                write_tone(path, 1000, 5.0, level, silence)
                with self.subTest(level=level, silence=silence):
                    self.assertAlmostEqual(sing.loudness(path), want, delta=0.3)

    def test_relative_gate_leaves_out_quiet_passages(self):
        loud, quiet = 10 ** (-20 / 10.0), 10 ** (-40 / 10.0)
        # Quiet blocks 20 dB down do not pull the loud ones' level down (all
        # blocks together would measure 3 dB lower); only the few 400 ms
        # blocks across the change lower it a little.
        self.assertAlmostEqual(sing.gated_loudness([loud] * 50 + [quiet] * 50), -0.691 - 20, delta=0.2)
        self.assertEqual(sing.gated_loudness([0.0] * 10), -200.0)


@unittest.skipUnless(shutil.which("rubberband"), "needs rubberband")
class Stretch(unittest.TestCase):
    def test_stretched_vowels_keep_their_pitch_and_get_their_length(self):
        hz = sing.midi_hz(67)
        jobs = [(tone(hz, 0.12), int(1.2 * sing.RATE)), (tone(hz, 0.3), int(0.15 * sing.RATE)),
                (tone(hz, 0.2), int(0.2 * sing.RATE))]
        with tempfile.TemporaryDirectory() as d:
            out = sing.stretch_all(jobs, pathlib.Path(d))
        for (_, length), got in zip(jobs, out):
            self.assertEqual(len(got), length)
        for got in out[:2]:
            middle = got[len(got) // 3:len(got) // 3 + sing.RATE // 25]
            found = pitch_near(middle, sing.RATE, hz)
            self.assertIsNotNone(found)
            self.assertLess(abs(1200 * math.log2(found[0] / hz)), 10)
        self.assertGreater(sing.rms(out[0][len(out[0]) // 2:]), 2000, "the stretched vowel sounds to its end")


@unittest.skipUnless(shutil.which("sox"), "needs sox")
class Presence(unittest.TestCase):
    def test_new_harmonics_above_the_voice_top_are_in_tune(self):
        # A voice whose harmonics stop at 4 kHz, like espeak-ng's.
        hz = 440.0
        voice = array.array("h", (int(3000 * sum(math.sin(2 * math.pi * k * hz * i / sing.RATE) for k in range(1, 10)))
                                  for i in range(sing.RATE)))
        with tempfile.TemporaryDirectory() as d:
            d = pathlib.Path(d)
            sing.write_wav(d / "in.wav", voice)
            sing.clearer(d / "in.wav", d / "out.wav", [])
            out, _, _ = sing.read_wav(d / "out.wav")
        middle = out[sing.RATE // 2:sing.RATE // 2 + sing.RATE // 10]
        top = magnitude(middle, sing.RATE, 9 * hz)
        for k in (10, 11, 12):
            with self.subTest(harmonic=k):
                self.assertGreater(magnitude(middle, sing.RATE, k * hz), 0.05 * top)
                # Nothing between the harmonics: no tone out of tune with the voice.
                self.assertLess(magnitude(middle, sing.RATE, (k + 0.5) * hz), 0.01 * top)


class Accompaniment(unittest.TestCase):
    def test_notes_written_with_explicit_accidentals(self):
        unit = abcsubset.Fraction(1, 8)
        cases = [(60, 1, "=C"), (61, 2, "^C2"), (70, 1 / 2, "^A/2"), (72, 3, "=c3"), (85, 1, "^c'"), (59, 3 / 2, "=B,3/2")]
        for midi, mult, want in cases:
            with self.subTest(midi=midi):
                self.assertEqual(sing.abc_note(midi, unit * abcsubset.Fraction(mult), unit), want)

    def test_accompaniment_parses_back_to_the_same_tune(self):
        text = ("X:1\nT:t\nM:3/4\nL:1/8\nQ:1/4=90\nK:F\n"
                '"F"F2 ^F G B2 | "C7"c4- c2 | z2 _e/ =e/ d2 |]\nw: a b c d e f g h\n')
        song = abcsubset.parse(text)
        back = abcsubset.parse(sing.accompaniment_abc(song, False, 73, True))
        self.assertEqual([(n.pitch, n.length, n.chord) for n in back.notes],
                         [(n.pitch, n.length, n.chord) for n in song.notes])
        self.assertEqual((back.bpm, back.beat), (song.bpm, song.beat))



def sing_song(song, folder):
    """Runs the singer on one song written into folder; returns the process."""
    (folder / "t.abc").write_text(song, encoding="utf-8")
    font = next(p for p in SOUNDFONTS if p.exists())
    return subprocess.run([sys.executable, str(TOOLS / "sing.py"), "--abc", str(folder / "t.abc"),
                           "--soundfont", str(font), "--out", str(folder / "t.mp3"), "--work", str(folder / "w")],
                          capture_output=True, text=True)

TOOLS_NEEDED = ("espeak-ng", "sox", "lame", "abc2midi", "fluidsynth", "praat", "rubberband")


@unittest.skipUnless(all(shutil.which(t) for t in TOOLS_NEEDED) and any(p.exists() for p in SOUNDFONTS),
                     "needs %s and a sound font" % ", ".join(TOOLS_NEEDED))
class EndToEnd(unittest.TestCase):
    def test_sings_each_note_at_its_pitch_with_a_vibrato_and_presence_at_the_set_loudness(self):
        import measure_singing
        song = ("% origin: original\n% picture: 🐱 ; room ; cat\nX:1\nT:t\nM:4/4\nL:1/4\nQ:1/4=120\nK:C\n"
                '"C"C2 e2 | "G"G2 z2 |]\nw: maan zee vaar\nw: zon zee maan\nW:maan\n')
        with tempfile.TemporaryDirectory() as d:
            d = pathlib.Path(d)
            proc = sing_song(song, d)
            self.assertEqual(proc.returncode, 0, proc.stderr)
            self.assertGreater((d / "t.mp3").stat().st_size, 5000)
            voice = d / "w" / "voice.wav"
            intro = 2.0  # one bar of 4/4 at 120
            notes = measure_singing.sung_notes(abcsubset.parse((d / "t.abc").read_text(encoding="utf-8")), intro)
            self.assertEqual([round(n[0], 3) for n in notes], [2.0, 3.0, 4.0, 6.0, 7.0, 8.0])
            measured, share, depth, held = measure_singing.pitch_measures(
                notes, measure_singing.pitch_track(voice, d))
            self.assertEqual((measured, share, held), (6, 1.0, 6))
            self.assertTrue(25 <= depth <= 55, depth)
            # Presence: the voice carries on above 4 kHz, its hiss kept down.
            bands, sibilant_peak = measure_singing.spectrum_measures(voice)
            self.assertGreater(dict(bands)[(4000, 6000)], -23, bands)
            self.assertLess(sibilant_peak, -3)
            # The rest is silent but for the room's short echo.
            samples, _, rate = sing.read_wav(voice)
            for verse in range(2):
                rest = samples[int((intro + verse * 4.0 + 3.4) * rate):int((intro + verse * 4.0 + 3.9) * rate)]
                self.assertLess(sing.peak(rest), 0.02 * sing.peak(samples))
            mixed, _, mixed_rate = sing.read_wav(d / "w" / "mixed.wav")
            self.assertAlmostEqual(len(mixed) / mixed_rate, intro + 2 * 4.0 + 1.5, delta=0.1)
            self.assertAlmostEqual(sing.loudness(d / "w" / "leveled.wav"), sing.TARGET_LUFS, delta=1.0)

    def test_song_without_words_falls_back_to_choir_with_exit_3(self):
        song = "X:1\nT:t\nM:4/4\nL:1/4\nQ:1/4=120\nK:C\n\"C\"C D E F |]\n"
        with tempfile.TemporaryDirectory() as d:
            d = pathlib.Path(d)
            proc = sing_song(song, d)
            self.assertEqual(proc.returncode, 3, proc.stderr)
            self.assertIn("Choir", proc.stderr.strip().splitlines()[-1])
            self.assertGreater((d / "t.mp3").stat().st_size, 1000)


if __name__ == "__main__":
    unittest.main()
