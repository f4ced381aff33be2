#!/usr/bin/python3
"""Checks how the recorded sound of a run ends: it must have been playing
(music level above --min-level) and must end in a fade, not a cut.

A cut stops the wave wherever it stands, so the last few milliseconds before
the silence are as loud as the music was; after a fade they are near silent.

Usage: sound_end.py RECORDING.raw  (s16le, 48 kHz, stereo)
Exits 0 for a fade, 2 for a cut, 1 when there was no music to end.
"""
import argparse
import array
import math
import statistics
import sys

RATE = 48000
WINDOW = RATE * 5 // 1000  # 5 ms
SILENT = 1e-4              # RMS at or below this counts as silence


def window_levels(samples):
    levels = []
    frame_samples = 2 * WINDOW
    for start in range(0, len(samples) - frame_samples + 1, frame_samples):
        chunk = samples[start:start + frame_samples]
        levels.append(math.sqrt(sum(s * s for s in chunk) / len(chunk)) / 32768.0)
    return levels


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("recording")
    parser.add_argument("--min-level", type=float, default=0.005)
    args = parser.parse_args()

    samples = array.array("h")
    with open(args.recording, "rb") as f:
        samples.frombytes(f.read())
    levels = window_levels(samples)
    sounding = [i for i, level in enumerate(levels) if level > SILENT]
    if not sounding:
        print("FAIL: nothing was heard")
        return 1
    end = sounding[-1]
    # The music: the second before the last 200 ms of sound.
    music = levels[max(0, end - 240):max(1, end - 40)]
    music_level = statistics.median(music)
    last_level = levels[end]
    before_last = max(levels[max(0, end - 2):end + 1])
    print(f"music level {music_level:.4f}, last 15 ms before silence peak {before_last:.4f}, "
          f"sound ended {(len(levels) - end) * 5} ms before the recording")
    if music_level < args.min_level:
        print("FAIL: the music was not playing before the end")
        return 1
    if before_last > 0.3 * music_level:
        print(f"the sound stopped at {last_level:.4f}: a cut rather than a fade")
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
