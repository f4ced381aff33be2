#include "AudioEngine.h"

#include "AudioOutput.h"
#include "MidiFile.h"
#include "Mp3Stream.h"
#include "SoundWarning.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <fluidsynth.h>
#include <mutex>
#include <thread>
#if defined(__unix__)
#include <pthread.h>
#include <sched.h>
#endif
#include <utility>
#include <vector>

namespace liedolo {

namespace {

// A MIDI file is read whole into memory; anything this big is not one.
constexpr qint64 maxMidiBytes = 16 * 1024 * 1024;
// The live engine's block: 10 ms, a fifth of the sound server's buffer.
constexpr int liveBlockFrames = 480;
constexpr int serverBufferMs = 50;
// How long a synthesizer is still rendered after its last voice ended, for
// the reverb to fade.
constexpr int reverbFadeFrames = AudioEngine::sampleRate;
// The synthesizer's internal rendering block.
constexpr int synthBlock = 64;

float levelGain()
{
    static const float gain = float(std::pow(10.0, AudioEngine::levelDb / 20.0));
    return gain;
}

void silenceSynthLog()
{
    // The synthesizer writes its own errors and warnings to stderr; every
    // failure that matters here is reported once, by us, through soundWarning.
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

fluid_settings_t *newSynthSettings()
{
    fluid_settings_t *settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", AudioEngine::sampleRate);
    // Loading samples on demand stalls the audio thread in the middle of a song.
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 0);
    // Pinning 150 MB of samples fails under the usual memory-lock limit anyway,
    // after a costly attempt.
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    // The sequencer must follow the rendered samples, not the wall clock: the
    // offline engine renders faster than real time.
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    return settings;
}

QString displayPath(const QString &path) { return QDir::toNativeSeparators(path); }

enum class Format { Midi, Mp3, Unknown };

Format detectFormat(const QString &path, const QByteArray &head)
{
    if (looksLikeMidi(head))
        return Format::Midi;
    const auto *b = reinterpret_cast<const unsigned char *>(head.constData());
    if (head.startsWith("ID3") || (head.size() >= 2 && b[0] == 0xff && (b[1] & 0xe0) == 0xe0))
        return Format::Mp3;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("mid") || suffix == QLatin1String("midi") || suffix == QLatin1String("rmi")
        || suffix == QLatin1String("kar"))
        return Format::Midi;
    if (suffix == QLatin1String("mp3"))
        return Format::Mp3;
    return Format::Unknown;
}

// On a busy machine a thread at normal priority can be kept off the processor
// for longer than the sound server's 50 ms of buffer, and the sound drops
// out. Real-time scheduling is asked for where the system grants it; the
// thread only ever renders a block and then blocks on the output. Where it is
// refused, the thread runs on at normal priority.
void raiseAudioThreadPriority()
{
#if defined(__unix__)
    sched_param param{};
    param.sched_priority = std::min(sched_get_priority_min(SCHED_FIFO) + 9, sched_get_priority_max(SCHED_FIFO));
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
#endif
}

// One player's sound-making side.
struct Track {
    // The play state and the number of the last command given to the player,
    // in one word: the audio side may only change the state of the command it
    // is carrying out, never undo a newer play or stop.
    std::atomic<uint64_t> word{Stopped};

    uint64_t generation() const { return word.load() >> 8; }
    int state() const { return int(word.load() & 0xff); }

    // A new command from the user-interface thread; returns its number.
    uint64_t begin(int newState)
    {
        uint64_t cur = word.load();
        uint64_t next;
        do {
            next = ((cur >> 8) + 1) << 8 | uint64_t(newState);
        } while (!word.compare_exchange_weak(cur, next));
        return next >> 8;
    }

    bool setStateIf(uint64_t gen, int newState)
    {
        uint64_t cur = word.load();
        while ((cur >> 8) == gen) {
            if (word.compare_exchange_weak(cur, gen << 8 | uint64_t(newState)))
                return true;
        }
        return false;
    }

