#include "PeakLimiter.h"

#include "EngineConstants.h"

#include <algorithm>
#include <cmath>

namespace liedolo {

namespace {
// After the last loud sample has gone out, the gain comes back with this
// time constant: slow enough not to pump audibly on a drum beat.
const float releasePerFrame = float(std::exp(-1.0 / (0.080 * engine::sampleRate)));
// Closer to unity than this (a hundredth of a dB) the gain is unity; much
// closer, a float step would no longer move it.
constexpr float unityWithin = 1e-3f;
} // namespace

// A sample entering now goes out after lookaheadFrames steps: falling at
// least (gain - needed) / lookaheadFrames per step, the gain has reached
// what it needs by then. A steeper fall and a lower target only ever serve
// the samples already on their way as well.
void PeakLimiter::require(float needed)
{
    m_hold = lookaheadFrames + 1; // until the sample has gone out
    m_target = std::min(m_target, needed);
    if (m_target < m_gain)
        m_slope = std::max(m_slope, (m_gain - m_target) / float(lookaheadFrames));
}

void PeakLimiter::step()
{
    if (m_slope > 0.0f) {
        m_gain = std::max(m_target, m_gain - m_slope);
        if (m_gain <= m_target)
            m_slope = 0.0f;
    }
    if (m_hold > 0) {
        --m_hold;
    } else if (m_slope == 0.0f && m_gain < 1.0f) {
        m_gain = 1.0f - (1.0f - m_gain) * releasePerFrame;
        if (m_gain > 1.0f - unityWithin)
            m_gain = 1.0f; // from here on the sound passes bit for bit again
        m_target = 1.0f;
    }
}

void PeakLimiter::process(float *interleaved, int frames)
{
    for (int i = 0; i < frames; ++i) {
        float *frame = interleaved + 2 * i;
        const float peak = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
        if (peak > ceiling)
            require(ceiling / peak);
        m_silentFrames = peak > 0.0f ? 0 : std::min(m_silentFrames + 1, lookaheadFrames);
        if (empty()) {
            // Nothing on its way: the next sound starts at full gain.
            m_gain = m_target = 1.0f;
            m_slope = 0.0f;
            m_hold = 0;
        }
        step();
        float *slot = m_delay.data() + 2 * m_pos;
        const float left = slot[0], right = slot[1];
        slot[0] = frame[0];
        slot[1] = frame[1];
        m_pos = (m_pos + 1) % lookaheadFrames;
        // At unity gain the samples pass bit for bit.
        frame[0] = m_gain == 1.0f ? left : left * m_gain;
        frame[1] = m_gain == 1.0f ? right : right * m_gain;
    }
}

void PeakLimiter::dropHeld()
{
    m_delay.fill(0.0f);
    m_silentFrames = lookaheadFrames;
    // What comes next starts at full gain, as after silence.
    m_gain = 1.0f;
    m_target = 1.0f;
    m_slope = 0.0f;
    m_hold = 0;
}

} // namespace liedolo
