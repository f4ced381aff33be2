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
//
// The song can be walked slower or faster than written: its position then
// advances 'percent' hundredths of a frame per frame of sound, so only the
// messages move; the synthesizer renders at its own rate and the notes keep
// their pitch.
class MidiSequencer {
public:
    void start(const MidiSong *song, int passes, int percent = 100);
    void stop() { m_song = nullptr; }
    bool playing() const { return m_song != nullptr; }

    // From the next frame on; in place while the song plays.
    void setPercent(int percent) { m_percent = percent; }
    int percent() const { return m_percent; }
    // How far the song has got over all its passes, in hundredths of a frame.
    int64_t songHundredths() const;

    // Plays up to 'frames' frames; returns how many the song filled, fewer
    // only when its last pass ended within them.
    int play(int frames, MidiSink &sink);

private:
    void sendDueEvents(MidiSink &sink);

    const MidiSong *m_song = nullptr;
    int m_passes = 0;
    int m_passesLeft = 0;
    int m_percent = 100;
    size_t m_next = 0;       // the next event to send
    uint64_t m_position = 0; // hundredths of a frame into the current pass
};

} // namespace liedolo