    // Guarded by Core::renderMutex.
    fluid_settings_t *settings = nullptr;
    fluid_synth_t *synth = nullptr;
    fluid_player_t *sequencer = nullptr;
    int pass = 0;          // of the sequencer, counted from 0
    int lastTick = -1;
    bool lastPassDone = false;
    bool ringing = false;  // the synthesizer still sounds after its song ended
    int quietFrames = 0;
    uint64_t synthFrames = 0; // rendered by the synthesizer so far
    std::unique_ptr<Mp3Stream> mp3;
    uint64_t soundingGen = 0;
    bool removed = false;

    // Touched only where requests are prepared (one thread at a time).
    QString lastWarning;
};

struct Command {
    enum Kind { Stop, StartMidi, StartMp3 };
    Command(Kind kind, std::shared_ptr<Track> track, uint64_t gen) : kind(kind), track(std::move(track)), gen(gen) {}
    Kind kind;
    std::shared_ptr<Track> track;
    uint64_t gen;
    QByteArray midi;
    std::unique_ptr<Mp3Stream> mp3;
};

// Work that involves files: opening a sound file, loading a synthesizer.
struct Request {
    std::shared_ptr<Track> track;
    uint64_t gen = 0; // 0: only make the track's synthesizer ready
    QString path;
};

// What the engines share: the tracks, the queues and the soundfont. Held by
// the players too, so a player that outlives its engine is still safe to use.
class Core {
public:
    explicit Core(QString soundfont) : m_soundfontPath(std::move(soundfont)) { silenceSynthLog(); }

    ~Core()
    {
        std::lock_guard lock(renderMutex);
        for (auto &track : m_tracks)
            releaseSynth(*track);
        if (m_keeper)
            delete_fluid_synth(m_keeper);
        if (m_keeperSettings)
            delete_fluid_settings(m_keeperSettings);
    }

    // ---- soundfont -------------------------------------------------------

    // The soundfont is loaded once into a synthesizer kept only for that: the
    // synthesizer library's sample cache then lends the same sample data to
    // every player's synthesizer loading the same file, which takes a fifth of
    // the time and no second copy of the 150 MB of samples.
    void loadSoundfont()
    {
        bool ok = false;
        QString reason;
        if (m_soundfontPath.isEmpty()) {
            reason = QStringLiteral("no General MIDI soundfont found; MIDI files will not sound");
        } else if (!QFileInfo::exists(m_soundfontPath)) {
            reason = QStringLiteral("soundfont '%1' not found; MIDI files will not sound").arg(displayPath(m_soundfontPath));
        } else {
            m_keeperSettings = newSynthSettings();
            m_keeper = new_fluid_synth(m_keeperSettings);
            ok = m_keeper && fluid_synth_sfload(m_keeper, QFile::encodeName(m_soundfontPath).constData(), 0) != FLUID_FAILED;
            if (!ok)
                reason = QStringLiteral("soundfont '%1' cannot be loaded; MIDI files will not sound").arg(displayPath(m_soundfontPath));
        }
        if (!ok)
            soundWarning(reason);
        {
            std::lock_guard lock(m_soundfontMutex);
            m_soundfont = ok ? SoundfontState::Ready : SoundfontState::Failed;
        }
        m_soundfontCv.notify_all();
    }

    bool waitUntilReady()
    {
        std::unique_lock lock(m_soundfontMutex);
        m_soundfontCv.wait(lock, [this] { return m_soundfont != SoundfontState::Loading; });
        return m_soundfont == SoundfontState::Ready;
    }

    // ---- the user-interface side -----------------------------------------

    std::shared_ptr<Track> addTrack()
    {
        auto track = std::make_shared<Track>();
        {
            std::lock_guard lock(renderMutex);
            m_tracks.push_back(track);
        }
        request({track, 0, {}});
        return track;
    }

    void removeTrack(const std::shared_ptr<Track> &track)
    {
        fluid_synth_t *synth;
        fluid_settings_t *settings;
        {
            std::lock_guard lock(renderMutex);
            track->removed = true;
            silence(*track);
            std::erase(m_tracks, track);
            synth = std::exchange(track->synth, nullptr);
            settings = std::exchange(track->settings, nullptr);
        }
        // No longer rendered by anyone: freeing it (tens of milliseconds for a
        // large soundfont) need not hold up the audio thread.
        if (synth)
            delete_fluid_synth(synth);
        if (settings)
            delete_fluid_settings(settings);
    }

