#include "Mp3Feed.h"

#include <algorithm>

namespace liedolo {

namespace {
constexpr size_t chunkFrames = 4096;
}

Mp3Feed::Mp3Feed(std::unique_ptr<Mp3Stream> decoder, size_t ringFrames)
    : m_decoder(std::move(decoder)), m_passFrames(m_decoder->passFrames()), m_ring(ringFrames), m_chunk(2 * chunkFrames)
{}

bool Mp3Feed::fill(size_t frames)
{
    if (allDecoded())
        return false;
    frames = std::min(frames, m_ring.capacity());
    while (m_ring.available() < frames && m_ring.space() > 0) {
        const size_t want = std::min({chunkFrames, m_ring.space(), frames - m_ring.available()});
        const size_t got = size_t(m_decoder->read(m_chunk.data(), int(want)));
        m_ring.write(m_chunk.data(), got);
        if (got < want) {
            // Written before the flag, so that a mixer that sees the flag
            // also sees the last frames.
            m_allDecoded.store(true, std::memory_order_release);
            m_decoder.reset();
            return false;
        }
    }
    return true;
}

} // namespace liedolo
