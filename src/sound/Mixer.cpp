#include "Mixer.h"

#include "PreparedSound.h"
#include "Track.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace liedolo {

namespace {
float levelGain()
{
    static const float gain = float(std::pow(10.0, engine::levelDb / 20.0));
    return gain;
}

int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

Mixer::Mixer(int maxBlockFrames) : m_maxBlockFrames(maxBlockFrames), m_scratch(size_t(2 * maxBlockFrames)) {}

bool Mixer::post(const MixerCommand &command)
{
    if (!m_commands.push(command))
        return false;
    wakeUp();
    m_postHook.callIfFree();
    return true;
}

void Mixer::wakeUp()
{
    m_posted.fetch_add(1, std::memory_order_release);
    m_posted.notify_all();
}

bool Mixer::quiet() const
{
    if (!m_commands.empty() || !m_limiter.empty())
        return false;
    return std::none_of(m_tracks.begin(), m_tracks.begin() + m_trackCount,
                        [](const Track *track) { return track->voice.sounding(); });
}

void Mixer::render(float *out, int frames)
{
    applyCommands();
    for (int done = 0; done < frames;) {
        const int n = std::min(frames - done, m_maxBlockFrames);
        mixBlock(out + 2 * done, n);
        done += n;
    }
    // Cut short with nothing else going on, a sound is faded out by the live
    // output from what it has written; what the limiter still holds of it
    // would follow that fade unfaded, a click.
    if (std::exchange(m_cutJustNow, false) && m_cutShort && !otherSounds(m_cutShort))
        m_limiter.dropHeld();
    if (m_limiting)
        m_limiter.process(out, frames);
    applyFade(out, frames);
    m_observer.callIfFree(static_cast<const float *>(out), frames);
}

void Mixer::setOutputDelay(int64_t frames)
{
    m_outputDelayAtNs.store(steadyNanoseconds(), std::memory_order_relaxed);
    m_outputDelay.store(frames, std::memory_order_relaxed);
}

int64_t Mixer::unheardFrames() const
{
    const int64_t delay = m_outputDelay.load(std::memory_order_relaxed);
    if (delay <= 0)
        return 0;
    // Between the output's reports the server plays on at the sample rate.
    const int64_t since = steadyNanoseconds() - m_outputDelayAtNs.load(std::memory_order_relaxed);
    return std::max<int64_t>(0, delay - since * engine::sampleRate / 1000000000);
}

void Mixer::applyFade(float *out, int frames)
{
    if (const int request = m_fadeRequest.exchange(0); request > 0)
        m_fadeStep = 1.0f / float(request);
    if (m_fadeStep == 0.0f)
        return;
    for (int i = 0; i < frames; ++i) {
        out[2 * i] *= m_fadeGain;
        out[2 * i + 1] *= m_fadeGain;
        m_fadeGain = std::max(0.0f, m_fadeGain - m_fadeStep);
    }
}

void Mixer::applyCommands()
{
    MixerCommand command;
    while (m_commands.pop(&command))
        apply(command);
}

void Mixer::apply(const MixerCommand &c)
{
    Track &track = *c.track;
    switch (c.kind) {
    case MixerCommand::Attach: m_tracks[size_t(m_trackCount++)] = c.track; return;
    case MixerCommand::Detach: detach(c.track); return;
    case MixerCommand::StartMidi:
    case MixerCommand::StartMp3: break;
    }
    if (track.removed.load() || track.generation() != c.generation) {
        // A later stop or play has taken over.
        c.sound->released.store(true, std::memory_order_release);
        return;
    }
    if (track.voice.sounding())
        m_cutShort = &track;
    m_cutJustNow = true;
    if (c.kind == MixerCommand::StartMidi)
        track.voice.startMidi(c.synth, c.sound, engine::playCount, track.practice());
    else
        track.voice.startMp3(c.sound);
    track.clock.restart(track.voice.startPercent());
    track.mixedFrames.store(0, std::memory_order_relaxed);
    track.passFrames.store(c.sound->passFrames(), std::memory_order_relaxed);
    track.voice.soundingGeneration = c.generation;
    track.setStateIf(c.generation, Playing);
    m_ranOut = false;
}

void Mixer::detach(Track *track)
{
    if (track->voice.sounding())
        m_cutShort = track;
    m_cutJustNow = true;
    track->voice.silence();
    auto *end = m_tracks.begin() + m_trackCount;
    // Kept in order: the sum of the tracks comes out the same whichever goes.
    if (std::remove(m_tracks.begin(), end, track) != end)
        --m_trackCount;
    track->detached.store(true, std::memory_order_release);
}

bool Mixer::takeCutShort()
{
    const Track *cut = std::exchange(m_cutShort, nullptr);
    return cut && !otherSounds(cut);
}

bool Mixer::otherSounds(const Track *track) const
{
    return std::any_of(m_tracks.begin(), m_tracks.begin() + m_trackCount,
                       [track](const Track *other) { return other != track && other->voice.sounding(); });
}

void Mixer::mixBlock(float *out, int frames)
{
    std::fill(out, out + 2 * frames, 0.0f);
    const float gain = levelGain();
    float *buf = m_scratch.data();
    for (int t = 0; t < m_trackCount; ++t) {
        Track &track = *m_tracks[size_t(t)];
        if (!renderTrack(track, buf, frames))
            continue;
        for (int i = 0; i < 2 * frames; ++i)
            out[i] += gain * buf[i];
    }
}

bool Mixer::renderTrack(Track &track, float *buf, int frames)
{
    TrackVoice &voice = track.voice;
    if (!voice.sounding())
        return false;
    // A stop or a gone player silences the track before its next sample.
    if (track.removed.load() || track.lastStop.load() > voice.soundingGeneration) {
        voice.silence();
        m_ranOut = false;
        m_cutShort = &track;
        m_cutJustNow = true;
        return false;
    }
    const uint64_t mixed = track.mixedFrames.load(std::memory_order_relaxed);
    const bool ended = voice.render(buf, frames, track.practice(), track.clock, int64_t(mixed));
    track.mixedFrames.store(mixed + uint64_t(frames), std::memory_order_relaxed);
    if (ended)
        track.setStateIf(voice.soundingGeneration, Stopped);
    if (!voice.sounding())
        m_ranOut = true;
    return true;
}

} // namespace liedolo
