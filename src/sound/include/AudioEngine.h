#pragma once

#include "BlockHooks.h"
#include "EngineConstants.h"
#include "Player.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace liedolo {

// Mixes every player it created into one output. A live engine runs its own
// audio thread writing to the sound server (or, without one, to a silent
// output paced by the clock); an offline engine renders only when asked, with
// a fixed block size, so its output is deterministic.
class AudioEngine {
public:
    // The engine's figures, also under the names its users know them by.
    static constexpr int sampleRate = engine::sampleRate;
    static constexpr int channels = engine::channels;
    static constexpr int playCount = engine::playCount;
    static constexpr double levelDb = engine::levelDb;
    static constexpr int outputBufferMs = engine::outputBufferMs;

    // Starts loading the soundfont on a thread of its own and returns at once.
    static std::unique_ptr<AudioEngine> createLive(const QString &soundfontPath);

    // When the soundfont's samples are read: each instrument's as soon as a
    // song to be played needs it, freed when no song needs it any more; or
    // all of them when the soundfont is loaded. Loaded one by one, a sample
    // takes the guard frames after it along, which changes how some samples
    // of a system soundfont end: only the soundfont written at build time,
    // whose samples' ends allow for that, is loaded when needed.
    enum class SampleLoading { WhenNeeded, AllAtOnce };
    static SampleLoading sampleLoadingFor(const QString &soundfontPath);

    // Without 'loading', as sampleLoadingFor() says.
    static std::unique_ptr<AudioEngine> createOffline(const QString &soundfontPath, int blockFrames = 480,
                                                      std::optional<SampleLoading> loading = std::nullopt);

    virtual ~AudioEngine() = default;

    // A player that plays MIDI (.mid) and MP3 (.mp3) files.
    virtual std::unique_ptr<Player> createPlayer() = 0;

    // Offline engines only: renders 'frames' interleaved stereo frames.
    virtual void render(float *interleaved, int frames) = 0;

    // Blocks until the soundfont is loaded (or failed); for benchmarks and tests.
    virtual bool waitUntilReady() = 0;

    // For measurements: every mixed block (BlockHooks.h).
    using BlockObserver = liedolo::BlockObserver;
    virtual void setBlockObserver(BlockObserver observer) { (void)observer; }

    // For measurements: the time each block took to make (BlockHooks.h).
    using BlockTimer = liedolo::BlockTimer;
    virtual void setBlockTimer(BlockTimer timer) { (void)timer; }

    // Offline engines only, before the first render: without the output
    // limiter, the sound as mixed; for the build's leveller, which works out
    // what the limiter makes of a sound at each gain it tries.
    virtual void setOutputLimiter(bool on) { (void)on; }

    // Fades the whole output to silence over 'length', where it stays: the
    // run is ending, and a cut would click. Returns at once.
    virtual void fadeOut(std::chrono::milliseconds length) { (void)length; }

    // Path of the first General MIDI soundfont found on this system.
    static QString defaultSoundfont();

    // The soundfont the program plays with: the one written at build time
    // with only the instruments its songs use (trimmedSoundfontFile, looked
    // for in the current folder, where the sounds are, then beside the
    // program), else, after a warning, the full one of defaultSoundfont().
    static QString programSoundfont();
    static constexpr const char *trimmedSoundfontFile = "Instrumenten/liedolo.sf2";
};

} // namespace liedolo
