"""What a song is, and how that sounds: the characters a song source names in
its '% character:' line, each with the instruments, groove and texture of the
arrangements the build makes of it.

A character gives
  normal   the instruments (melody, chords, bass) of "luisteren gewoon"
  extra    the instruments of "luisteren extra", and the sing-along band of a
           kind-voor-kind song
  leads    the melody instruments a kind-voor-kind song's verses go through,
           one per verse, the last verse on the last one; the third verse
           goes up an octave where its lead is one of HIGH_LEADS
  groove   the name of a groove in GROOVES: the accompaniment's pattern and
           the drums
  plain_drums  whether "luisteren gewoon" has the groove's drums too (songs
           that march, dance, ride or are a band's song); the extra
           arrangement has them wherever the groove has drums
  caption  a few words for the listening table

Programs are General MIDI numbers counted from 0, as abc2midi takes them.
Read by tools/build_assets.py (the arrangements) and tools/list_arrangements.py
(docs/arrangements.md).
"""

# General MIDI names of the programs used below, for the listening table.
PROGRAM_NAMES = {
    0: "piano", 4: "electric piano", 6: "harpsichord", 8: "celesta", 9: "glockenspiel", 10: "music box",
    11: "vibraphone", 12: "marimba", 13: "xylophone", 15: "dulcimer", 21: "accordion", 22: "harmonica",
    24: "nylon guitar", 25: "steel guitar", 26: "jazz guitar", 27: "clean electric guitar",
    29: "overdriven guitar", 32: "acoustic bass", 33: "finger bass", 34: "pick bass", 35: "fretless bass",
    40: "violin", 42: "cello", 43: "contrabass", 45: "pizzicato strings", 46: "harp", 48: "strings", 52: "choir",
    56: "trumpet", 58: "tuba", 60: "French horn", 61: "brass section", 62: "synth brass",
    64: "soprano sax", 65: "alto sax",
    66: "tenor sax", 68: "oboe", 70: "bassoon", 71: "clarinet", 72: "piccolo", 73: "flute", 74: "recorder",
    75: "pan flute", 79: "ocarina", 80: "square lead", 81: "saw lead", 105: "banjo", 110: "fiddle",
}

# How loud each program sounds playing a melody (a scale C4-C5 at the melody's
# velocities, rendered through the full General MIDI soundfont the program's
# own is cut from), in dB: from a whisper (xylophone) to a blare (the synth
# leads, left out for that) they differ by 30 dB, so the melody channel's
# volume evens them out (melody_volume).
MELODY_LEVEL_DB = {
    0: -32.5, 4: -24.0, 6: -30.2, 8: -30.5, 9: -33.8, 10: -31.0, 11: -33.3, 12: -30.8, 13: -41.8, 15: -35.0,
    21: -32.0, 22: -31.1, 24: -31.9, 25: -33.6, 26: -24.2, 27: -26.7, 29: -26.8, 40: -28.0, 42: -30.6,
    45: -30.0, 46: -31.6, 48: -29.4, 52: -30.0, 56: -30.6, 58: -22.4, 60: -25.4, 61: -28.7, 64: -27.5,
    65: -26.4, 66: -28.0, 68: -27.1, 70: -27.4, 71: -25.8, 72: -27.4, 73: -27.7, 74: -27.0, 75: -26.9,
    79: -25.8, 105: -35.2, 110: -27.9,
}
# The level every melody is brought to, and the synthesizer's own default
# channel volume (controller 7), from which it is reached: a channel's gain
# follows 40 log10(volume / 127) dB.
MELODY_TARGET_DB = -28.0
DEFAULT_VOLUME = 100


def melody_volume(program):
    """The channel volume that brings a melody on this program to the
    common level, as far as the controller's range allows."""
    level = MELODY_LEVEL_DB.get(program, MELODY_TARGET_DB)
    return max(1, min(127, round(DEFAULT_VOLUME * 10 ** ((MELODY_TARGET_DB - level) / 40))))


# Drum sounds (General MIDI percussion keys) the grooves use.
KICK, SIDE_STICK, SNARE, CLAP, CLOSED_HAT, OPEN_HAT, CRASH, RIDE, TAMBOURINE = 36, 37, 38, 39, 42, 46, 49, 51, 54
MARACAS, CLAVES, HIGH_WOOD, LOW_WOOD, TRIANGLE = 70, 75, 76, 77, 81


