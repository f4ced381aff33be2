#pragma once

#include "MidiSequencer.h"
#include "Player.h"
#include "Presets.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <fluidsynth.h>

namespace liedolo {

struct PreparedSound;

// The sound-making side of one player, used by the mixer only (on the audio
// thread): what sounds now, on which synthesizer, and how it ends.
class TrackVoice final : private MidiSink {
public:
    // Both end whatever sounded before, at once.
    void startMidi(fluid_synth_t *synth, PreparedSound *sound, int passes);
    void startMp3(PreparedSound *sound);
    // Ends whatever sounds, at once, and gives the sound back to the loader.
    // A song is given back only once its synthesizer has been reset after
    // it, when none of its notes sounds any more.
    void silence();
    bool sounding() const { return m_sound || m_ringing; }

    // Writes 'frames' frames into 'out' (silence where there is nothing) and
    // returns true when the play ended within them.
    bool render(float *out, int frames);

    uint64_t soundingGeneration = 0; // of the play that sounds

private:
    void send(const MidiEvent &event, const uint8_t *sysex) override;
    void restart() override;
    void render(int offset, int frames) override;

    void release();
    void endSequence();
    void ringOut(int frames);
    void resetSynth();
    void writeSynth(float *out, int frames);

    fluid_synth_t *m_synth = nullptr;
    PreparedSound *m_sound = nullptr;
    MidiSequencer m_sequencer;
    float *m_out = nullptr; // the block being rendered
    bool m_ringing = false; // the synthesizer still sounds after its song ended
    int m_quietFrames = 0;
    uint64_t m_synthFrames = 0; // rendered by the synthesizer so far
};

// One player as the threads share it. The interface thread gives commands by
// changing the state word; the loader prepares what is to be played; the
// mixer makes the sound. Each field says who may touch it.
struct Track {
    // The play state and the number of the last command given to the player,
    // in one word: the loader and the mixer may only change the state of the
    // command they are carrying out, never undo a newer play or stop.
    std::atomic<uint64_t> word{Stopped};
    // The number of the last stop: the mixer silences anything older at once.
    std::atomic<uint64_t> lastStop{0};
    // Where the play that sounds has got to, for the interface thread: the
    // frames the mixer has made of it, and the length of one pass (0 where
    // it is not known). Written by the mixer only.
    std::atomic<uint64_t> mixedFrames{0};
    std::atomic<uint64_t> passFrames{0};
    // The player is gone; the mixer stops rendering the track at once.
    std::atomic<bool> removed{false};
    // The mixer has let go of the track: the loader may free its synthesizer.
    std::atomic<bool> detached{false};

    uint64_t generation() const { return word.load() >> 8; }
    int state() const { return int(word.load() & 0xff); }
    // A new command from the interface thread; returns its number.
    uint64_t begin(int newState);
    bool setStateIf(uint64_t generation, int newState);

    // Loader only.
    fluid_settings_t *settings = nullptr;
    fluid_synth_t *synth = nullptr;
    bool attached = false;
    bool synthTried = false;
    Presets pinned;   // on its synthesizer
    Presets lastSong; // the presets of the last song prepared, while it was the last sound
    QString lastWarning;

    // Mixer only.
    TrackVoice voice;
};

} // namespace liedolo
