#include "LiveOutput.h"

#include "AudioOutput.h"
#include "Mixer.h"
#include "SoundWarning.h"

#include <algorithm>
#include <utility>
#include <memory>
#include <chrono>
#include <vector>
#if defined(__unix__)
#include <pthread.h>
#include <sched.h>
#endif

namespace liedolo {

namespace {

// On a busy machine a thread at normal priority can be kept off the processor
// for longer than the sound server's buffer, and the sound drops
// out. Real-time scheduling is asked for where the system grants it; the
// thread only ever mixes a block and then blocks on the output. Where it is
// refused, the thread runs on at normal priority.
void raiseAudioThreadPriority()
{
#if defined(__unix__)
    sched_param param{};
    param.sched_priority = std::min(sched_get_priority_min(SCHED_FIFO) + 9, sched_get_priority_max(SCHED_FIFO));
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
#endif
}

} // namespace

LiveOutput::LiveOutput(Mixer &mixer) : m_mixer(mixer), m_watcher([this] { watchServer(); }), m_thread([this] { run(); })
{
    m_mixer.setPostHook([this] { interruptOutput(); });
}

LiveOutput::~LiveOutput()
{
    m_mixer.setPostHook(nullptr);
    {
        std::lock_guard lock(m_watchMutex);
        m_quit = true;
    }
    m_quitting.store(true);
    m_watchCv.notify_all();
    m_mixer.wakeUp();
    m_thread.join();
    m_watcher.join();
}

void LiveOutput::run()
{
    raiseAudioThreadPriority();
    std::unique_ptr<AudioOutput> output;
    replaceOutput(&output, openOutput());
    std::vector<float> piece(2 * pieceFrames);
    int tailFrames = 0;  // silence still to send before pausing
    bool fading = false; // a sound cut short is fading out at the server
    while (!m_quitting.load()) {
        takeReturnedServer(&output);
        if (m_mixer.quiet()) {
            // Pausing drops what the server holds: the end of a song that
            // ran out by itself, or the fade of one cut short, is still in
            // there, so it goes out first, followed by silence.
            if (m_mixer.takeRanOut() || std::exchange(fading, false))
                tailFrames = serverBufferMs * engine::sampleRate / 1000;
            if (tailFrames <= 0) {
                idle(*output);
                continue;
            }
        } else {
            tailFrames = 0;
        }
        // Never less than a block, so that a cut sound has room to fade out.
        const int frames = std::max(int(blockFrames), output->framesWanted(pieceFrames));
        tailFrames -= frames;
        const auto start = std::chrono::steady_clock::now();
        m_mixer.render(piece.data(), frames);
        m_timer.callIfFree(std::chrono::steady_clock::now() - start);
        if (m_mixer.takeCutShort() && fadeOutCutSound(&output, piece.data(), frames))
            fading = true;
        else
            write(&output, piece.data(), frames);
        m_mixer.setOutputDelay(output->delayFrames());
    }
    replaceOutput(&output, nullptr);
}

bool LiveOutput::write(std::unique_ptr<AudioOutput> *output, const float *piece, int frames)
{
    QString error;
    if (!(*output)->write(piece, frames, &error)) {
        lose(output, error);
        return false;
    }
    m_written.append(piece, frames);
    return true;
}

// The sound just cut short is still queued at the server, up to its buffer's
// length. Played out, it would hold back the sound chosen in its place; dropped,
// it would stop mid-wave with a click. So what the server has not taken yet
// is written again from the same frames, fading out at once, with the new
// piece on top. False where the server cannot say how far it has got.
bool LiveOutput::fadeOutCutSound(std::unique_ptr<AudioOutput> *output, float *piece, int frames)
{
    const int64_t replaceable = (*output)->replaceableFrames() - cutMarginFrames;
    if (replaceable < cutFadeFrames || replaceable > m_written.count())
        return false;
    m_written.addFadingOut(replaceable, piece, frames, cutFadeFrames);
    QString error;
    m_written.dropLast(replaceable);
    if (!(*output)->overwrite(replaceable, piece, frames, &error)) {
        lose(output, error);
        return true;
    }
    m_written.append(piece, frames);
    return true;
}

void LiveOutput::lose(std::unique_ptr<AudioOutput> *output, const QString &error)
{
    m_written.clear();
    replaceOutput(output,
                  fallBackToSilence(
                      QStringLiteral("sound output lost (%1); playing on without sound until it is back").arg(error)));
}

// Under the lock, so that interruptOutput() never reaches an output that is
// gone.
void LiveOutput::replaceOutput(std::unique_ptr<AudioOutput> *output, std::unique_ptr<AudioOutput> next)
{
    std::lock_guard lock(m_watchMutex);
    *output = std::move(next);
    m_current = output->get();
}

// A command for the mixer was posted: the audio thread, perhaps waiting for
// the server's next request, takes it up now, so that a sound chosen in place
// of another is heard at once, however seldom the server asks.
void LiveOutput::interruptOutput()
{
    std::lock_guard lock(m_watchMutex);
    if (m_current)
        m_current->interrupt();
}

std::unique_ptr<AudioOutput> LiveOutput::openOutput()
{
    QString error;
    if (auto output = AudioOutput::openSoundServer(engine::sampleRate, serverBufferMs, &error))
        return output;
    return fallBackToSilence(QStringLiteral("no sound output (%1); playing on without sound").arg(error));
}

// One warning per loss; the watcher does the trying.
std::unique_ptr<AudioOutput> LiveOutput::fallBackToSilence(const QString &warning)
{
    soundWarning(warning);
    {
        std::lock_guard lock(m_watchMutex);
        m_serverWanted = true;
    }
    m_watchCv.notify_all();
    return AudioOutput::openSilent(engine::sampleRate);
}

// The new stream starts empty: the sound goes on from where the silent output
// had got to, with nothing of the time without a server played late.
void LiveOutput::takeReturnedServer(std::unique_ptr<AudioOutput> *output)
{
    if (!m_serverReturned.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(m_watchMutex);
    *output = std::move(m_returnedServer);
    m_current = output->get();
    m_written.clear();
    m_serverReturned.store(false, std::memory_order_relaxed);
}

// Nothing sounds: the output pauses and the thread sleeps until the mixer is
// given something to do (or the engine ends, or the server returns).
void LiveOutput::idle(AudioOutput &output)
{
    const uint64_t seen = m_mixer.postCount();
    if (!m_mixer.quiet() || m_quitting.load() || m_serverReturned.load())
        return;
    output.pause();
    m_written.clear();
    m_mixer.waitForPost(seen);
    output.resume();
}

// The stream the watcher opens is handed to the audio thread, which runs its
// connection from then on.
void LiveOutput::watchServer()
{
    std::unique_lock lock(m_watchMutex);
    for (;;) {
        m_watchCv.wait(lock, [this] { return m_quit || m_serverWanted; });
        if (m_quit)
            return;
        lock.unlock();
        QString error;
        auto output = AudioOutput::openSoundServer(engine::sampleRate, serverBufferMs, &error, false);
        lock.lock();
        if (output) {
            m_returnedServer = std::move(output);
            m_serverWanted = false;
            m_serverReturned.store(true, std::memory_order_release);
            m_mixer.wakeUp();
        } else {
            m_watchCv.wait_for(lock, serverRetryInterval, [this] { return m_quit; });
        }
    }
}

} // namespace liedolo
