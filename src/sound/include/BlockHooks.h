#pragma once

#include <chrono>
#include <functional>

namespace liedolo {

// Called on the audio thread with every block a live engine has mixed,
// before it goes to the output; for measurements. Must return quickly.
using BlockObserver = std::function<void(const float *interleaved, int frames)>;

// Called on a live engine's audio thread after every block with the wall
// time it took to make that block (commands, loading, mixing; not the wait
// for the output); for measurements. Must return quickly.
using BlockTimer = std::function<void(std::chrono::nanoseconds spent)>;

} // namespace liedolo
