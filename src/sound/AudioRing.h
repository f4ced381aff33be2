#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

namespace liedolo {

// Interleaved stereo frames passed from one writer thread to one reader
// thread without locks; the storage is allocated once, by the constructor.
class AudioRing {
public:
    explicit AudioRing(size_t capacityFrames);

    size_t capacity() const { return m_capacity; }
    // Frames the writer can still put in.
    size_t space() const;
    // Frames the reader can take.
    size_t available() const;

    // Both return how many frames they moved: at most what fits or is there.
    size_t write(const float *interleaved, size_t frames);
    size_t read(float *interleaved, size_t frames);
    // The reader's side: passes over up to 'frames' frames unread.
    size_t skip(size_t frames);
    // Frames read since the ring was made or emptied; any thread.
    size_t readCount() const { return m_read.load(std::memory_order_acquire); }
    // Empties the ring; only while neither side uses it.
    void reset();

private:
    std::vector<float> m_samples;
    const size_t m_capacity;
    // Frame counters that only grow; the position in the ring is taken modulo.
    alignas(64) std::atomic<size_t> m_read{0};
    alignas(64) std::atomic<size_t> m_written{0};
};

} // namespace liedolo
