#pragma once

#include "BlockHooks.h"
#include "EngineConstants.h"
#include "RealtimeHook.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace liedolo {

class AudioOutput;
class Mixer;

// The live engine's audio thread: has the mixer make a block and writes it to
// the sound server, which paces the thread. While nothing sounds it neither
// mixes nor writes: the stream is corked and the thread sleeps until the next
// command reaches the mixer. Without a sound server (or after losing it) it
// writes to a silent output paced by the clock, so that the players go on as
// before, after one warning; a watcher thread tries the server every second
// and the sound goes back to it as soon as it answers.
class LiveOutput {
public:
    static constexpr int blockFrames = 480; // 10 ms, a tenth of the server's buffer
    static constexpr int serverBufferMs = engine::outputBufferMs;
    static constexpr auto serverRetryInterval = std::chrono::seconds(1);

    explicit LiveOutput(Mixer &mixer); // starts the threads
    ~LiveOutput();                     // stops them

    void setBlockTimer(BlockTimer timer) { m_timer.set(std::move(timer)); }

private:
    void run();
    void watchServer();
    std::unique_ptr<AudioOutput> openOutput();
    std::unique_ptr<AudioOutput> fallBackToSilence(const QString &warning);
    void takeReturnedServer(std::unique_ptr<AudioOutput> *output);
    void idle(AudioOutput &output);

    Mixer &m_mixer;
    RealtimeHook<BlockTimer> m_timer;

    // Shared by the audio thread and the watcher.
    std::mutex m_watchMutex;
    std::condition_variable m_watchCv;
    bool m_quit = false;
    bool m_serverWanted = false;
    std::unique_ptr<AudioOutput> m_returnedServer;
    std::atomic<bool> m_quitting{false};
    std::atomic<bool> m_serverReturned{false};

    std::thread m_watcher;
    std::thread m_thread;
};

} // namespace liedolo
