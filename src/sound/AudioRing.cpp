#include "AudioRing.h"

#include <algorithm>
#include <cstring>

namespace liedolo {

AudioRing::AudioRing(size_t capacityFrames) : m_samples(2 * capacityFrames), m_capacity(capacityFrames) {}

size_t AudioRing::space() const
{
    return m_capacity - (m_written.load(std::memory_order_relaxed) - m_read.load(std::memory_order_acquire));
}

size_t AudioRing::available() const
{
    return m_written.load(std::memory_order_acquire) - m_read.load(std::memory_order_relaxed);
}

size_t AudioRing::write(const float *interleaved, size_t frames)
{
    const size_t written = m_written.load(std::memory_order_relaxed);
    frames = std::min(frames, space());
    for (size_t done = 0; done < frames;) {
        const size_t at = (written + done) % m_capacity;
        const size_t n = std::min(frames - done, m_capacity - at);
        std::memcpy(m_samples.data() + 2 * at, interleaved + 2 * done, n * 2 * sizeof(float));
        done += n;
    }
    m_written.store(written + frames, std::memory_order_release);
    return frames;
}

size_t AudioRing::read(float *interleaved, size_t frames)
{
    const size_t read = m_read.load(std::memory_order_relaxed);
    frames = std::min(frames, available());
    for (size_t done = 0; done < frames;) {
        const size_t at = (read + done) % m_capacity;
        const size_t n = std::min(frames - done, m_capacity - at);
        std::memcpy(interleaved + 2 * done, m_samples.data() + 2 * at, n * 2 * sizeof(float));
        done += n;
    }
    m_read.store(read + frames, std::memory_order_release);
    return frames;
}

size_t AudioRing::skip(size_t frames)
{
    const size_t read = m_read.load(std::memory_order_relaxed);
    frames = std::min(frames, available());
    m_read.store(read + frames, std::memory_order_release);
    return frames;
}

void AudioRing::reset()
{
    m_read.store(0, std::memory_order_relaxed);
    m_written.store(0, std::memory_order_release);
}

} // namespace liedolo