def drums(*hits):
    """An abc2midi drum pattern from (sound, velocity) per step, None for a
    silent step: 'dzd 36 38 100 90'."""
    steps = "".join("z" if hit is None else "d" for hit in hits)
    sounding = [hit for hit in hits if hit is not None]
    return " ".join([steps] + [str(s) for s, _ in sounding] + [str(v) for _, v in sounding])


# Grooves: per metre (beats, beat unit) the accompaniment pattern of the plain
# arrangement, that of the lively one (abc2midi gchord: f bass, c chord,
# b both, g-j the chord's notes one by one, z rest), and the drums, or None.
# A metre a groove does not name falls back to the build's own patterns.
# Drum velocities stay at 70 and above: the drums are heard, not guessed at.
GROOVES = {
    "cradle": {
        "caption": "rocking broken chords, no drums",
        "plain": {(4, 4): "fghi", (2, 2): "fghi", (2, 4): "fh", (3, 4): "fgh", (6, 8): "fzhfzh"},
        "lively": {(4, 4): "fghighig", (2, 2): "fghighig", (2, 4): "fghi", (3, 4): "fghihg", (6, 8): "fghihg"},
        "drums": None,
    },
    "march": {
        "caption": "oom-pah on the beat, marching snare",
        "plain": {(4, 4): "fzczfzcz", (2, 2): "fzcz", (2, 4): "fzcz", (3, 4): "fzczcz", (6, 8): "fzcfzc"},
        "lively": {(4, 4): "fcfcfcfc", (2, 2): "fcfc", (2, 4): "fcfc", (3, 4): "fccfcc", (6, 8): "fzcfzc"},
        "drums": {
            (4, 4): drums((KICK, 110), (SNARE, 80), (SNARE, 100), (SNARE, 80), (KICK, 105), (SNARE, 80),
                          (SNARE, 100), (SNARE, 90)),
            (2, 2): drums((KICK, 110), (SNARE, 80), (SNARE, 100), (SNARE, 85)),
            (2, 4): drums((KICK, 110), (SNARE, 80), (SNARE, 100), (SNARE, 85)),
            (3, 4): drums((KICK, 110), (SNARE, 80), (SNARE, 95), (SNARE, 80), (SNARE, 95), (SNARE, 80)),
            (6, 8): drums((KICK, 110), (SNARE, 75), (SNARE, 85), (KICK, 100), (SNARE, 75), (SNARE, 90)),
        },
    },
    "oompah": {
        "caption": "polka or waltz bounce, bass drum and snare",
        "plain": {(4, 4): "fcfc", (2, 2): "fcfc", (2, 4): "fc", (3, 4): "fcc", (6, 8): "fzcfzc"},
        "lively": {(4, 4): "fcGcfcGc", (2, 2): "fcGc", (2, 4): "fcGc", (3, 4): "fcc", (6, 8): "fzcGzc"},
        "drums": {
            (4, 4): drums((KICK, 105), (CLOSED_HAT, 75), (SNARE, 95), (CLOSED_HAT, 75), (KICK, 100),
                          (CLOSED_HAT, 75), (SNARE, 95), (OPEN_HAT, 80)),
            (2, 2): drums((KICK, 105), (SNARE, 95), (KICK, 100), (SNARE, 95)),
            (2, 4): drums((KICK, 105), (SNARE, 95)),
            (3, 4): drums((KICK, 105), (SNARE, 85), (SNARE, 85)),
            (6, 8): drums((KICK, 105), (CLOSED_HAT, 70), (SNARE, 90), (KICK, 100), (CLOSED_HAT, 70), (SNARE, 90)),
        },
    },
    "sway": {
        "caption": "rolling like a boat, bass drum and tambourine",
        "plain": {(4, 4): "fzczfzcz", (2, 2): "fzcz", (2, 4): "fzcz", (3, 4): "fzczcz", (6, 8): "fzzczz"},
        "lively": {(4, 4): "fzhigzhi", (2, 2): "fzhi", (2, 4): "fzhi", (3, 4): "fzhihi", (6, 8): "fzgczh"},
        "drums": {
            (4, 4): drums((KICK, 115), None, (TAMBOURINE, 100), None, (KICK, 110), None, (TAMBOURINE, 100),
                          (TAMBOURINE, 90)),
            (2, 2): drums((KICK, 115), (TAMBOURINE, 100), (KICK, 110), (TAMBOURINE, 100)),
            (2, 4): drums((KICK, 115), None, (TAMBOURINE, 100), None),
            (3, 4): drums((KICK, 115), (TAMBOURINE, 95), (TAMBOURINE, 95)),
            (6, 8): drums((KICK, 115), None, None, (TAMBOURINE, 105), None, None),
        },
    },
    "tick": {
        "caption": "staccato steps, wood blocks counting the beat",
        "plain": {(4, 4): "fzczfzcz", (2, 2): "fzcz", (2, 4): "fzcz", (3, 4): "fzczcz", (6, 8): "fzcfzc"},
        "lively": {(4, 4): "fzczfzcz", (2, 2): "fcfc", (2, 4): "fcfc", (3, 4): "fzczcz", (6, 8): "fzcfzc"},
        "drums": {
            (4, 4): drums((HIGH_WOOD, 115), (LOW_WOOD, 100), (LOW_WOOD, 105), (LOW_WOOD, 100)),
            (2, 2): drums((HIGH_WOOD, 115), (LOW_WOOD, 100), (LOW_WOOD, 105), (LOW_WOOD, 100)),
            (2, 4): drums((HIGH_WOOD, 115), (LOW_WOOD, 100)),
            (3, 4): drums((HIGH_WOOD, 115), (LOW_WOOD, 100), (LOW_WOOD, 100)),
            (6, 8): drums((HIGH_WOOD, 115), None, None, (LOW_WOOD, 105), None, None),
        },
    },
    "clap": {
        "caption": "hand claps on the off-beat over a bass drum",
        "plain": {(4, 4): "fzczfzcz", (2, 2): "fzcz", (2, 4): "fzcz", (3, 4): "fzczcz", (6, 8): "fzcfzc"},
        "lively": {(4, 4): "fchcfchc", (2, 2): "fchc", (2, 4): "fchc", (3, 4): "fzghih", (6, 8): "fhiGhi"},
        "drums": {
            (4, 4): drums((KICK, 105), (CLAP, 95), (KICK, 100), (CLAP, 95)),
            (2, 2): drums((KICK, 105), (CLAP, 95), (KICK, 100), (CLAP, 95)),
            (2, 4): drums((KICK, 105), (CLAP, 95)),
            (3, 4): drums((KICK, 105), (CLAP, 90), (CLAP, 90)),
            (6, 8): drums((KICK, 105), None, None, (CLAP, 95), None, None),
        },
    },
    "strum": {
        "caption": "strummed chords telling the story, no drums",
        "plain": {(4, 4): "fzczfzcz", (2, 2): "fzcz", (2, 4): "fzcz", (3, 4): "fzczcz", (6, 8): "fzcfzc"},
        "lively": {(4, 4): "fzcbfzcb", (2, 2): "fzcb", (2, 4): "fzcb", (3, 4): "fzcbcb", (6, 8): "fzcbzc"},
        "drums": None,
    },
    "gallop": {
        "caption": "galloping hooves on wood blocks",
        "plain": {(4, 4): "fzczfzcz", (2, 2): "fzcz", (2, 4): "fzcz", (3, 4): "fzczcz", (6, 8): "fzcfzc"},
        "lively": {(4, 4): "fcfcfcfc", (2, 2): "fcfc", (2, 4): "fcfc", (3, 4): "fccfcc", (6, 8): "fzcfzc"},
        "drums": {
            (4, 4): drums((KICK, 115), (LOW_WOOD, 95), (HIGH_WOOD, 105), (HIGH_WOOD, 95), (KICK, 110),
                          (LOW_WOOD, 95), (HIGH_WOOD, 105), (HIGH_WOOD, 95)),
            (2, 2): drums((KICK, 115), (LOW_WOOD, 95), (HIGH_WOOD, 105), (HIGH_WOOD, 95)),
            (2, 4): drums((KICK, 115), (LOW_WOOD, 95), (HIGH_WOOD, 105), (HIGH_WOOD, 95)),
            (3, 4): drums((KICK, 115), (HIGH_WOOD, 100), (LOW_WOOD, 100)),
            (6, 8): drums((KICK, 115), None, (HIGH_WOOD, 100), (LOW_WOOD, 110), None, (HIGH_WOOD, 100)),
        },
    },
    "chug": {
        "caption": "a train's chugging maracas, snare on the off-beat",
        "plain": {(4, 4): "fzczfzcz", (2, 2): "fzcz", (2, 4): "fzcz", (3, 4): "fzczcz", (6, 8): "fzcfzc"},
        "lively": {(4, 4): "fcfcfcfc", (2, 2): "fcfc", (2, 4): "fcfc", (3, 4): "fccfcc", (6, 8): "fzcfzc"},
        "drums": {
            (4, 4): drums((KICK, 100), (MARACAS, 80), (SNARE, 90), (MARACAS, 80), (KICK, 95), (MARACAS, 80),
                          (SNARE, 90), (MARACAS, 85)),
            (2, 2): drums((KICK, 100), (MARACAS, 80), (SNARE, 90), (MARACAS, 80)),
            (2, 4): drums((KICK, 100), (MARACAS, 80), (SNARE, 90), (MARACAS, 80)),
            (3, 4): drums((KICK, 100), (MARACAS, 80), (SNARE, 90), (MARACAS, 80), (SNARE, 90), (MARACAS, 80)),
            (6, 8): drums((KICK, 100), (MARACAS, 80), (MARACAS, 80), (SNARE, 90), (MARACAS, 80), (MARACAS, 80)),
        },
    },
    "stroll": {
        "caption": "walking broken chords, a triangle on the first beat",
        "plain": {(4, 4): "fzgzhzgz", (2, 2): "fzhz", (2, 4): "fzhz", (3, 4): "fzgzhz", (6, 8): "fzgzhz"},
        "lively": {(4, 4): "fhigfhig", (2, 2): "fhig", (2, 4): "fhig", (3, 4): "fhighi", (6, 8): "fhighi"},
        "drums": {
            (4, 4): drums((TRIANGLE, 100), None, None, None, (CLAVES, 90), None, None, None),
            (2, 2): drums((TRIANGLE, 100), None, (CLAVES, 90), None),
            (2, 4): drums((TRIANGLE, 100), None, (CLAVES, 90), None),
            (3, 4): drums((TRIANGLE, 100), None, None),
            (6, 8): drums((TRIANGLE, 100), None, None, (CLAVES, 90), None, None),
        },
    },
    "ring": {
        "caption": "skipping round in a ring, tambourine on every beat",
        "plain": {(4, 4): "fzczfzcz", (2, 2): "fzcz", (2, 4): "fzcz", (3, 4): "fzczcz", (6, 8): "fzcfzc"},
        "lively": {(4, 4): "fzgchzgc", (2, 2): "fzgc", (2, 4): "fzgc", (3, 4): "fzgchc", (6, 8): "fzgchc"},
        "drums": {
            (4, 4): drums((TAMBOURINE, 110), (TAMBOURINE, 90), (TAMBOURINE, 100), (TAMBOURINE, 90)),
            (2, 2): drums((TAMBOURINE, 110), (TAMBOURINE, 90), (TAMBOURINE, 100), (TAMBOURINE, 90)),
            (2, 4): drums((TAMBOURINE, 110), (TAMBOURINE, 95)),
            (3, 4): drums((TAMBOURINE, 110), (TAMBOURINE, 90), (TAMBOURINE, 90)),
            (6, 8): drums((TAMBOURINE, 110), None, (TAMBOURINE, 85), (TAMBOURINE, 100), None, (TAMBOURINE, 85)),
        },
    },
    "anvil": {
        "caption": "steady work beat, claves and side stick",
        "plain": {(4, 4): "fcfcfcfc", (2, 2): "fcfc", (2, 4): "fcfc", (3, 4): "fcc", (6, 8): "fzcfzc"},
        "lively": {(4, 4): "fcgcfchc", (2, 2): "fcgc", (2, 4): "fcgc", (3, 4): "fcgchc", (6, 8): "fcgfch"},
        "drums": {
            (4, 4): drums((KICK, 115), (CLAVES, 100), (SIDE_STICK, 105), (CLAVES, 100)),
            (2, 2): drums((KICK, 115), (CLAVES, 100), (SIDE_STICK, 105), (CLAVES, 100)),
            (2, 4): drums((KICK, 115), (CLAVES, 100), (SIDE_STICK, 105), (CLAVES, 100)),
            (3, 4): drums((KICK, 115), (CLAVES, 100), (SIDE_STICK, 100)),
            (6, 8): drums((KICK, 115), None, (CLAVES, 100), (SIDE_STICK, 105), None, (CLAVES, 100)),
        },
    },
    "backbeat": {
        "caption": "pop band: kick, snare on two and four, hi-hat",
        "plain": {(4, 4): "fzczfzcz", (2, 2): "fzcz", (2, 4): "fzcz", (3, 4): "fzczcz", (6, 8): "fzcfzc"},
        "lively": {(4, 4): "fzcffzcz", (2, 2): "fzcf", (2, 4): "fzcf", (3, 4): "fzcfcz", (6, 8): "fzcfzc"},
        "drums": {
            (4, 4): drums((KICK, 110), (CLOSED_HAT, 80), (SNARE, 105), (CLOSED_HAT, 80), (KICK, 100),
                          (KICK, 90), (SNARE, 105), (OPEN_HAT, 85)),
            (2, 2): drums((KICK, 110), (CLOSED_HAT, 80), (SNARE, 105), (CLOSED_HAT, 80)),
            (2, 4): drums((KICK, 110), (CLOSED_HAT, 80), (SNARE, 105), (CLOSED_HAT, 80)),
            (3, 4): drums((KICK, 110), (CLOSED_HAT, 80), (SNARE, 100), (CLOSED_HAT, 80), (SNARE, 100),
                          (CLOSED_HAT, 80)),
            (6, 8): drums((KICK, 110), (CLOSED_HAT, 80), (CLOSED_HAT, 80), (SNARE, 105), (CLOSED_HAT, 80),
                          (CLOSED_HAT, 80)),
        },
    },
    "rock": {
        "caption": "rock band: driving eighths on the ride, heavy snare",
        "plain": {(4, 4): "ffcfffcf", (2, 2): "ffcf", (2, 4): "ffcf", (3, 4): "ffcfcf", (6, 8): "ffcffc"},
        "lively": {(4, 4): "bfcfbfcf", (2, 2): "bfcf", (2, 4): "bfcf", (3, 4): "bfcfcf", (6, 8): "bfcbfc"},
        "drums": {
            (4, 4): drums((KICK, 115), (RIDE, 85), (SNARE, 110), (RIDE, 85), (KICK, 110), (KICK, 100),
                          (SNARE, 110), (RIDE, 85)),
            (2, 2): drums((KICK, 115), (RIDE, 85), (SNARE, 110), (RIDE, 85)),
            (2, 4): drums((KICK, 115), (RIDE, 85), (SNARE, 110), (RIDE, 85)),
            (3, 4): drums((KICK, 115), (RIDE, 85), (SNARE, 110), (RIDE, 85), (SNARE, 110), (RIDE, 85)),
            (6, 8): drums((KICK, 115), (RIDE, 85), (RIDE, 85), (SNARE, 110), (RIDE, 85), (RIDE, 85)),
        },
    },
    "ballad": {
        "caption": "band ballad: soft broken chords, side stick and kick",
        "plain": {(4, 4): "fghi", (2, 2): "fghi", (2, 4): "fh", (3, 4): "fgh", (6, 8): "fghihg"},
        "lively": {(4, 4): "fghighig", (2, 2): "fghighig", (2, 4): "fghi", (3, 4): "fghihg", (6, 8): "fghihg"},
        "drums": {
            (4, 4): drums((KICK, 95), (CLOSED_HAT, 70), (SIDE_STICK, 90), (CLOSED_HAT, 70)),
            (2, 2): drums((KICK, 95), (CLOSED_HAT, 70), (SIDE_STICK, 90), (CLOSED_HAT, 70)),
            (2, 4): drums((KICK, 95), (SIDE_STICK, 90)),
            (3, 4): drums((KICK, 95), (SIDE_STICK, 85), (SIDE_STICK, 85)),
            (6, 8): drums((KICK, 95), (CLOSED_HAT, 70), (CLOSED_HAT, 70), (SIDE_STICK, 90), (CLOSED_HAT, 70),
                          (CLOSED_HAT, 70)),
        },
    },
}


