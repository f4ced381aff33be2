#pragma once

#include "AudioEngine.h"
#include "RealtimeHook.h"

#include <atomic>
#include <thread>

namespace liedolo {

class Mixer;

// The live engine's audio thread: has the mixer make a block and writes it to
// the sound server, which paces the thread; without a sound server (or after
// losing it) to a silent output paced by the clock, after one warning.
class LiveOutput {
public:
    static constexpr int blockFrames = 480; // 10 ms, a fifth of the server's buffer
    static constexpr int serverBufferMs = 50;

    explicit LiveOutput(Mixer &mixer); // starts the thread
    ~LiveOutput();                     // stops it

    void setBlockTimer(AudioEngine::BlockTimer timer) { m_timer.set(std::move(timer)); }

private:
    void run();

    Mixer &m_mixer;
    RealtimeHook<AudioEngine::BlockTimer> m_timer;
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

} // namespace liedolo
