#include "LiveOutput.h"

#include "AudioOutput.h"
#include "Mixer.h"
#include "SoundWarning.h"

#include <algorithm>
#include <chrono>
#include <vector>
#if defined(__unix__)
#include <pthread.h>
#include <sched.h>
#endif

namespace liedolo {

namespace {

// On a busy machine a thread at normal priority can be kept off the processor
// for longer than the sound server's 50 ms of buffer, and the sound drops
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

LiveOutput::LiveOutput(Mixer &mixer) : m_mixer(mixer), m_thread([this] { run(); }) {}

LiveOutput::~LiveOutput()
{
    m_quit = true;
    m_thread.join();
}

void LiveOutput::run()
{
    raiseAudioThreadPriority();
    QString error;
    std::unique_ptr<AudioOutput> output = AudioOutput::openSoundServer(AudioEngine::sampleRate, serverBufferMs, &error);
    if (!output) {
        soundWarning(QStringLiteral("no sound output (%1); playing on without sound").arg(error));
        output = AudioOutput::openSilent(AudioEngine::sampleRate);
    }
    std::vector<float> block(2 * blockFrames);
    while (!m_quit) {
        const auto start = std::chrono::steady_clock::now();
        m_mixer.render(block.data(), blockFrames);
        m_timer.callIfFree(std::chrono::steady_clock::now() - start);
        if (!output->write(block.data(), blockFrames, &error)) {
            soundWarning(QStringLiteral("sound output lost (%1); playing on without sound").arg(error));
            output = AudioOutput::openSilent(AudioEngine::sampleRate);
        }
    }
}

} // namespace liedolo
