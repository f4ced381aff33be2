#pragma once

#include "EngineConstants.h"

#include <array>

namespace liedolo {

// Keeps the engine's output under a ceiling without clipping: the sound is
// delayed by a millisecond, and where a sample coming in would pass the
// ceiling the gain glides down to what it needs before that sample goes out,
// holds while loud samples are still on their way, and then recovers slowly.
// Below the ceiling the sound passes unchanged (only delayed). Allocates
// nothing: for the audio thread.
class PeakLimiter {
public:
    static constexpr int lookaheadFrames = engine::sampleRate / 1000; // 1 ms
    // Sample peaks stay at -2 dBFS, which keeps the peaks between samples
    // under -1 dBTP (docs/loudness.md).
    static constexpr float ceiling = 0.7943282f;

    // Limits 'frames' interleaved stereo frames in place.
    void process(float *interleaved, int frames);
    // True while nothing audible waits in the delay.
    bool empty() const { return m_silentFrames >= lookaheadFrames; }
    // Forgets what waits in the delay: a sound cut short whose written end
    // the output fades out must not follow its own fade, unfaded.
    void dropHeld();

private:
    void require(float gain);
    void step();

    std::array<float, 2 * lookaheadFrames> m_delay{};
    int m_pos = 0;
    int m_silentFrames = lookaheadFrames; // frames since the last non-zero one came in
    float m_gain = 1.0f;
    float m_target = 1.0f; // the lowest gain a sample on its way needs
    float m_slope = 0.0f;  // how fast the gain falls to it, per frame; 0 when not falling
    int m_hold = 0;        // frames until the last loud sample has gone out
};

} // namespace liedolo
