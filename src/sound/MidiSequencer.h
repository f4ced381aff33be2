#pragma once

#include "MidiFile.h"

namespace liedolo {

// What a sequencer plays on: a synthesizer, or a recorder in tests.
class MidiSink {
public:
    virtual ~MidiSink() = default;
    virtual void send(const MidiEvent &event, const uint8_t *sysex) = 0;
    // A new pass begins: the synthesizer goes back to how the first pass found it.
    virtual void restart() = 0;
    // Makes 'frames' frames of sound, starting 'offset' frames into the block.
    virtual void render(int offset, int frames) = 0;
};

// Walks a parsed song a given number of times in a row, sending each message
// at its frame and rendering the sound between messages. Runs on the audio
// thread: no allocation, no locks.
class MidiSequencer {
public:
    void start(const MidiSong *song, int passes);
    void stop() { m_song = nullptr; }
    bool playing() const { return m_song != nullptr; }

    // Plays up to 'frames' frames; returns how many the song filled, fewer
    // only when its last pass ended within them.
    int play(int frames, MidiSink &sink);

private:
    void sendDueEvents(MidiSink &sink);

    const MidiSong *m_song = nullptr;
    int m_passesLeft = 0;
    size_t m_next = 0;       // the next event to send
    uint64_t m_position = 0; // frames into the current pass
};

} // namespace liedolo
