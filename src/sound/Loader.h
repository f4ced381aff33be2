#pragma once

#include "AudioEngine.h"

#include <QString>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fluidsynth.h>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace liedolo {

class Mixer;
struct MixerCommand;
struct PreparedSound;
struct Track;

// Everything that touches files or takes time: loading the soundfont, making
// each track's synthesizer, reading and parsing MIDI files, decoding MP3
// files ahead of the mixer. The live engine runs it on a thread of its own;
// the offline engine calls workPending() before each block, so that its
// output does not depend on timing. What it makes ready goes to the mixer
// through the mixer's command queue.
class Loader {
public:
    Loader(QString soundfontPath, AudioEngine::SampleLoading loading, Mixer &mixer);
    ~Loader(); // only once no thread runs the loader or the mixer any more

    void loadSoundfont();
    // Blocks until the soundfont is loaded (or failed).
    bool waitUntilReady();

    // The interface thread's requests: they only queue, and return at once.
    void addTrack(std::shared_ptr<Track> track);
    void removeTrack(std::shared_ptr<Track> track);
    void play(std::shared_ptr<Track> track, uint64_t generation, QString path);
    // The track's practice settings changed: a sung version playing on it is
    // made anew from where it is.
    void practiceChanged(std::shared_ptr<Track> track);

    // The loader thread's body: loads the soundfont, then serves requests
    // and feeds the mixer until quit().
    void run();
    void quit();

    // Does at once everything there is to do, waiting for nothing.
    void workPending();

private:
    struct Request {
        enum Kind { Add, Remove, Play, Practice };
        Kind kind = Add;
        std::shared_ptr<Track> track;
        uint64_t generation = 0;
        QString path;
    };
    enum class SoundfontState { Loading, Ready, Failed };

    void queue(Request request);
    std::optional<std::chrono::milliseconds> nextWakeUp() const;
    bool takeRequests(std::vector<Request> *batch, bool mayWait);
    void handle(const Request &r);
    void attach(const std::shared_ptr<Track> &track);
    void detach(Track &track);
    void preparePlay(const Request &r);
    void prepareMidi(const Request &r, const QByteArray &data);
    void prepareMp3(const Request &r);
    // Hands a prepared sound to the mixer, which starts it on the request's track.
    void start(const Request &r, MixerCommand c, std::unique_ptr<PreparedSound> sound);
    void fail(const Request &r, const QString &reason);

    bool ensureSynth(Track &track);
    bool trackWaitsForSynth(const Track &track) const;
    bool readyNextSynth();

    void send(const MixerCommand &command);
    void flushBacklog();
    bool topUpFeeds();
    bool practiceWaits() const;
    void collectGarbage();
    void freeSynth(Track &track);
    void pinSongPresets(Track &track, PreparedSound &sound);
    void unpinUnused(Track &track);

    const QString m_soundfontPath;
    const AudioEngine::SampleLoading m_sampleLoading;
    Mixer &m_mixer;

    mutable std::mutex m_soundfontMutex;
    std::condition_variable m_soundfontCv;
    SoundfontState m_soundfont = SoundfontState::Loading;
    // The loader's own synthesizer, which never plays, see loadSoundfont().
    fluid_settings_t *m_scoutSettings = nullptr;
    fluid_synth_t *m_scout = nullptr;

    std::mutex m_requestMutex;
    std::condition_variable m_requestCv;
    std::vector<Request> m_requests;
    bool m_quitting = false;

    // Only the thread doing the loader's work touches these.
    std::vector<std::shared_ptr<Track>> m_tracks;         // attached, until the mixer lets go
    std::vector<std::unique_ptr<PreparedSound>> m_sounds; // lent to the mixer
    std::deque<MixerCommand> m_backlog;                   // waiting for room in the mixer's queue
    bool m_tooManyWarned = false;
};

} // namespace liedolo
