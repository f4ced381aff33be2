#pragma once

#include "AudioEngine.h"

#include <fluidsynth.h>

namespace liedolo {

// The synthesizer renders in blocks of this many frames and hands them out piecewise.
constexpr int synthBlockFrames = 64;

// What a synthesizer is made for: to play, or only to hold the soundfont and
// find the presets songs select (the loader's scout), which needs no voices,
// reverb or chorus, about 3 MiB of a playing synthesizer's memory.
enum class SynthRole { Plays, NeverPlays };

// A synthesizer with the engine's settings and the soundfont at 'path' loaded, into
// '*settings' and '*synth'. False, with nothing left over, where it fails.
bool newSynthWithSoundfont(const char *path, AudioEngine::SampleLoading loading, SynthRole role,
                           fluid_settings_t **settings, fluid_synth_t **synth);

// The synthesizer writes its own errors and warnings to stderr; every failure
// that matters here is reported once, by us, through soundWarning.
void silenceSynthLog();

} // namespace liedolo
