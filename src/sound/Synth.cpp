#include "Synth.h"

#include "EngineConstants.h"

#include <mutex>

namespace liedolo {

namespace {
// The synthesizer's output level. Its default (0.2) leaves the arrangements
// 20 to 25 dB under the sung versions; this is as loud as the quietest
// arrangement needs to reach the common loudness with its expression at
// full, and each MIDI file's expression brings it down to that loudness at
// build time (docs/loudness.md).
constexpr double synthGain = 6.0;

// Settings for every synthesizer of the engine.
fluid_settings_t *newSynthSettings(AudioEngine::SampleLoading loading, SynthRole role)
{
    fluid_settings_t *settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", engine::sampleRate);
    fluid_settings_setnum(settings, "synth.gain", synthGain);
    // Loaded when needed, a preset's samples are read as a channel selects
    // it, on whatever thread that happens: the loader pins what a song needs
    // before the song reaches the audio thread (see Presets.h).
    fluid_settings_setint(settings, "synth.dynamic-sample-loading",
                          loading == AudioEngine::SampleLoading::WhenNeeded ? 1 : 0);
    // Pinning 150 MB of samples fails under the usual memory-lock limit anyway,
    // after a costly attempt.
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    fluid_settings_setint(settings, "synth.polyphony", engine::voicesPerSynth);
    if (role == SynthRole::NeverPlays) {
        fluid_settings_setint(settings, "synth.polyphony", 1);
        fluid_settings_setint(settings, "synth.reverb.active", 0);
        fluid_settings_setint(settings, "synth.chorus.active", 0);
    }
    return settings;
}
} // namespace

bool newSynthWithSoundfont(const char *path, AudioEngine::SampleLoading loading, SynthRole role,
                           fluid_settings_t **settings, fluid_synth_t **synth)
{
    *settings = newSynthSettings(loading, role);
    *synth = new_fluid_synth(*settings);
    if (*synth && fluid_synth_sfload(*synth, path, 1) != FLUID_FAILED)
        return true;
    if (*synth)
        delete_fluid_synth(*synth);
    delete_fluid_settings(*settings);
    *settings = nullptr;
    *synth = nullptr;
    return false;
}

void silenceSynthLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

} // namespace liedolo
