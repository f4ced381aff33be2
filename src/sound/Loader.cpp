#include "Loader.h"

#include "EngineConstants.h"
#include "MidiFile.h"
#include "Mixer.h"
#include "Mp3Feed.h"
#include "PreparedSound.h"
#include "Presets.h"
#include "SoundWarning.h"
#include "Synth.h"
#include "Track.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

namespace liedolo {

namespace {

// A MIDI file is read whole into memory; anything this big is not one.
constexpr qint64 maxMidiBytes = 16 * 1024 * 1024;
// The MP3 ring: about a second of sound, of which a fifth is decoded before
// the mixer starts playing it.
constexpr size_t mp3RingFrames = engine::sampleRate;
constexpr size_t mp3StartFrames = engine::sampleRate / 5;
// While an MP3 plays the loader tops up its ring once it has run down to
// half: two large pieces of decoding a second instead of many small ones,
// with half a second to spare.
constexpr size_t mp3RefillFrames = mp3RingFrames / 2;
// The shortest sleep while MP3 rings need topping up or commands wait for room.
constexpr auto feedInterval = std::chrono::milliseconds(20);
// How soon a sound that the mixer has finished with is freed.
constexpr auto collectInterval = std::chrono::milliseconds(250);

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
    if (suffix == QLatin1String("mid") || suffix == QLatin1String("midi") || suffix == QLatin1String("rmi") ||
        suffix == QLatin1String("kar"))
        return Format::Midi;
    if (suffix == QLatin1String("mp3"))
        return Format::Mp3;
    return Format::Unknown;
}

} // namespace

Loader::Loader(QString soundfontPath, AudioEngine::SampleLoading loading, Mixer &mixer)
    : m_soundfontPath(std::move(soundfontPath)), m_sampleLoading(loading), m_mixer(mixer)
{
    silenceSynthLog();
}

Loader::~Loader()
{
    for (auto &track : m_tracks)
        freeSynth(*track);
    if (m_scout)
        delete_fluid_synth(m_scout);
    if (m_scoutSettings)
        delete_fluid_settings(m_scoutSettings);
}

// ---- soundfont -----------------------------------------------------------

// The soundfont is loaded first into a synthesizer of the loader's own, the
// scout, which never plays. The synthesizer library's sample cache lends the
// samples it has loaded to every track's synthesizer loading the same file,
// without a second copy. With samples loaded when needed the scout also finds
// the presets each song selects (see pinSongPresets()); with all loaded at
// once it keeps them loaded for the tracks.
void Loader::loadSoundfont()
{
    bool ok = false;
    QString reason;
    if (m_soundfontPath.isEmpty()) {
        reason = QStringLiteral("no General MIDI soundfont found; MIDI files will not sound");
    } else if (!QFileInfo::exists(m_soundfontPath)) {
        reason =
            QStringLiteral("soundfont '%1' not found; MIDI files will not sound").arg(displayPath(m_soundfontPath));
    } else {
        ok = newSynthWithSoundfont(QFile::encodeName(m_soundfontPath).constData(), m_sampleLoading,
                                   SynthRole::NeverPlays, &m_scoutSettings, &m_scout);
        if (!ok)
            reason = QStringLiteral("soundfont '%1' cannot be loaded; MIDI files will not sound")
                         .arg(displayPath(m_soundfontPath));
    }
    if (!ok)
        soundWarning(reason);
    {
        std::lock_guard lock(m_soundfontMutex);
        m_soundfont = ok ? SoundfontState::Ready : SoundfontState::Failed;
    }
    m_soundfontCv.notify_all();
}

bool Loader::waitUntilReady()
{
    std::unique_lock lock(m_soundfontMutex);
    m_soundfontCv.wait(lock, [this] { return m_soundfont != SoundfontState::Loading; });
    return m_soundfont == SoundfontState::Ready;
}

// ---- requests --------------------------------------------------------------

void Loader::addTrack(std::shared_ptr<Track> track) { queue({Request::Add, std::move(track), 0, {}}); }