    void request(Request r)
    {
        {
            std::lock_guard lock(m_queueMutex);
            m_requests.push_back(std::move(r));
        }
        m_requestCv.notify_one();
    }

    void post(Command c)
    {
        std::lock_guard lock(m_queueMutex);
        m_commands.push_back(std::move(c));
    }

    // ---- preparing (loader thread, or the offline render call) -----------

    // Waits for the next request; false once the engine is shutting down.
    bool nextRequest(Request *r)
    {
        std::unique_lock lock(m_queueMutex);
        m_requestCv.wait(lock, [this] { return m_quitting || !m_requests.empty(); });
        if (m_quitting)
            return false;
        // A file to play goes before readying the synthesizer of a player that
        // has nothing to play yet: at start-up the background music then
        // waits for one synthesizer, not for both.
        auto next = std::find_if(m_requests.begin(), m_requests.end(), [](const Request &q) { return q.gen != 0; });
        if (next == m_requests.end())
            next = m_requests.begin();
        *r = std::move(*next);
        m_requests.erase(next);
        return true;
    }

    void prepareAll()
    {
        for (;;) {
            Request r;
            {
                std::lock_guard lock(m_queueMutex);
                if (m_requests.empty())
                    return;
                r = std::move(m_requests.front());
                m_requests.pop_front();
            }
            prepare(r);
        }
    }

    void quit()
    {
        {
            std::lock_guard lock(m_queueMutex);
            m_quitting = true;
        }
        m_requestCv.notify_all();
    }

    void prepare(const Request &r)
    {
        Track &track = *r.track;
        if (r.gen == 0) {
            ensureSynth(track);
            return;
        }
        if (track.generation() != r.gen)
            return; // stopped or played again meanwhile

        if (r.path.isEmpty())
            return fail(r, QStringLiteral("no sound file set"));
        QFile file(r.path);
        if (!file.exists())
            return fail(r, QStringLiteral("file not found"));
        if (!file.open(QIODevice::ReadOnly))
            return fail(r, file.errorString());
        const QByteArray head = file.peek(12);

        switch (detectFormat(r.path, head)) {
        case Format::Midi: {
            if (file.size() > maxMidiBytes)
                return fail(r, QStringLiteral("too large for a MIDI file"));
            const QByteArray data = file.readAll();
            QByteArray smf;
            if (QString reason = checkMidiFile(data, &smf); !reason.isEmpty())
                return fail(r, reason);
            if (!ensureSynth(track))
                return fail(r, QStringLiteral("no soundfont loaded"));
            Command c{Command::StartMidi, r.track, r.gen};
            c.midi = smf;
            post(std::move(c));
            break;
        }
        case Format::Mp3: {
            file.close();
            QString reason;
            auto stream = Mp3Stream::open(r.path, AudioEngine::playCount, AudioEngine::sampleRate, &reason);
            if (!stream)
                return fail(r, reason);
            Command c{Command::StartMp3, r.track, r.gen};
            c.mp3 = std::move(stream);
            post(std::move(c));
            break;
        }
        case Format::Unknown:
            return fail(r, QStringLiteral("neither a MIDI nor an MP3 file"));
        }
        track.lastWarning.clear();
    }

    // ---- rendering (audio thread, or the offline render call) ------------

    std::mutex renderMutex;

    // Applies the queued commands and mixes one block of every track.
    void renderBlock(float *out, int frames)
    {
        std::lock_guard lock(renderMutex);
        applyCommands();
        mix(out, frames);
        if (m_observer)
            m_observer(out, frames);
    }

    void setObserver(AudioEngine::BlockObserver observer)
    {
        std::lock_guard lock(renderMutex);
        m_observer = std::move(observer);
    }

private:
    enum class SoundfontState { Loading, Ready, Failed };

    void fail(const Request &r, const QString &reason)
    {
        if (!r.track->setStateIf(r.gen, Stopped))
            return;
        // Played again and again (the background music is switched on by
        // every page), a missing file would otherwise fill the log.
        const QString message = QStringLiteral("cannot play '%1': %2").arg(displayPath(r.path), reason);
        if (message == r.track->lastWarning)
            return;
        r.track->lastWarning = message;
        soundWarning(message);
    }

