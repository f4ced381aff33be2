#pragma once

#include "AudioRing.h"
#include "Mp3Stream.h"
#include "Practice.h"

#include <atomic>
#include <memory>
#include <vector>

namespace RubberBand {
class RubberBandStretcher;
}

namespace liedolo {

// An MP3 file on its way from the loader thread, which decodes it, to the
// mixer, which plays it: a ring of about a second of sound that the loader
// keeps topped up, so that the whole song is never held in memory and the
// mixer never touches the file.
//
// For practice the loader also stretches and shifts the sound on its way into
// the ring (slower, another key). At the song's own tempo and key the sound
// goes into the ring as decoded, with no stretcher in between. When the
// practice settings change, what the ring holds was made with the old ones:
// the loader then starts a second ring (a lane) from the point of the song
// the mixer has reached, and the mixer crosses over to it within a few
// milliseconds, leaving the rest of the old one unplayed.
class Mp3Feed {
public:
    Mp3Feed(std::unique_ptr<Mp3Stream> decoder, size_t ringFrames, Practice practice);
    ~Mp3Feed();

    // Loader: decodes until the ring holds 'frames' frames (or is full), or
    // the decoder has given everything. Returns whether more is to come.
    bool fill(size_t frames = SIZE_MAX);
    bool allDecoded() const { return writing().allWritten.load(std::memory_order_acquire); }
    // Frames made and not yet taken by the mixer.
    size_t buffered() const { return writing().ring.available(); }
    // Loader: the settings the sound is being made with.
    Practice practice() const { return m_practice; }
    // Loader: goes on with new settings from where the mixer has got to, with
    // 'frames' made at once. False while the mixer has not yet crossed over
    // to the lane of the last change: try again a little later.
    bool retune(Practice practice, size_t frames);

    // Mixer: where it crossed over to a new lane during a read.
    struct Splice {
        bool taken = false;
        int atFrame = 0;            // into the read
        int64_t songHundredths = 0; // where the song is there
        int percent = 100;          // the new tempo
    };
    // Mixer: takes up to 'frames' frames; fewer when the loader has fallen
    // behind or the file's passes are over.
    int read(float *interleaved, int frames, Splice *splice);
    // Mixer: every pass has been decoded and read.
    bool ended() const;
    uint64_t passFrames() const { return m_passFrames; }
    // The tempo the sound starts with.
    int startPercent() const { return m_startPercent; }

private:
    struct Lane {
        explicit Lane(size_t frames) : ring(frames) {}
        AudioRing ring;
        std::atomic<bool> allWritten{false};
        // The song's position at the ring's first frame, and how far it
        // advances per frame of the ring (hundredths of a frame); set by the
        // loader before it hands the lane over.
        int64_t songStart = 0;
        int percent = 100;
    };

    Lane &writing() { return *m_lanes[m_writing]; }
    const Lane &writing() const { return *m_lanes[m_writing]; }
    bool fillPlain(Lane &lane, size_t frames);
    bool fillStretched(Lane &lane, size_t frames);
    void finish(Lane &lane);
    void startStretcher(int64_t songFrame);
    void writeStretched(Lane &lane, size_t frames);
    void crossOver(uint32_t splice, size_t late, int at, Splice *out);
    void mixFade(float *interleaved, int frames);

    std::unique_ptr<Mp3Stream> m_decoder;
    const uint64_t m_passFrames;
    const int m_startPercent;
    std::unique_ptr<Lane> m_lanes[2];
    std::vector<float> m_chunk;

    // Loader only.
    int m_writing = 0;
    Practice m_practice;
    std::unique_ptr<RubberBand::RubberBandStretcher> m_stretcher;
    std::vector<float> m_planar; // one chunk per channel, in and out
    size_t m_dropFrames = 0;     // of the stretcher's output, its start delay
    bool m_stretchInputDone = false;
    uint32_t m_published = 0;

    // Handed from the loader to the mixer: a lane to cross over to, from the
    // old lane's frame 'm_spliceAt' on; published by raising m_spliceCount.
    std::atomic<uint32_t> m_spliceCount{0};
    std::atomic<uint64_t> m_spliceAt{0};
    std::atomic<int64_t> m_spliceSong{0};
    std::atomic<int> m_splicePercent{100};
    // Handed back: the last splice the mixer crossed over to, after which the
    // old lane is free again.
    std::atomic<uint32_t> m_spliceTaken{0};

    // Mixer only.
    int m_reading = 0;
    std::vector<float> m_fade; // the old lane's frames after the splice
    int m_fadeFrames = 0;
    int m_fadeDone = 0;
};

} // namespace liedolo