void Loader::removeTrack(std::shared_ptr<Track> track) { queue({Request::Remove, std::move(track), 0, {}}); }

void Loader::play(std::shared_ptr<Track> track, uint64_t generation, QString path)
{
    queue({Request::Play, std::move(track), generation, std::move(path)});
}

void Loader::practiceChanged(std::shared_ptr<Track> track) { queue({Request::Practice, std::move(track), 0, {}}); }

void Loader::queue(Request request)
{
    {
        std::lock_guard lock(m_requestMutex);
        m_requests.push_back(std::move(request));
    }
    m_requestCv.notify_one();
}

void Loader::quit()
{
    {
        std::lock_guard lock(m_requestMutex);
        m_quitting = true;
    }
    m_requestCv.notify_all();
}

// How long the loader may sleep when no request comes: until the first MP3
// ring runs down to its refill mark, a little while as long as commands wait
// for room, longer as long as the mixer holds sounds that it will give back,
// else until the next request.
std::optional<std::chrono::milliseconds> Loader::nextWakeUp() const
{
    if (!m_backlog.empty() || practiceWaits())
        return feedInterval;
    std::optional<std::chrono::milliseconds> wakeUp;
    if (!m_sounds.empty())
        wakeUp = collectInterval;
    for (const auto &s : m_sounds) {
        if (!s->mp3 || s->mp3->allDecoded() || s->released.load(std::memory_order_acquire))
            continue;
        const size_t buffered = s->mp3->buffered();
        const auto untilRefill = std::chrono::milliseconds(
            buffered > mp3RefillFrames ? (buffered - mp3RefillFrames) * 1000 / engine::sampleRate : 0);
        wakeUp = std::min(*wakeUp, std::max(untilRefill, feedInterval));
    }
    return wakeUp;
}

// Takes every queued request. With 'mayWait' waits for one first, as long as
// nothing else needs doing; false once the loader is to quit.
bool Loader::takeRequests(std::vector<Request> *batch, bool mayWait)
{
    const bool synthWaits =
        std::any_of(m_tracks.begin(), m_tracks.end(), [this](const auto &t) { return trackWaitsForSynth(*t); });
    const auto wakeUp = nextWakeUp();
    std::unique_lock lock(m_requestMutex);
    auto ready = [this] { return m_quitting || !m_requests.empty(); };
    if (mayWait && !synthWaits) {
        if (wakeUp)
            m_requestCv.wait_for(lock, *wakeUp, ready);
        else
            m_requestCv.wait(lock, ready);
    }
    if (m_quitting)
        return false;
    batch->swap(m_requests);
    return true;
}

void Loader::run()
{
    loadSoundfont();
    std::vector<Request> batch;
    while (takeRequests(&batch, true)) {
        for (const Request &r : batch)
            handle(r);
        batch.clear();
        flushBacklog();
        topUpFeeds();
        collectGarbage();
        // A file to play goes before readying the synthesizer of a player
        // that has nothing to play yet: at start-up the background music
        // then waits for one synthesizer, not for both.
        bool idle;
        {
            std::lock_guard lock(m_requestMutex);
            idle = m_requests.empty();
        }
        if (idle)
            readyNextSynth();
    }
}

void Loader::workPending()
{
    std::vector<Request> batch;
    takeRequests(&batch, false);
    for (const Request &r : batch)
        handle(r);
    while (readyNextSynth()) {
    }
    flushBacklog();
    topUpFeeds();
    collectGarbage();
}

void Loader::handle(const Request &r)
{
    switch (r.kind) {
    case Request::Add: attach(r.track); break;
    case Request::Remove: detach(*r.track); break;
    case Request::Play: preparePlay(r); break;
    case Request::Practice: break; // taken up as the feeds are topped up
    }
}

void Loader::attach(const std::shared_ptr<Track> &track)
{
    if (m_tracks.size() >= size_t(Mixer::maxTracks)) {
        if (!std::exchange(m_tooManyWarned, true))
            soundWarning(
                QStringLiteral("more than %1 players at once; the new ones stay silent").arg(Mixer::maxTracks));
        return;
    }
    MixerCommand c;
    c.kind = MixerCommand::Attach;
    c.track = track.get();
    send(c);
    track->attached = true;
    m_tracks.push_back(track);
}

