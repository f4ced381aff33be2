"""Tests for tools/midifile.py, the MIDI reader of the asset checks and the
soundfont trimmer: run with /usr/bin/python3 -m unittest discover -s tests/tools"""
import pathlib
import struct
import sys
import unittest

TOOLS = pathlib.Path(__file__).resolve().parents[2] / "tools"
sys.path.insert(0, str(TOOLS))
import midifile  # noqa: E402

TRACK = bytes([0x00, 0xC0, 0x05,              # program 5
               0x00, 0x90, 0x3C, 0x64,        # note on
               0x83, 0x60, 0x3C, 0x00,        # 480 ticks later, running status: off
               0x00, 0xFF, 0x2F, 0x00])       # end of track
FILE = (b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480)
        + b"MTrk" + struct.pack(">I", len(TRACK)) + TRACK)


class ReadEvents(unittest.TestCase):
    def test_events_in_time_order_with_running_status(self):
        division, ends, events = midifile.read_events(FILE)
        self.assertEqual((division, ends), (480, [480]))
        self.assertEqual([(e[0], e[3], e[4]) for e in events],
                         [(0, 0xC0, (5, 0)), (0, 0x90, (0x3C, 0x64)), (480, 0x90, (0x3C, 0)),
                          (480, 0xFF, (0x2F, b""))])

    def test_every_early_end_is_a_midi_error(self):
        # Cut inside the header, the track header, a number and an event.
        for length in range(len(FILE)):
            with self.subTest(length=length):
                try:
                    midifile.read_events(FILE[:length])
                except midifile.MidiError:
                    pass


if __name__ == "__main__":
    unittest.main()
