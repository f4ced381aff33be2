#pragma once

#include <fluidsynth.h>

namespace liedolo {

// The synthesizer renders in blocks of this many frames and hands them out piecewise.
constexpr int synthBlockFrames = 64;

// Settings for every synthesizer of the engine.
fluid_settings_t *newSynthSettings();

// The synthesizer writes its own errors and warnings to stderr; every failure
// that matters here is reported once, by us, through soundWarning.
void silenceSynthLog();

} // namespace liedolo