// The mixer silences the track at once by itself; this lets it go for good,
// after every command already sent for it.
void Loader::detach(Track &track)
{
    if (!track.attached)
        return;
    MixerCommand c;
    c.kind = MixerCommand::Detach;
    c.track = &track;
    send(c);
}

// ---- preparing a play ------------------------------------------------------

void Loader::preparePlay(const Request &r)
{
    if (r.track->generation() != r.generation)
        return; // stopped or played again meanwhile
    if (!r.track->attached)
        return fail(r, QStringLiteral("too many players"));
    if (r.path.isEmpty())
        return fail(r, QStringLiteral("no sound file set"));
    QFile file(r.path);
    if (!file.exists())
        return fail(r, QStringLiteral("file not found"));
    if (!file.open(QIODevice::ReadOnly))
        return fail(r, file.errorString());
    const QByteArray head = file.peek(12);

    switch (detectFormat(r.path, head)) {
    case Format::Midi:
        if (file.size() > maxMidiBytes)
            return fail(r, QStringLiteral("too large for a MIDI file"));
        prepareMidi(r, file.readAll());
        break;
    case Format::Mp3:
        file.close();
        prepareMp3(r);
        break;
    case Format::Unknown: fail(r, QStringLiteral("neither a MIDI nor an MP3 file")); break;
    }
}

void Loader::prepareMidi(const Request &r, const QByteArray &data)
{
    MidiSong song;
    if (QString reason = readMidiSong(data, engine::sampleRate, &song); !reason.isEmpty())
        return fail(r, reason);
    if (!ensureSynth(*r.track))
        return fail(r, QStringLiteral("no soundfont loaded"));
    auto sound = std::make_unique<PreparedSound>(std::move(song));
    pinSongPresets(*r.track, *sound);
    MixerCommand c;
    c.kind = MixerCommand::StartMidi;
    c.synth = r.track->synth;
    start(r, c, std::move(sound));
}

void Loader::prepareMp3(const Request &r)
{
    QString reason;
    auto stream = Mp3Stream::open(r.path, engine::playCount, engine::sampleRate, &reason);
    if (!stream)
        return fail(r, reason);
    auto feed = std::make_unique<Mp3Feed>(std::move(stream), mp3RingFrames, r.track->practice());
    feed->fill(mp3StartFrames);
    MixerCommand c;
    c.kind = MixerCommand::StartMp3;
    r.track->lastSong.clear(); // the presets of a song played before need not stay
    unpinUnused(*r.track);
    start(r, c, std::make_unique<PreparedSound>(std::move(feed)));
}

void Loader::start(const Request &r, MixerCommand c, std::unique_ptr<PreparedSound> sound)
{
    c.track = r.track.get();
    c.generation = r.generation;
    c.sound = sound.get();
    sound->track = r.track.get();
    m_sounds.push_back(std::move(sound)); // kept until the mixer lets go of it
    send(c);
    r.track->lastWarning.clear();
}

void Loader::fail(const Request &r, const QString &reason)
{
    if (!r.track->setStateIf(r.generation, Stopped))
        return;
    // Played again and again (the background music is switched on by every
    // page), a missing file would otherwise fill the log.
    const QString message = QStringLiteral("cannot play '%1': %2").arg(displayPath(r.path), reason);
    if (message == r.track->lastWarning)
        return;
    r.track->lastWarning = message;
    soundWarning(message);
}

// ---- synthesizers ----------------------------------------------------------

// Gives the track a synthesizer with the soundfont, once. Until its first
// song reaches the mixer, the synthesizer is the loader's alone; after that
// the mixer's, until it has let go of the track.
bool Loader::ensureSynth(Track &track)
{
    if (track.synth)
        return true;
    if (!waitUntilReady())
        return false;
    track.synthTried = true;
    return newSynthWithSoundfont(QFile::encodeName(m_soundfontPath).constData(), m_sampleLoading, SynthRole::Plays,
                                 &track.settings, &track.synth);
}

