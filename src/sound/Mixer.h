#pragma once

#include "AudioEngine.h"
#include "RealtimeHook.h"
#include "SpscQueue.h"

#include <array>
#include <fluidsynth.h>
#include <vector>

namespace liedolo {

struct PreparedSound;
struct Track;

// What the loader tells the mixer. Plain data: it travels through a
// lock-free queue, and everything it points to stays alive until the mixer
// says it is done with it.
struct MixerCommand {
    enum Kind : uint8_t { Attach, Detach, StartMidi, StartMp3 };
    Kind kind = Attach;
    Track *track = nullptr;
    uint64_t generation = 0;         // Start: the play command it carries out
    PreparedSound *sound = nullptr;  // Start
    fluid_synth_t *synth = nullptr;  // StartMidi: the track's synthesizer
};

// Mixes every attached track into one block at the players' level. render()
// runs on the audio thread (or in the offline engine's render call): it takes
// no lock, allocates nothing and touches no file.
class Mixer {
public:
    static constexpr int maxTracks = 32;

    explicit Mixer(int maxBlockFrames);

    // The loader's side: false when the queue is full.
    bool post(const MixerCommand &command) { return m_commands.push(command); }

    void render(float *out, int frames);

    void setObserver(AudioEngine::BlockObserver observer) { m_observer.set(std::move(observer)); }

private:
    void applyCommands();
    void apply(const MixerCommand &command);
    void detach(Track *track);
    void mixBlock(float *out, int frames);
    // False when the track has nothing to add.
    bool renderTrack(Track &track, float *buf, int frames);

    SpscQueue<MixerCommand, 256> m_commands;
    std::array<Track *, maxTracks> m_tracks{};
    int m_trackCount = 0;
    const int m_maxBlockFrames;
    std::vector<float> m_scratch;
    RealtimeHook<AudioEngine::BlockObserver> m_observer;
};

} // namespace liedolo
