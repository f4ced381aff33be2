#pragma once

#include "AudioRing.h"
#include "Mp3Stream.h"

#include <atomic>
#include <memory>
#include <vector>

namespace liedolo {

// An MP3 file on its way from the loader thread, which decodes it, to the
// mixer, which plays it: a ring of about a second of sound that the loader
// keeps topped up, so that the whole song is never held in memory and the
// mixer never touches the file.
class Mp3Feed {
public:
    Mp3Feed(std::unique_ptr<Mp3Stream> decoder, size_t ringFrames);

    // Loader: decodes until the ring holds 'frames' frames (or is full), or
    // the decoder has given everything. Returns whether more is to come.
    bool fill(size_t frames = SIZE_MAX);
    bool allDecoded() const { return m_allDecoded.load(std::memory_order_acquire); }
    // Frames decoded and not yet taken by the mixer.
    size_t buffered() const { return m_ring.available(); }

    // Mixer: takes up to 'frames' frames; fewer when the loader has fallen
    // behind or the file's passes are over.
    int read(float *interleaved, int frames) { return int(m_ring.read(interleaved, size_t(frames))); }
    // Mixer: every pass has been decoded and read.
    bool ended() const { return allDecoded() && m_ring.available() == 0; }
    uint64_t passFrames() const { return m_passFrames; }

private:
    std::unique_ptr<Mp3Stream> m_decoder;
    const uint64_t m_passFrames;
    AudioRing m_ring;
    std::vector<float> m_chunk;
    std::atomic<bool> m_allDecoded{false};
};

} // namespace liedolo