    // Gives the track a synthesizer with the soundfont, once. The expensive
    // part happens outside the render lock: the new synthesizer is not yet
    // rendered by anyone.
    bool ensureSynth(Track &track)
    {
        {
            std::lock_guard lock(renderMutex);
            if (track.removed)
                return false;
            if (track.synth)
                return true;
        }
        if (!waitUntilReady())
            return false;
        fluid_settings_t *settings = newSynthSettings();
        fluid_synth_t *synth = new_fluid_synth(settings);
        if (!synth || fluid_synth_sfload(synth, QFile::encodeName(m_soundfontPath).constData(), 1) == FLUID_FAILED) {
            if (synth)
                delete_fluid_synth(synth);
            delete_fluid_settings(settings);
            return false;
        }
        std::lock_guard lock(renderMutex);
        if (track.removed) {
            delete_fluid_synth(synth);
            delete_fluid_settings(settings);
            return false;
        }
        track.settings = settings;
        track.synth = synth;
        return true;
    }

    // Ends whatever the track plays, at once. Render lock held.
    void silence(Track &track)
    {
        if (track.sequencer) {
            // Stopping the sequencer only pauses it, and deleting it leaves
            // sounding notes behind: cut every voice first.
            fluid_player_stop(track.sequencer);
            fluid_synth_all_sounds_off(track.synth, -1);
            delete_fluid_player(track.sequencer);
            track.sequencer = nullptr;
        }
        if (track.synth && track.ringing) {
            fluid_synth_all_sounds_off(track.synth, -1);
            track.ringing = false;
        }
        if (track.synth)
            resetSynth(track);
        track.mp3.reset();
    }

    // The reset also empties the reverb, so that the next song does not start
    // with an echo of this one. The synthesizer renders in blocks of its own
    // and hands them out piecewise; what is left of the current block was
    // rendered before the reset and is thrown away, so that the next song
    // starts cleanly and on the synthesizer's block grid, as on a new one.
    void resetSynth(Track &track)
    {
        fluid_synth_system_reset(track.synth);
        const int leftover = int((synthBlock - track.synthFrames % synthBlock) % synthBlock);
        if (leftover > 0) {
            float discard[2 * synthBlock];
            fluid_synth_write_float(track.synth, leftover, discard, 0, 2, discard, 1, 2);
            track.synthFrames += uint64_t(leftover);
        }
    }

    // Counts the sequencer's passes: its position jumps back to the start
    // when it begins the next one. Runs inside fluid_synth_write_float.
    static int onTick(void *data, int tick)
    {
        Track &track = *static_cast<Track *>(data);
        if (tick < track.lastTick)
            ++track.pass;
        track.lastTick = tick;
        if (track.pass >= AudioEngine::playCount - 1 && tick >= fluid_player_get_total_ticks(track.sequencer))
            track.lastPassDone = true;
        return FLUID_OK;
    }

    // The song's last pass has ended. The sequencer would go on for seconds
    // waiting for every sound to die away and then for a grace period, while
    // a player must count as stopped once its file has ended; so the notes
    // are released here and the synthesizer rings out on its own.
    void endSequence(Track &track)
    {
        fluid_player_stop(track.sequencer);
        for (int channel = 0; channel < fluid_synth_count_midi_channels(track.synth); ++channel) {
            fluid_synth_cc(track.synth, channel, 64, 0); // sustain pedal
            fluid_synth_cc(track.synth, channel, 66, 0); // sostenuto pedal
        }
        fluid_synth_all_notes_off(track.synth, -1);
        delete_fluid_player(track.sequencer);
        track.sequencer = nullptr;
        track.ringing = true;
        track.quietFrames = 0;
    }

    void releaseSynth(Track &track)
    {
        silence(track);
        if (track.synth)
            delete_fluid_synth(track.synth);
        if (track.settings)
            delete_fluid_settings(track.settings);
        track.synth = nullptr;
        track.settings = nullptr;
    }

