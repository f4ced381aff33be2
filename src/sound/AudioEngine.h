#pragma once

#include "Player.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace liedolo {

// Mixes every player it created into one output. A live engine runs its own
// audio thread writing to the sound server (or, without one, to a silent
// output paced by the clock); an offline engine renders only when asked, with
// a fixed block size, so its output is deterministic.
class AudioEngine {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int channels = 2;
    static constexpr int playCount = 10;    // passes per play
    static constexpr double levelDb = -2.0; // every player's volume
    // How far a live engine's sound runs ahead of what is heard: the sound
    // server's buffer. The server asks for more in steps of a quarter of it
    // and keeps a quarter in the sink; now and then its requests reach us
    // 20-35 ms late, even on an idle machine. With 50 ms that late request
    // was a dropout every half minute or so; 100 ms rides it out. A sound
    // started from rest is not held back by it: a stopped stream starts empty.
    static constexpr int outputBufferMs = 100;

    // Starts loading the soundfont on a thread of its own and returns at once.
    static std::unique_ptr<AudioEngine> createLive(const QString &soundfontPath);
    static std::unique_ptr<AudioEngine> createOffline(const QString &soundfontPath, int blockFrames = 480);

    virtual ~AudioEngine() = default;

    // A player that plays MIDI (.mid) and MP3 (.mp3) files.
    virtual std::unique_ptr<Player> createPlayer() = 0;

    // Offline engines only: renders 'frames' interleaved stereo frames.
    virtual void render(float *interleaved, int frames) = 0;

    // Blocks until the soundfont is loaded (or failed); for benchmarks and tests.
    virtual bool waitUntilReady() = 0;

    // Called on the audio thread with every block a live engine has mixed,
    // before it goes to the output; for measurements. Must return quickly.
    using BlockObserver = std::function<void(const float *interleaved, int frames)>;
    virtual void setBlockObserver(BlockObserver observer) { (void)observer; }

    // Called on a live engine's audio thread after every block with the wall
    // time it took to make that block (commands, loading, mixing; not the wait
    // for the output); for measurements. Must return quickly.
    using BlockTimer = std::function<void(std::chrono::nanoseconds spent)>;
    virtual void setBlockTimer(BlockTimer timer) { (void)timer; }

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
