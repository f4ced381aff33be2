// A screen may not reach into the sound engine: this must not compile.
#include "Mixer.h"

int screenProbe() { return liedolo::engine::sampleRate; }