    void applyCommands()
    {
        std::vector<Command> commands;
        {
            std::lock_guard lock(m_queueMutex);
            commands.swap(m_commands);
        }
        for (Command &c : commands) {
            Track &track = *c.track;
            if (track.removed)
                continue;
            if (c.kind == Command::Stop) {
                if (track.soundingGen < c.gen)
                    silence(track);
                continue;
            }
            if (track.generation() != c.gen)
                continue; // a later stop or play has taken over
            silence(track);
            if (c.kind == Command::StartMidi) {
                fluid_player_t *sequencer = track.synth ? new_fluid_player(track.synth) : nullptr;
                if (!sequencer || fluid_player_add_mem(sequencer, c.midi.constData(), size_t(c.midi.size())) != FLUID_OK) {
                    if (sequencer)
                        delete_fluid_player(sequencer);
                    track.setStateIf(c.gen, Stopped);
                    continue;
                }
                fluid_player_set_loop(sequencer, AudioEngine::playCount);
                fluid_player_set_tick_callback(sequencer, &Core::onTick, &track);
                track.pass = 0;
                track.lastTick = -1;
                track.lastPassDone = false;
                fluid_player_play(sequencer);
                track.sequencer = sequencer;
            } else {
                track.mp3 = std::move(c.mp3);
            }
            track.soundingGen = c.gen;
            track.setStateIf(c.gen, Playing);
        }
    }

    void mix(float *out, int frames)
    {
        std::fill(out, out + 2 * frames, 0.0f);
        m_scratch.resize(size_t(2 * frames));
        float *buf = m_scratch.data();
        const float gain = levelGain();
        for (auto &trackPtr : m_tracks) {
            Track &track = *trackPtr;
            int made = 0;
            bool ended = false;
            if (track.sequencer || track.ringing) {
                fluid_synth_write_float(track.synth, frames, buf, 0, 2, buf, 1, 2);
                track.synthFrames += uint64_t(frames);
                made = frames;
                if (track.sequencer) {
                    if (track.lastPassDone || fluid_player_get_status(track.sequencer) == FLUID_PLAYER_DONE) {
                        endSequence(track);
                        ended = true;
                    }
                } else if (fluid_synth_get_active_voice_count(track.synth) > 0) {
                    track.quietFrames = 0;
                } else if ((track.quietFrames += frames) >= reverbFadeFrames) {
                    track.ringing = false;
                    resetSynth(track);
                }
            } else if (track.mp3) {
                made = track.mp3->read(buf, frames);
                if (track.mp3->finished()) {
                    track.mp3.reset();
                    ended = true;
                }
            }
            for (int i = 0; i < 2 * made; ++i)
                out[i] += gain * buf[i];
            if (ended)
                track.setStateIf(track.soundingGen, Stopped);
        }
    }

    const QString m_soundfontPath;

    std::mutex m_soundfontMutex;
    std::condition_variable m_soundfontCv;
    SoundfontState m_soundfont = SoundfontState::Loading;
    fluid_settings_t *m_keeperSettings = nullptr;
    fluid_synth_t *m_keeper = nullptr;

    std::mutex m_queueMutex;
    std::condition_variable m_requestCv;
    std::deque<Request> m_requests;
    std::vector<Command> m_commands;
    bool m_quitting = false;

    // Guarded by renderMutex.
    std::vector<std::shared_ptr<Track>> m_tracks;
    std::vector<float> m_scratch;
    AudioEngine::BlockObserver m_observer;
};

class EnginePlayer final : public Player {
public:
    explicit EnginePlayer(std::shared_ptr<Core> core) : m_core(std::move(core)), m_track(m_core->addTrack()) {}

    ~EnginePlayer() override
    {
        m_track->begin(Stopped);
        m_core->removeTrack(m_track);
    }

    void setFileName(const QString &path) override { m_path = path; }

    void play() override
    {
        const uint64_t gen = m_track->begin(Waiting);
        m_core->request({m_track, gen, m_path});
    }

    void stop() override
    {
        const uint64_t gen = m_track->begin(Stopped);
        m_core->post(Command(Command::Stop, m_track, gen));
    }

    int playState() const override { return m_track->state(); }

private:
    std::shared_ptr<Core> m_core;
    std::shared_ptr<Track> m_track;
    QString m_path;
};

class LiveEngine final : public AudioEngine {
public:
    explicit LiveEngine(const QString &soundfont) : m_core(std::make_shared<Core>(soundfont))
    {
        m_loader = std::thread([core = m_core] {
            core->loadSoundfont();
            Request r;
            while (core->nextRequest(&r))
                core->prepare(r);
        });
        m_audio = std::thread([this] { audioLoop(); });
    }

