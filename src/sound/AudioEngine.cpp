#include "AudioEngine.h"

#include "Loader.h"
#include "LiveOutput.h"
#include "Mixer.h"
#include "SoundWarning.h"
#include "Track.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <thread>
#include <vector>

namespace liedolo {

namespace {

int framesOf(std::chrono::milliseconds length)
{
    return int(std::max<std::int64_t>(1, length.count() * AudioEngine::sampleRate / 1000));
}

// What an engine's players share with it. Held by the players too, so that a
// player that outlives its engine is still safe to use (it just stays silent).
struct SoundCore {
    SoundCore(const QString &soundfont, int maxBlockFrames, AudioEngine::SampleLoading loading)
        : mixer(maxBlockFrames), loader(soundfont, loading, mixer)
    {}
    Mixer mixer;
    Loader loader;
};

// The four operations of a player, on the interface thread: each changes the
// track's state word or queues a request for the loader, and returns at once.
class EnginePlayer final : public Player {
public:
    explicit EnginePlayer(std::shared_ptr<SoundCore> core) : m_core(std::move(core)), m_track(std::make_shared<Track>())
    {
        m_core->loader.addTrack(m_track);
    }

    ~EnginePlayer() override
    {
        m_track->begin(Stopped);
        m_track->removed.store(true);
        m_core->loader.removeTrack(m_track);
    }

    void setFileName(const QString &path) override { m_path = path; }

    void play() override
    {
        const uint64_t generation = m_track->begin(Waiting);
        m_core->loader.play(m_track, generation, m_path);
    }

    void stop() override { m_track->lastStop.store(m_track->begin(Stopped)); }

    int playState() const override { return m_track->state(); }

    // The frames heard so far, mapped through the tempo changes to the song's own time.
    std::optional<double> heardSeconds() const override
    {
        if (m_track->state() != Playing)
            return std::nullopt;
        const int64_t mixed = int64_t(m_track->mixedFrames.load(std::memory_order_relaxed));
        const int64_t pass = int64_t(m_track->passFrames.load(std::memory_order_relaxed));
        const int64_t heard = std::max<int64_t>(0, mixed - m_core->mixer.unheardFrames());
        int64_t song = m_track->clock.songFrameAt(heard);
        if (pass > 0)
            song %= pass;
        return double(song) / AudioEngine::sampleRate;
    }

    void setTempoPercent(int percent) override
    {
        m_track->tempoPercent.store(Practice::clampPercent(percent), std::memory_order_relaxed);
        m_core->loader.practiceChanged(m_track);
    }

    void setTransposeSemitones(int semitones) override
    {
        m_track->transposeSemitones.store(Practice::clampSemitones(semitones), std::memory_order_relaxed);
        m_core->loader.practiceChanged(m_track);
    }

private:
    std::shared_ptr<SoundCore> m_core;
    std::shared_ptr<Track> m_track;
    QString m_path;
};

class LiveEngine final : public AudioEngine {
public:
    explicit LiveEngine(const QString &soundfont)
        : m_core(std::make_shared<SoundCore>(soundfont, LiveOutput::blockFrames, sampleLoadingFor(soundfont)))
        , m_loaderThread([core = m_core] { core->loader.run(); })
        , m_output(std::make_unique<LiveOutput>(m_core->mixer))
    {}

    ~LiveEngine() override
    {
        m_output.reset();
        m_core->loader.quit();
        m_loaderThread.join();
    }

    std::unique_ptr<Player> createPlayer() override { return std::make_unique<EnginePlayer>(m_core); }
    void render(float *interleaved, int frames) override { std::fill(interleaved, interleaved + 2 * frames, 0.0f); }
    bool waitUntilReady() override { return m_core->loader.waitUntilReady(); }
    void setBlockObserver(BlockObserver observer) override { m_core->mixer.setObserver(std::move(observer)); }
    void setBlockTimer(BlockTimer timer) override { m_output->setBlockTimer(std::move(timer)); }
    void fadeOut(std::chrono::milliseconds length) override { m_core->mixer.fadeOut(framesOf(length)); }

private:
    std::shared_ptr<SoundCore> m_core;
    std::thread m_loaderThread;
    std::unique_ptr<LiveOutput> m_output;
};

// Renders only when asked, doing the loader's work first, in the caller's
// thread: the same calls give the same samples.
class OfflineEngine final : public AudioEngine {
public:
    OfflineEngine(const QString &soundfont, int blockFrames, SampleLoading loading)
        : m_blockFrames(std::max(1, blockFrames))
        , m_core(std::make_shared<SoundCore>(soundfont, m_blockFrames, loading))
        , m_block(size_t(2 * m_blockFrames))
        , m_used(m_blockFrames)
    {
        m_core->loader.loadSoundfont();
    }

    std::unique_ptr<Player> createPlayer() override { return std::make_unique<EnginePlayer>(m_core); }

    // Blocks keep their size whatever the callers ask for.
    void render(float *interleaved, int frames) override
    {
        while (frames > 0) {
            if (m_used == m_blockFrames) {
                m_core->loader.workPending();
                m_core->mixer.render(m_block.data(), m_blockFrames);
                m_used = 0;
            }
            const int n = std::min(frames, m_blockFrames - m_used);
            std::copy_n(m_block.data() + 2 * m_used, 2 * n, interleaved);
            interleaved += 2 * n;
            frames -= n;
            m_used += n;
        }
    }

    bool waitUntilReady() override { return m_core->loader.waitUntilReady(); }
    void setOutputLimiter(bool on) override { m_core->mixer.setLimiting(on); }
    void fadeOut(std::chrono::milliseconds length) override { m_core->mixer.fadeOut(framesOf(length)); }

private:
    const int m_blockFrames;
    std::shared_ptr<SoundCore> m_core;
    std::vector<float> m_block;
    int m_used;
};

} // namespace

std::unique_ptr<AudioEngine> AudioEngine::createLive(const QString &soundfontPath)
{
    return std::make_unique<LiveEngine>(soundfontPath);
}

std::unique_ptr<AudioEngine> AudioEngine::createOffline(const QString &soundfontPath, int blockFrames,
                                                        std::optional<SampleLoading> loading)
{
    return std::make_unique<OfflineEngine>(soundfontPath, blockFrames,
                                           loading.value_or(sampleLoadingFor(soundfontPath)));
}

AudioEngine::SampleLoading AudioEngine::sampleLoadingFor(const QString &soundfontPath)
{
    return QDir::fromNativeSeparators(soundfontPath).endsWith(QLatin1String(trimmedSoundfontFile))
               ? SampleLoading::WhenNeeded
               : SampleLoading::AllAtOnce;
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

QString AudioEngine::programSoundfont()
{
    const QString name = QString::fromLatin1(trimmedSoundfontFile);
    QStringList folders{QDir::currentPath()};
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo::exists(path))
            return path;
    }
    const QString full = defaultSoundfont();
    if (!full.isEmpty())
        soundWarning(QStringLiteral("%1 not found; loading the whole soundfont %2, which takes far more memory")
                         .arg(QDir::toNativeSeparators(name), QDir::toNativeSeparators(full)));
    return full;
}

} // namespace liedolo
