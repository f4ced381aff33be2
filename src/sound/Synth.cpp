#include "Synth.h"

#include "EngineConstants.h"

#include <mutex>

namespace liedolo {

namespace {
// Settings for every synthesizer of the engine.
fluid_settings_t *newSynthSettings()
{
    fluid_settings_t *settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", engine::sampleRate);
    // Loading samples on demand stalls the audio thread in the middle of a song.
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 0);
    // Pinning 150 MB of samples fails under the usual memory-lock limit anyway,
    // after a costly attempt.
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    return settings;
}
} // namespace

bool newSynthWithSoundfont(const char *path, fluid_settings_t **settings, fluid_synth_t **synth)
{
    *settings = newSynthSettings();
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