    ~LiveEngine() override
    {
        m_quit = true;
        m_core->quit();
        m_audio.join();
        m_loader.join();
    }

    std::unique_ptr<Player> createPlayer() override { return std::make_unique<EnginePlayer>(m_core); }
    void render(float *interleaved, int frames) override { std::fill(interleaved, interleaved + 2 * frames, 0.0f); }
    bool waitUntilReady() override { return m_core->waitUntilReady(); }
    void setBlockObserver(BlockObserver observer) override { m_core->setObserver(std::move(observer)); }
    void setBlockTimer(BlockTimer timer) override
    {
        std::lock_guard lock(m_timerMutex);
        m_timer = std::move(timer);
    }

private:
    void audioLoop()
    {
        raiseAudioThreadPriority();
        QString error;
        std::unique_ptr<AudioOutput> output = AudioOutput::openSoundServer(sampleRate, serverBufferMs, &error);
        if (!output) {
            soundWarning(QStringLiteral("no sound output (%1); playing on without sound").arg(error));
            output = AudioOutput::openSilent(sampleRate);
        }
        std::vector<float> block(2 * liveBlockFrames);
        while (!m_quit) {
            const auto t0 = std::chrono::steady_clock::now();
            m_core->renderBlock(block.data(), liveBlockFrames);
            {
                std::lock_guard lock(m_timerMutex);
                if (m_timer)
                    m_timer(std::chrono::steady_clock::now() - t0);
            }
            if (!output->write(block.data(), liveBlockFrames, &error)) {
                soundWarning(QStringLiteral("sound output lost (%1); playing on without sound").arg(error));
                output = AudioOutput::openSilent(sampleRate);
            }
        }
    }

    std::shared_ptr<Core> m_core;
    std::atomic<bool> m_quit{false};
    std::mutex m_timerMutex;
    BlockTimer m_timer;
    std::thread m_loader;
    std::thread m_audio;
};

class OfflineEngine final : public AudioEngine {
public:
    OfflineEngine(const QString &soundfont, int blockFrames)
        : m_core(std::make_shared<Core>(soundfont)), m_blockFrames(std::max(1, blockFrames)),
          m_block(size_t(2 * m_blockFrames)), m_used(m_blockFrames)
    {
        m_core->loadSoundfont();
    }

    std::unique_ptr<Player> createPlayer() override { return std::make_unique<EnginePlayer>(m_core); }

    // Blocks keep their size whatever the callers ask for, so the same calls
    // give the same samples.
    void render(float *interleaved, int frames) override
    {
        while (frames > 0) {
            if (m_used == m_blockFrames) {
                m_core->prepareAll();
                m_core->renderBlock(m_block.data(), m_blockFrames);
                m_used = 0;
            }
            const int n = std::min(frames, m_blockFrames - m_used);
            std::copy_n(m_block.data() + 2 * m_used, 2 * n, interleaved);
            interleaved += 2 * n;
            frames -= n;
            m_used += n;
        }
    }

    bool waitUntilReady() override { return m_core->waitUntilReady(); }

private:
    std::shared_ptr<Core> m_core;
    const int m_blockFrames;
    std::vector<float> m_block;
    int m_used;
};

} // namespace

std::unique_ptr<AudioEngine> AudioEngine::createLive(const QString &soundfontPath)
{
    return std::make_unique<LiveEngine>(soundfontPath);
}

std::unique_ptr<AudioEngine> AudioEngine::createOffline(const QString &soundfontPath, int blockFrames)
{
    return std::make_unique<OfflineEngine>(soundfontPath, blockFrames);
}

QString AudioEngine::defaultSoundfont()
{
    static const char *const systemFonts[] = {
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
    };
    for (const char *path : systemFonts) {
        if (QFileInfo::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    }
    // Where no system soundfont exists (Windows), one may lie beside the program.
    if (QCoreApplication::instance()) {
        const QDir dir(QCoreApplication::applicationDirPath());
        const QStringList fonts = dir.entryList({QStringLiteral("*.sf2")}, QDir::Files, QDir::Name);
        if (!fonts.isEmpty())
            return dir.filePath(fonts.first());
    }
    return {};
}

} // namespace liedolo
