#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace liedolo {

// The last stereo frames the audio thread wrote to its output, kept so that
// a sound cut short can be faded out from the place the server has got to
// instead of stopping dead there. Sized once; appending allocates nothing.
class WrittenFrames {
public:
    explicit WrittenFrames(int capacityFrames) : m_ring(size_t(2 * capacityFrames)) {}

    // In at most two copies, where the ring wraps: a sample at a time, the
    // index arithmetic cost more than the rest of the audio thread's own work.
    void append(const float *interleaved, int frames)
    {
        const size_t samples = std::min(size_t(2 * frames), m_ring.size());
        const float *from = interleaved + (size_t(2 * frames) - samples);
        const size_t at = size_t((m_end + frames) * 2 - int64_t(samples)) % m_ring.size();
        const size_t first = std::min(samples, m_ring.size() - at);
        std::copy_n(from, first, m_ring.data() + at);
        std::copy_n(from + first, samples - first, m_ring.data());
        m_end += frames;
    }
    // What was written is gone from the output (dropped or replaced).
    void clear() { m_start = m_end; }
    // Takes back the last 'frames' written, which the output replaces.
    void dropLast(int64_t frames) { m_end = std::max(m_start, m_end - frames); }
    int64_t count() const { return std::min(m_end - m_start, int64_t(m_ring.size() / 2)); }

    // Adds to 'out' the frames written from 'back' frames before the end on,
    // falling linearly to silence over 'fadeFrames' (at most 'frames').
    void addFadingOut(int64_t back, float *out, int frames, int fadeFrames) const
    {
        const int64_t first = m_end - back;
        const int n = std::min(frames, fadeFrames);
        for (int i = 0; i < n; ++i) {
            const float gain = 1.0f - float(i) / float(fadeFrames);
            const int64_t at = ((first + i) * 2) % int64_t(m_ring.size());
            out[2 * i] += gain * m_ring[size_t(at)];
            out[2 * i + 1] += gain * m_ring[size_t(at + 1)];
        }
    }

private:
    std::vector<float> m_ring;
    int64_t m_start = 0; // frames, counted since the engine began
    int64_t m_end = 0;
};

} // namespace liedolo
