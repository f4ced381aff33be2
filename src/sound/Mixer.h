#pragma once

#include "BlockHooks.h"
#include "EngineConstants.h"
#include "PeakLimiter.h"
#include "RealtimeHook.h"
#include "SpscQueue.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <fluidsynth.h>
#include <functional>
#include <utility>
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
    uint64_t generation = 0;        // Start: the play command it carries out
    PreparedSound *sound = nullptr; // Start
    fluid_synth_t *synth = nullptr; // StartMidi: the track's synthesizer
};

// Mixes every attached track into one block at the players' level. render()
// runs on the audio thread (or in the offline engine's render call): it takes
// no lock, allocates nothing and touches no file.
class Mixer {
public:
    static constexpr int maxTracks = 32;

    explicit Mixer(int maxBlockFrames);

    // The loader's side: false when the queue is full. Wakes a live output
    // waiting in waitForPost(), and calls the post hook.
    bool post(const MixerCommand &command);
    // Called by post() on the loader's thread: a live output waiting for the
    // sound server takes the command up at once instead of at its next request.
    void setPostHook(std::function<void()> hook) { m_postHook.set(std::move(hook)); }

    void render(float *out, int frames);

    // The audio thread's side: true while rendering would only give silence,
    // as no track sounds, no command waits and the limiter holds nothing.
    bool quiet() const;
    // A live output that goes quiet takes postCount(), checks quiet() again
    // and then waits until a command is posted (or wakeUp() is called) after
    // it took the count.
    uint64_t postCount() const { return m_posted.load(std::memory_order_acquire); }
    void waitForPost(uint64_t seenCount) const { m_posted.wait(seenCount, std::memory_order_acquire); }
    void wakeUp();
    // The audio thread's side: whether a sound ran out by itself (not
    // stopped) since the last call and nothing has started or stopped since.
    // What the output has sent of it is then still to be heard.
    bool takeRanOut() { return std::exchange(m_ranOut, false); }
    // The audio thread's side: whether a sound was stopped, replaced or
    // removed while it sounded since the last call, with no other sound
    // going on. What the output still holds of it is then better faded out
    // at once: the sound ends when asked, and one started in its place is
    // heard at once instead of behind it. (With another sound going on, the
    // output holds both mixed, and the other would fade as well.)
    bool takeCutShort();

    void setObserver(BlockObserver observer) { m_observer.set(std::move(observer)); }

    // Before the first render: whether the output limiter works. Off, the
    // blocks come out as mixed (the build's leveller applies the limiter
    // itself, at every gain it tries).
    void setLimiting(bool on) { m_limiting = on; }

    // Any thread: from the next block on, the output falls linearly to
    // silence over 'frames' frames and stays silent.
    void fadeOut(int frames) { m_fadeRequest.store(std::max(1, frames)); }

    // The output's side: after each block it writes, how many frames it has
    // taken that are not yet heard (the sound server's delay).
    void setOutputDelay(int64_t frames);
    // Any thread: the frames made but not yet heard now, the time since the
    // output last said so taken off.
    int64_t unheardFrames() const;

private:
    // Whether a track other than 'track' sounds.
    bool otherSounds(const Track *track) const;
    void applyCommands();
    void apply(const MixerCommand &command);
    void detach(Track *track);
    void mixBlock(float *out, int frames);
    // False when the track has nothing to add.
    bool renderTrack(Track &track, float *buf, int frames);
    void applyFade(float *out, int frames);

    SpscQueue<MixerCommand, 256> m_commands;
    std::atomic<uint64_t> m_posted{0};
    std::array<Track *, maxTracks> m_tracks{};
    int m_trackCount = 0;
    const int m_maxBlockFrames;
    std::vector<float> m_scratch;
    RealtimeHook<BlockObserver> m_observer;
    RealtimeHook<std::function<void()>> m_postHook;
    std::atomic<int> m_fadeRequest{0};
    std::atomic<int64_t> m_outputDelay{0};
    std::atomic<int64_t> m_outputDelayAtNs{0}; // steady clock
    PeakLimiter m_limiter;                     // audio thread
    float m_fadeGain = 1.0f;                   // audio thread
    float m_fadeStep = 0.0f;                   // audio thread; 0 while not fading
    bool m_ranOut = false;                     // audio thread
    // The track whose sound was last cut short; only compared, never used.
    const Track *m_cutShort = nullptr; // audio thread
    bool m_cutJustNow = false;         // audio thread: a cut since the last render
    bool m_limiting = true;
};

} // namespace liedolo
