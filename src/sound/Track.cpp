#include "Track.h"

#include "EngineConstants.h"
#include "PreparedSound.h"
#include "Synth.h"

#include <algorithm>
#include <cstring>

namespace liedolo {

namespace {
// How long a synthesizer is still rendered after its last voice ended, for
// the reverb to fade.
constexpr int reverbFadeFrames = engine::sampleRate;
// The drums play the same whatever the key: their keys are instruments.
constexpr int drumChannel = 9;
} // namespace

uint64_t Track::begin(int newState)
{
    uint64_t cur = word.load();
    uint64_t next;
    do {
        next = ((cur >> 8) + 1) << 8 | uint64_t(newState);
    } while (!word.compare_exchange_weak(cur, next));
    return next >> 8;
}

bool Track::setStateIf(uint64_t gen, int newState)
{
    uint64_t cur = word.load();
    while ((cur >> 8) == gen) {
        if (word.compare_exchange_weak(cur, gen << 8 | uint64_t(newState)))
            return true;
    }
    return false;
}

void TrackVoice::startMidi(fluid_synth_t *synth, PreparedSound *sound, int passes, Practice practice)
{
    silence();
    m_synth = synth;
    m_sound = sound;
    m_semitones = practice.semitones;
    forgetSoundingKeys();
    m_sequencer.start(&sound->midi, passes, practice.percent);
}

int TrackVoice::startPercent() const
{
    if (m_sound && !m_sound->isMidi())
        return m_sound->mp3->startPercent();
    return m_sequencer.percent();
}

void TrackVoice::startMp3(PreparedSound *sound)
{
    silence();
    m_sound = sound;
}

void TrackVoice::release()
{
    if (m_sound)
        m_sound->released.store(true, std::memory_order_release);
    m_sound = nullptr;
    m_sequencer.stop();
}

void TrackVoice::silence()
{
    if (m_synth && (m_sequencer.playing() || m_ringing)) {
        fluid_synth_all_sounds_off(m_synth, -1);
        m_ringing = false;
        resetSynth();
    }
    forgetSoundingKeys();
    release();
}

// The reset also empties the reverb, so that the next song does not start
// with an echo of this one. What is left of the synthesizer's current block
// was rendered before the reset and is thrown away, so that the next song
// starts cleanly and on the synthesizer's block grid, as on a new one.
void TrackVoice::resetSynth()
{
    fluid_synth_system_reset(m_synth);
    const int leftover = int((synthBlockFrames - m_synthFrames % synthBlockFrames) % synthBlockFrames);
    if (leftover > 0) {
        float discard[2 * synthBlockFrames];
        fluid_synth_write_float(m_synth, leftover, discard, 0, 2, discard, 1, 2);
        m_synthFrames += uint64_t(leftover);
    }
}

void TrackVoice::writeSynth(float *out, int frames)
{
    fluid_synth_write_float(m_synth, frames, out, 0, 2, out, 1, 2);
    m_synthFrames += uint64_t(frames);
}

void TrackVoice::forgetSoundingKeys() { std::memset(m_heldKeys, noKey, sizeof m_heldKeys); }

int TrackVoice::soundingKey(int channel, int key) const
{
    const uint8_t held = m_heldKeys[channel][key & 0x7f];
    if (held != noKey)
        return held;
    return channel == drumChannel ? key : std::clamp(key + m_semitones, 0, 127);
}

void TrackVoice::send(const MidiEvent &e, const uint8_t *sysex)
{
    const int channel = e.status & 0x0f;
    const int key = e.data1 & 0x7f;
    const bool noteOff = (e.status & 0xf0) == 0x80 || ((e.status & 0xf0) == 0x90 && e.data2 == 0);
    if (noteOff) {
        fluid_synth_noteoff(m_synth, channel, soundingKey(channel, key));
        m_heldKeys[channel][key] = noKey;
        return;
    }
    switch (e.status & 0xf0) {
    case 0x90: {
        m_heldKeys[channel][key] = noKey; // a key struck again starts in the key of now
        const int sounding = soundingKey(channel, key);
        m_heldKeys[channel][key] = uint8_t(sounding);
        fluid_synth_noteon(m_synth, channel, sounding, e.data2);
        break;
    }
    case 0xa0: fluid_synth_key_pressure(m_synth, channel, soundingKey(channel, key), e.data2); break;
    case 0xb0: fluid_synth_cc(m_synth, channel, e.data1, e.data2); break;
    case 0xc0: fluid_synth_program_change(m_synth, channel, e.data1); break;
    case 0xd0: fluid_synth_channel_pressure(m_synth, channel, e.data1); break;
    case 0xe0: fluid_synth_pitch_bend(m_synth, channel, e.data2 << 7 | e.data1); break;
    case 0xf0:
        fluid_synth_sysex(m_synth, reinterpret_cast<const char *>(sysex), int(e.sysexLength), nullptr, nullptr, nullptr,
                          0);
        break;
    }
}

// Each pass starts on a synthesizer as the first found it, as when the file
// is played anew.
void TrackVoice::restart()
{
    fluid_synth_system_reset(m_synth);
    forgetSoundingKeys();
}

void TrackVoice::render(int offset, int frames) { writeSynth(m_out + 2 * offset, frames); }

// The song's last pass has ended. The player counts as stopped from here,
// while the notes are released and the synthesizer rings out on its own; the
// song goes back to the loader once that has died away.
void TrackVoice::endSequence()
{
    for (int channel = 0; channel < fluid_synth_count_midi_channels(m_synth); ++channel) {
        fluid_synth_cc(m_synth, channel, 64, 0); // sustain pedal
        fluid_synth_cc(m_synth, channel, 66, 0); // sostenuto pedal
    }
    fluid_synth_all_notes_off(m_synth, -1);
    m_sequencer.stop();
    m_ringing = true;
    m_quietFrames = 0;
}

void TrackVoice::ringOut(int frames)
{
    if (fluid_synth_get_active_voice_count(m_synth) > 0) {
        m_quietFrames = 0;
    } else if ((m_quietFrames += frames) >= reverbFadeFrames) {
        m_ringing = false;
        resetSynth();
        release();
    }
}

// A new tempo takes over from the block's first frame, a new key from the
// next note struck; the notes held go on in the key they were struck in.
void TrackVoice::follow(Practice practice, SongClock &clock, int64_t mixed)
{
    m_semitones = practice.semitones;
    if (practice.percent == m_sequencer.percent())
        return;
    clock.change(mixed, m_sequencer.songHundredths(), practice.percent);
    m_sequencer.setPercent(practice.percent);
}

// The loader does the stretching and shifting of a sung version; the feed
// says where a restretched piece takes over.
bool TrackVoice::renderMp3(float *out, int frames, SongClock &clock, int64_t mixed)
{
    Mp3Feed::Splice splice;
    const int made = m_sound->mp3->read(out, frames, &splice);
    if (splice.taken)
        clock.change(mixed + splice.atFrame, splice.songHundredths, splice.percent);
    // Short of frames without the end: the loader fell behind, and the
    // gap stays silent.
    std::fill(out + 2 * made, out + 2 * frames, 0.0f);
    if (!m_sound->mp3->ended())
        return false;
    release();
    return true;
}

bool TrackVoice::render(float *out, int frames, Practice practice, SongClock &clock, int64_t mixed)
{
    if (m_sound && !m_sound->isMidi())
        return renderMp3(out, frames, clock, mixed);
    if (m_sequencer.playing()) {
        follow(practice, clock, mixed);
        m_out = out;
        const int made = m_sequencer.play(frames, *this);
        if (m_sequencer.playing())
            return false;
        endSequence();
        writeSynth(out + 2 * made, frames - made);
        return true;
    }
    if (m_ringing) {
        writeSynth(out, frames);
        ringOut(frames);
        return false;
    }
    std::fill(out, out + 2 * frames, 0.0f);
    return false;
}

} // namespace liedolo
