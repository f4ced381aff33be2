#pragma once

#include "MidiFile.h"
#include "Mp3Feed.h"
#include "Presets.h"

#include <atomic>
#include <memory>

namespace liedolo {

// What the loader has made of a file for one play: a parsed MIDI song or an
// MP3 being decoded. Owned by the loader and lent to the mixer, which sets
// 'released' once it no longer uses it; the loader then frees it, so the
// audio thread never frees anything.
struct Track;

struct PreparedSound {
    explicit PreparedSound(MidiSong song) : midi(std::move(song)) {}
    explicit PreparedSound(std::unique_ptr<Mp3Feed> feed) : mp3(std::move(feed)) {}

    bool isMidi() const { return !mp3; }
    // The length of one pass of the file at the output rate; 0 if unknown.
    uint64_t passFrames() const { return isMidi() ? midi.passFrames : mp3->passFrames(); }

    const MidiSong midi;
    const std::unique_ptr<Mp3Feed> mp3;
    std::atomic<bool> released{false};

    // Loader only: the track it plays on, and the presets the song selects.
    const Track *track = nullptr;
    Presets presets;
};

} // namespace liedolo
