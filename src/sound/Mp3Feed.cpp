#include "Mp3Feed.h"

#include "EngineConstants.h"

#include <algorithm>
#include <cmath>
#include <rubberband/RubberBandStretcher.h>

namespace liedolo {

namespace {

constexpr size_t chunkFrames = 4096;
constexpr int channels = engine::channels;
// The old lane fades out under the new one over 10 ms: no click, and short
// enough that the two, at the same point of the song, do not blur.
constexpr int crossFadeFrames = engine::sampleRate / 100;

using Stretcher = RubberBand::RubberBandStretcher;

// The stretcher runs on the loader thread, ahead of the mixer. The finer
// engine keeps a voice natural, and with the formants preserved a sung vowel
// keeps its colour in another key, where the faster engine blurs it; with its
// short window it costs hardly more than the faster one and primes quickly,
// so that a change is ready soon. The channels go together, so that a voice
// in the middle stays there. It never starts threads of its own.
constexpr Stretcher::Options stretcherOptions = Stretcher::OptionProcessRealTime | Stretcher::OptionEngineFiner |
                                                Stretcher::OptionWindowShort | Stretcher::OptionFormantPreserved |
                                                Stretcher::OptionChannelsTogether | Stretcher::OptionThreadingNever;

double pitchScale(int semitones) { return std::pow(2.0, semitones / 12.0); }

} // namespace

Mp3Feed::Mp3Feed(std::unique_ptr<Mp3Stream> decoder, size_t ringFrames, Practice practice)
    : m_decoder(std::move(decoder))
    , m_passFrames(m_decoder->passFrames())
    , m_startPercent(practice.percent)
    , m_chunk(channels * chunkFrames)
    , m_practice(practice)
    , m_fade(channels * crossFadeFrames)
{
    m_lanes[0] = std::make_unique<Lane>(ringFrames);
    m_lanes[0]->percent = practice.percent;
    if (!practice.neutral())
        startStretcher(0);
}

Mp3Feed::~Mp3Feed() = default;

bool Mp3Feed::fill(size_t frames)
{
    Lane &lane = writing();
    if (lane.allWritten.load(std::memory_order_relaxed))
        return false;
    frames = std::min(frames, lane.ring.capacity());
    return m_practice.neutral() ? fillPlain(lane, frames) : fillStretched(lane, frames);
}

// Written before the flag, so that a mixer that sees the flag also sees the
// last frames. The decoder stays: a change of settings may still go back.
void Mp3Feed::finish(Lane &lane) { lane.allWritten.store(true, std::memory_order_release); }

bool Mp3Feed::fillPlain(Lane &lane, size_t frames)
{
    while (lane.ring.available() < frames && lane.ring.space() > 0) {
        const size_t want = std::min({chunkFrames, lane.ring.space(), frames - lane.ring.available()});
        const size_t got = size_t(m_decoder->read(m_chunk.data(), int(want)));
        lane.ring.write(m_chunk.data(), got);
        if (got < want) {
            finish(lane);
            return false;
        }
    }
    return true;
}

// The stretcher asks for input until it has output; its output goes into the
// ring as far as there is room, the rest stays in the stretcher.
bool Mp3Feed::fillStretched(Lane &lane, size_t frames)
{
    float *in[channels] = {m_planar.data(), m_planar.data() + chunkFrames};
    while (lane.ring.available() < frames && lane.ring.space() > 0) {
        const int ready = m_stretcher->available();
        if (ready > 0) {
            writeStretched(lane, std::min({size_t(ready), chunkFrames, lane.ring.space() + m_dropFrames}));
            continue;
        }
        if (ready < 0 || m_stretchInputDone) {
            finish(lane);
            return false;
        }
        const size_t want = std::clamp<size_t>(m_stretcher->getSamplesRequired(), 1, chunkFrames);
        const size_t got = size_t(m_decoder->read(m_chunk.data(), int(want)));
        for (size_t i = 0; i < got; ++i) {
            in[0][i] = m_chunk[channels * i];
            in[1][i] = m_chunk[channels * i + 1];
        }
        m_stretchInputDone = got < want;
        m_stretcher->process(in, got, m_stretchInputDone);
    }
    return true;
}

void Mp3Feed::writeStretched(Lane &lane, size_t frames)
{
    float *out[channels] = {m_planar.data() + 2 * chunkFrames, m_planar.data() + 3 * chunkFrames};
    const size_t got = m_stretcher->retrieve(out, frames);
    // The stretcher's first frames come before the song's first frame.
    const size_t dropped = std::min(got, m_dropFrames);
    m_dropFrames -= dropped;
    for (size_t i = dropped; i < got; ++i) {
        m_chunk[channels * (i - dropped)] = out[0][i];
        m_chunk[channels * (i - dropped) + 1] = out[1][i];
    }
    lane.ring.write(m_chunk.data(), got - dropped);
}

// Makes the stretcher ready to go on from 'songFrame' with the current
// settings. It is primed with the song just before that point, so that its
// first frame kept is the song's frame there, as it would have sounded in the
// middle of a stretch; before the song's start it is primed with silence.
void Mp3Feed::startStretcher(int64_t songFrame)
{
    if (!m_stretcher) {
        m_stretcher = std::make_unique<Stretcher>(size_t(engine::sampleRate), size_t(channels), stretcherOptions);
        m_stretcher->setMaxProcessSize(chunkFrames);
        m_planar.assign(4 * chunkFrames, 0.0f);
    }
    m_stretcher->reset();
    m_stretcher->setTimeRatio(100.0 / m_practice.percent);
    m_stretcher->setPitchScale(pitchScale(m_practice.semitones));
    const auto pad = int64_t(m_stretcher->getPreferredStartPad());
    const int64_t before = std::min(pad, songFrame);
    m_decoder->seek(uint64_t(songFrame - before));
    std::fill(m_planar.begin(), m_planar.begin() + 2 * chunkFrames, 0.0f);
    const float *silence[channels] = {m_planar.data(), m_planar.data() + chunkFrames};
    for (int64_t left = pad - before; left > 0;) {
        const auto n = size_t(std::min<int64_t>(left, int64_t(chunkFrames)));
        m_stretcher->process(silence, n, false);
        left -= int64_t(n);
    }
    m_dropFrames = m_stretcher->getStartDelay();
    m_stretchInputDone = false;
}

bool Mp3Feed::retune(Practice practice, size_t frames)
{
    if (m_spliceTaken.load(std::memory_order_acquire) != m_published)
        return false;
    const Lane &old = writing();
    const size_t at = old.ring.readCount();
    const int64_t song = old.songStart + int64_t(at) * old.percent;

    const int next = 1 - m_writing;
    if (!m_lanes[next])
        m_lanes[next] = std::make_unique<Lane>(old.ring.capacity());
    Lane &lane = *m_lanes[next];
    lane.ring.reset();
    lane.allWritten.store(false, std::memory_order_relaxed);
    lane.songStart = song;
    lane.percent = practice.percent;
    m_writing = next;
    m_practice = practice;
    if (practice.neutral())
        m_decoder->seek(uint64_t(song / 100));
    else
        startStretcher(song / 100);
    fill(frames);

    m_spliceAt.store(at, std::memory_order_relaxed);
    m_spliceSong.store(song, std::memory_order_relaxed);
    m_splicePercent.store(practice.percent, std::memory_order_relaxed);
    m_spliceCount.store(++m_published, std::memory_order_release);
    return true;
}

// ---- the mixer's side -------------------------------------------------------

int Mp3Feed::read(float *interleaved, int frames, Splice *splice)
{
    int done = 0;
    while (done < frames) {
        Lane &lane = *m_lanes[m_reading];
        size_t want = size_t(frames - done);
        const uint32_t published = m_spliceCount.load(std::memory_order_acquire);
        if (published != m_spliceTaken.load(std::memory_order_relaxed)) {
            const size_t at = m_spliceAt.load(std::memory_order_relaxed);
            const size_t read = lane.ring.readCount();
            if (read >= at) {
                crossOver(published, read - at, done, splice);
                continue;
            }
            want = std::min(want, at - read);
        }
        const size_t got = lane.ring.read(interleaved + channels * done, want);
        mixFade(interleaved + channels * done, int(got));
        done += int(got);
        if (got < want)
            break;
    }
    return done;
}

// What the old lane holds after the point reached is kept for the fade; the
// new lane starts at the song's point where the old one would have been
// read up to, should the mixer have gone past the splice already.
void Mp3Feed::crossOver(uint32_t published, size_t late, int at, Splice *splice)
{
    Lane &old = *m_lanes[m_reading];
    m_fadeFrames = int(old.ring.read(m_fade.data(), crossFadeFrames));
    m_fadeDone = 0;
    const int oldPercent = old.percent;
    m_reading = 1 - m_reading;
    const int percent = m_splicePercent.load(std::memory_order_relaxed);
    const size_t skipped = m_lanes[m_reading]->ring.skip(late * size_t(oldPercent) / size_t(percent));
    m_spliceTaken.store(published, std::memory_order_release);
    splice->taken = true;
    splice->atFrame = at;
    splice->percent = percent;
    splice->songHundredths = m_spliceSong.load(std::memory_order_relaxed) + int64_t(skipped) * percent;
}

void Mp3Feed::mixFade(float *interleaved, int frames)
{
    const int n = std::min(frames, m_fadeFrames - m_fadeDone);
    for (int i = 0; i < n; ++i, ++m_fadeDone) {
        const float in = float(m_fadeDone + 1) / float(m_fadeFrames + 1);
        for (int c = 0; c < channels; ++c) {
            float &sample = interleaved[channels * i + c];
            sample = in * sample + (1.0f - in) * m_fade[size_t(channels * m_fadeDone + c)];
        }
    }
}

bool Mp3Feed::ended() const
{
    if (m_spliceCount.load(std::memory_order_acquire) != m_spliceTaken.load(std::memory_order_relaxed))
        return false;
    const Lane &lane = *m_lanes[m_reading];
    return lane.allWritten.load(std::memory_order_acquire) && lane.ring.available() == 0;
}

} // namespace liedolo