bool Loader::trackWaitsForSynth(const Track &track) const
{
    if (track.synth || track.synthTried || track.removed.load())
        return false;
    std::lock_guard lock(m_soundfontMutex);
    return m_soundfont == SoundfontState::Ready;
}

// Makes the synthesizer of one track that has none yet; false when none waits.
bool Loader::readyNextSynth()
{
    for (auto &track : m_tracks) {
        if (trackWaitsForSynth(*track)) {
            ensureSynth(*track);
            return true;
        }
    }
    return false;
}

void Loader::freeSynth(Track &track)
{
    if (track.synth)
        delete_fluid_synth(track.synth);
    if (track.settings)
        delete_fluid_settings(track.settings);
    track.synth = nullptr;
    track.settings = nullptr;
    track.pinned.clear();
}

// ---- samples loaded when needed ------------------------------------------

// Before a song reaches the mixer, every preset it will select is pinned on
// the track's synthesizer, its samples read now: the song's first note waits
// for no disk, and a channel selecting a preset on the audio thread neither
// loads nor frees anything. The song's presets stay pinned while the mixer
// has the song, and after it as long as it was the track's last, for a play
// again.
void Loader::pinSongPresets(Track &track, PreparedSound &sound)
{
    if (m_sampleLoading != AudioEngine::SampleLoading::WhenNeeded)
        return;
    sound.presets = pinPresetsOfSong(m_scout, sound.midi, track.synth);
    track.pinned = presetsInEither(track.pinned, sound.presets);
    track.lastSong = sound.presets;
}

// Unpins the presets that neither a song the mixer still has nor the track's
// last song needs. A song the mixer has let go of no longer sounds: the
// track's synthesizer was reset after it, so no channel selects its presets
// and no voice plays their samples, and what is freed is freed here.
void Loader::unpinUnused(Track &track)
{
    if (!track.synth || track.pinned.empty())
        return;
    Presets needed = track.lastSong;
    for (const auto &sound : m_sounds)
        if (sound->track == &track)
            needed = presetsInEither(needed, sound->presets);
    unpinPresets(track.synth, presetsOnlyIn(track.pinned, needed));
    track.pinned = presetsInBoth(track.pinned, needed);
}

// ---- feeding the mixer -----------------------------------------------------

// Commands keep their order: while any waits for room, the new ones queue behind it.
void Loader::send(const MixerCommand &command)
{
    if (!m_backlog.empty() || !m_mixer.post(command))
        m_backlog.push_back(command);
}

void Loader::flushBacklog()
{
    while (!m_backlog.empty() && m_mixer.post(m_backlog.front()))
        m_backlog.pop_front();
}

// Returns whether any MP3 is still being decoded. A sung version whose
// player has new practice settings is made anew from where the mixer is,
// with as much at once as a new play starts with.
bool Loader::topUpFeeds()
{
    bool more = false;
    for (auto &sound : m_sounds) {
        if (!sound->mp3 || sound->released.load(std::memory_order_acquire))
            continue;
        if (const Practice wanted = sound->track->practice(); wanted != sound->mp3->practice())
            sound->mp3->retune(wanted, mp3StartFrames);
        more = sound->mp3->fill() || more;
    }
    return more;
}

// A sung version waits for the mixer to take up its last change before the
// newest can be made.
bool Loader::practiceWaits() const
{
    return std::any_of(m_sounds.begin(), m_sounds.end(), [](const auto &s) {
        return s->mp3 && !s->released.load(std::memory_order_acquire) && s->track->practice() != s->mp3->practice();
    });
}

// Frees what the mixer has let go of.
void Loader::collectGarbage()
{
    if (std::erase_if(m_sounds, [](const auto &s) { return s->released.load(std::memory_order_acquire); }) > 0)
        for (auto &track : m_tracks)
            unpinUnused(*track);
    std::erase_if(m_tracks, [this](const auto &t) {
        if (!t->detached.load(std::memory_order_acquire))
            return false;
        freeSynth(*t);
        return true;
    });
}

} // namespace liedolo
