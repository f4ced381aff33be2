#pragma once

#include "BlockHooks.h"
#include "EngineConstants.h"
#include "RealtimeHook.h"
#include "WrittenFrames.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace liedolo {

class AudioOutput;
class Mixer;

// The live engine's audio thread: waits until the sound server wants more,
// has the mixer make as much and writes it, so the server paces the thread.
// While nothing sounds it neither mixes nor writes: the stream is corked and
// the thread sleeps until the next command reaches the mixer. Without a sound
// server (or after losing it) it writes to a silent output paced by the
// clock, so that the players go on as before, after one warning; a watcher
// thread tries the server every second and the sound goes back to it as soon
// as it answers.
class LiveOutput {
public:
    static constexpr int blockFrames = 480; // 10 ms, a tenth of the server's buffer: the mixer's step
    static constexpr int serverBufferMs = engine::outputBufferMs;
    // The most the thread mixes and writes at once: half its buffer, more
    // than the server asks for at a time (about a third). One piece per
    // request keeps the wake-ups of the thread and the server few.
    static constexpr int pieceFrames = serverBufferMs * engine::sampleRate / 1000 / 2;
    static constexpr auto serverRetryInterval = std::chrono::seconds(1);
    // A sound cut short fades out over this many frames (5 ms: no click, and
    // gone before a child hears it linger) ...
    static constexpr int cutFadeFrames = engine::sampleRate / 200;
    // ... starting this far ahead of where the server had got when asked, so
    // that it has not taken those frames yet when they arrive.
    static constexpr int cutMarginFrames = engine::sampleRate * 3 / 1000;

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
    bool write(std::unique_ptr<AudioOutput> *output, const float *piece, int frames);
    bool fadeOutCutSound(std::unique_ptr<AudioOutput> *output, float *piece, int frames);
    void lose(std::unique_ptr<AudioOutput> *output, const QString &error);
    void replaceOutput(std::unique_ptr<AudioOutput> *output, std::unique_ptr<AudioOutput> next);
    void interruptOutput();

    Mixer &m_mixer;
    RealtimeHook<BlockTimer> m_timer;
    WrittenFrames m_written{2 * serverBufferMs * engine::sampleRate / 1000}; // audio thread

    // Shared by the audio thread and the watcher.
    std::mutex m_watchMutex;
    std::condition_variable m_watchCv;
    bool m_quit = false;
    bool m_serverWanted = false;
    std::unique_ptr<AudioOutput> m_returnedServer;
    AudioOutput *m_current = nullptr; // the audio thread's output, for interruptOutput()
    std::atomic<bool> m_quitting{false};
    std::atomic<bool> m_serverReturned{false};

    std::thread m_watcher;
    std::thread m_thread;
};

} // namespace liedolo
