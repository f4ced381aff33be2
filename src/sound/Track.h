#pragma once

#include "MidiSequencer.h"
#include "Player.h"
#include "Practice.h"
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
    TrackVoice() { forgetSoundingKeys(); }

    // Both end whatever sounded before, at once; a song starts at the
    // practice tempo and key given.
    void startMidi(fluid_synth_t *synth, PreparedSound *sound, int passes, Practice practice);
    void startMp3(PreparedSound *sound);
    // Ends whatever sounds, at once, and gives the sound back to the loader.
    // A song is given back only once its synthesizer has been reset after
    // it, when none of its notes sounds any more.
    void silence();
    bool sounding() const { return m_sound || m_ringing; }

    // Writes 'frames' frames into 'out' (silence where there is nothing) and
    // returns true when the play ended within them. A song follows 'practice'
    // from the first of them; 'clock' learns where a new tempo takes over,
    // 'mixed' being the frames made of the play before this call.
    bool render(float *out, int frames, Practice practice, SongClock &clock, int64_t mixed);
    // The tempo the sound starts with, for the clock.
    int startPercent() const;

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
    bool renderMp3(float *out, int frames, SongClock &clock, int64_t mixed);
    void follow(Practice practice, SongClock &clock, int64_t mixed);
    // The key a note sounds in: transposed, except on the drum channel.
    int soundingKey(int channel, int key) const;
    void forgetSoundingKeys();

    fluid_synth_t *m_synth = nullptr;
    PreparedSound *m_sound = nullptr;
    MidiSequencer m_sequencer;
    float *m_out = nullptr; // the block being rendered
    bool m_ringing = false; // the synthesizer still sounds after its song ended
    int m_quietFrames = 0;
    uint64_t m_synthFrames = 0; // rendered by the synthesizer so far
    int m_semitones = 0;        // the key notes start in now
    // The key each held note was started in, so that it is released there
    // whatever the key is by then; noKey where the note is not held.
    static constexpr uint8_t noKey = 0xff;
    uint8_t m_heldKeys[16][128];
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
    // The practice tempo and key, set by the interface thread; the mixer
    // (MIDI) and the loader (MP3) follow them.
    std::atomic<int> tempoPercent{100};
    std::atomic<int> transposeSemitones{0};
    Practice practice() const
    {
        return {tempoPercent.load(std::memory_order_relaxed), transposeSemitones.load(std::memory_order_relaxed)};
    }
    // Maps the frames made of the play that sounds to the song's own time.
    SongClock clock;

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