def band(melody, chords, bass):
    return {"melody": melody, "chords": chords, "bass": bass}


# Every character's normal and extra instruments differ from every other's,
# so two songs of different characters never sound alike.
CHARACTERS = {
    "lullaby": {"caption": "lullaby", "groove": "cradle", "plain_drums": False,
                "normal": band(8, 46, 42), "extra": band(73, 24, 35), "leads": [73, 8, 71, 68]},
    "march": {"caption": "march", "groove": "march", "plain_drums": True,
              "normal": band(56, 0, 58), "extra": band(72, 61, 58), "leads": [56, 60, 72, 56]},
    "sea": {"caption": "sea song", "groove": "sway", "plain_drums": False,
            "normal": band(21, 24, 32), "extra": band(110, 21, 43), "leads": [110, 22, 73, 110]},
    "counting": {"caption": "counting song", "groove": "tick", "plain_drums": False,
                 "normal": band(9, 45, 33), "extra": band(10, 0, 32), "leads": [9, 10, 12, 9]},
    "dance": {"caption": "dance", "groove": "oompah", "plain_drums": True,
              "normal": band(40, 21, 58), "extra": band(71, 105, 58), "leads": [40, 71, 21, 40]},
    "circle": {"caption": "circle game", "groove": "ring", "plain_drums": False,
               "normal": band(74, 24, 33), "extra": band(68, 25, 33), "leads": [74, 68, 73, 74]},
    "clapping": {"caption": "clapping and action song", "groove": "clap", "plain_drums": False,
                 "normal": band(22, 0, 33), "extra": band(12, 25, 34), "leads": [22, 65, 12, 22]},
    "story": {"caption": "story song", "groove": "strum", "plain_drums": False,
              "normal": band(71, 24, 43), "extra": band(68, 48, 32), "leads": [71, 68, 73, 71]},
    "riding": {"caption": "riding song", "groove": "gallop", "plain_drums": True,
               "normal": band(105, 24, 33), "extra": band(110, 25, 32), "leads": [110, 105, 22, 110]},
    "nature": {"caption": "nature and seasons", "groove": "stroll", "plain_drums": False,
               "normal": band(73, 48, 32), "extra": band(11, 46, 35), "leads": [73, 11, 74, 73]},
    "work": {"caption": "work song", "groove": "anvil", "plain_drums": False,
             "normal": band(70, 0, 32), "extra": band(15, 21, 33), "leads": [70, 15, 71, 70]},
    "travel": {"caption": "travelling song", "groove": "chug", "plain_drums": False,
               "normal": band(65, 4, 33), "extra": band(56, 26, 33), "leads": [65, 56, 64, 65]},
    "pop": {"caption": "pop song", "groove": "backbeat", "plain_drums": True,
            "normal": band(11, 4, 34), "extra": band(65, 27, 34), "leads": [65, 56, 11, 65]},
    "rock": {"caption": "rock song", "groove": "rock", "plain_drums": True,
             "normal": band(66, 29, 34), "extra": band(29, 27, 34), "leads": [66, 29, 66, 61]},
    "ballad": {"caption": "band ballad", "groove": "ballad", "plain_drums": True,
               "normal": band(64, 0, 35), "extra": band(11, 0, 35), "leads": [11, 64, 73, 64]},
}


# Lead instruments that sound well an octave above the sung melody: a verse
# on one of them may go up an octave (tools/build_assets.py, verse_plan).
HIGH_LEADS = {8, 9, 10, 11, 12, 13, 40, 72, 73, 74, 79}


class UnknownCharacter(ValueError):
    pass


def character(name):
    """The character a source names; None where it names none."""
    if name is None:
        return None
    key = name.strip().lower()
    if key not in CHARACTERS:
        raise UnknownCharacter("unknown character %r (known: %s)" % (name, ", ".join(sorted(CHARACTERS))))
    return CHARACTERS[key]


def program_name(program):
    return PROGRAM_NAMES.get(program, "program %d" % program)


def instruments(band_):
    return "%s, %s, %s" % tuple(program_name(band_[part]) for part in ("melody", "chords", "bass"))
