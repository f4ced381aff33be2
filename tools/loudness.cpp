// liedolo-loudness: measures how loud every sound of a built program folder
// is as the program plays it (its own offline engine and soundfont, the
// players' level), and brings the MIDI files to their target.
//
//   liedolo-loudness --app <program folder> --soundfont <sf2> [--level] [--cache <file>] [--jobs N] [--verbose]
//   liedolo-loudness --soundfont <sf2> <file>...
//
// With --app it prints a table of the tree (LUFS and true peak per folder:
// lowest, median, highest). --level rewrites each MIDI file whose loudness is
// off its target: every channel's expression (controller 11) is scaled, so
// the arrangement's balance between its instruments stays as it is. An MP3
// file carries its level as encoded: tools/sing.py levels the sung versions,
// and one that still plays more than half an LU off is encoded once more at
// the right level (lame keeps its timing to the sample).
//
// Each file is rendered once, with the engine's output limiter off. A gain
// scales that sound exactly; what the limiter makes of it at each gain is
// worked out from the kept samples with the engine's own limiter, so the
// gain that brings the file to its level is found without rendering it
// again, and at 0 dB the figures are those of the engine as it plays.
// --jobs files are done at a time, each worker with an engine of its own.
// --cache keeps the figures of unchanged files between builds (for a file
// levelled here, the figures worked out for its new contents). Exits 1 if a
// file cannot be measured or stays off target.
// With files instead of --app it prints each one's LUFS and dBTP.

#include "AudioEngine.h"
#include "Catalogue.h"
#include "LoudnessMeter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

using namespace liedolo;

namespace {

// Closer than this a MIDI file is left as it is: one step of the expression
// controller is about a quarter dB at the levels used.
constexpr double levelledWithinLu = 0.25;
// Encoding an MP3 again costs a little of its sound: only for more than this.
constexpr double mp3LevelledWithinLu = 0.5;
// The gain for a file is looked for until the worked-out loudness is this
// close to the target, in at most so many steps.
constexpr double solvedWithinLu = 0.02;
constexpr int maxSolveSteps = 12;
// A file loud enough to drive the output limiter grows quieter by less than
// its gain is lowered (at first by a fifth of it, or hardly at all): each
// step divides what is still off by how much the last one moved it, at
// least by this.
constexpr double minResponse = 0.1;
constexpr int expressionController = 11;

struct Sound {
    QString name; // folder/file, as the catalogue names it
    QString path;
    double targetLufs = LoudnessTargets::songLufs;
};

bool isSoundKind(AssetKind kind)
{
    switch (kind) {
    case AssetKind::NormalTune:
    case AssetKind::ExtraTune:
    case AssetKind::SungVersion:
    case AssetKind::Tune:
    case AssetKind::KindTune:
    case AssetKind::BackgroundMusic: return true;
    default: return false;
    }
}

// Every sound the catalogue names, once, with the level it is to play at.
std::vector<Sound> soundsOfTree()
{
    std::map<QString, Sound> byPath;
    auto add = [&](AssetKind kind, const AssetFile &file) {
        const QString path = SongCatalogue::instance().assetPath(kind, file);
        const double target =
            kind == AssetKind::BackgroundMusic ? LoudnessTargets::backgroundLufs : LoudnessTargets::songLufs;
        byPath.emplace(path.toLower(), Sound{file.folder + QLatin1Char('/') + file.name.trimmed(), path, target});
    };
    for (const CatalogueSection &section : SongCatalogue::instance().sections())
        for (const CataloguePage &page : section.pages)
            for (const SongEntry &entry : page.entries)
                for (const auto &[kind, file] : entry.files)
                    if (isSoundKind(kind))
                        add(kind, file);
    add(AssetKind::BackgroundMusic, SongCatalogue::backgroundMusic());
    std::vector<Sound> sounds;
    for (auto &[key, sound] : byPath)
        sounds.push_back(sound);
    return sounds;
}

// ---- the expression of a MIDI file ---------------------------------------

uint32_t readBigEndian(const QByteArray &data, qsizetype at, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | uint8_t(data[at + i]);
    return value;
}

bool readVarint(const QByteArray &data, qsizetype *at, qsizetype end, uint32_t *value)
{
    *value = 0;
    for (int i = 0; i < 4 && *at < end; ++i) {
        const uint8_t byte = uint8_t(data[(*at)++]);
        *value = *value << 7 | (byte & 0x7f);
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

// Where a file's expression controllers are: the byte of each one's value,
// and the channels that play notes.
struct ExpressionMap {
    std::vector<qsizetype> valueBytes;
    uint16_t noteChannels = 0;       // bit per channel
    uint16_t controlledChannels = 0; // channels with an expression controller
    qsizetype firstTrack = -1;       // the first track chunk's header
};

QString mapExpression(const QByteArray &smf, ExpressionMap *map)
{
    if (smf.size() < 14 || !smf.startsWith("MThd"))
        return QStringLiteral("not a plain MIDI file");
    const int tracks = int(readBigEndian(smf, 10, 2));
    qsizetype at = 8 + readBigEndian(smf, 4, 4);
    for (int t = 0; t < tracks; ++t) {
        if (at + 8 > smf.size() || smf.mid(at, 4) != "MTrk")
            return QStringLiteral("broken track chunk");
        if (map->firstTrack < 0)
            map->firstTrack = at;
        const qsizetype end = at + 8 + readBigEndian(smf, at + 4, 4);
        if (end > smf.size())
            return QStringLiteral("truncated track");
        qsizetype p = at + 8;
        uint8_t status = 0;
        while (p < end) {
            uint32_t delta = 0, length = 0;
            if (!readVarint(smf, &p, end, &delta) || p >= end)
                return QStringLiteral("truncated event");
            if (uint8_t(smf[p]) & 0x80)
                status = uint8_t(smf[p++]);
            if (status == 0xff) {
                ++p; // the meta event's type
                if (!readVarint(smf, &p, end, &length))
                    return QStringLiteral("truncated meta event");
                p += length;
            } else if (status == 0xf0 || status == 0xf7) {
                if (!readVarint(smf, &p, end, &length))
                    return QStringLiteral("truncated system exclusive");
                p += length;
            } else if (status >= 0x80) {
                const int kind = status & 0xf0, channel = status & 0x0f;
                if (kind == 0x90)
                    map->noteChannels |= uint16_t(1u << channel);
                if (kind == 0xb0 && p + 1 < end && uint8_t(smf[p]) == expressionController) {
                    map->valueBytes.push_back(p + 1);
                    map->controlledChannels |= uint16_t(1u << channel);
                }
                p += (kind == 0xc0 || kind == 0xd0) ? 1 : 2;
            } else {
                return QStringLiteral("data before any status");
            }
        }
        if (p != end)
            return QStringLiteral("an event runs past its track");
        at = end;
    }
    if (map->firstTrack < 0)
        return QStringLiteral("no track");
    return {};
}

// Puts an expression controller at full value at the start of the first
// track for every channel that plays notes and has none yet, so that all
// of them can be scaled. False when there was none to add.
bool addFullExpression(QByteArray *smf, const ExpressionMap &map)
{
    QByteArray events;
    for (int channel = 0; channel < 16; ++channel) {
        const uint16_t bit = uint16_t(1u << channel);
        if ((map.noteChannels & bit) && !(map.controlledChannels & bit))
            events.append(char(0)).append(char(0xb0 | channel)).append(char(expressionController)).append(char(127));
    }
    if (events.isEmpty())
        return false;
    const qsizetype header = map.firstTrack;
    const uint32_t length = readBigEndian(*smf, header + 4, 4) + uint32_t(events.size());
    for (int i = 0; i < 4; ++i)
        (*smf)[header + 4 + i] = char(length >> (24 - 8 * i) & 0xff);
    smf->insert(header + 8, events);
    return true;
}

enum class Scaling { Done, Clipped, Failed };

// The synthesizer turns expression into attenuation along a curve of about
// 40 log10(value / 127) dB; the measurement after each round takes care of
// the rest. Clipped: written, but some value would have had to pass 127.
Scaling scaleExpression(const QString &path, double gainDb, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return Scaling::Failed;
    }
    QByteArray smf = file.readAll();
    file.close();
    ExpressionMap map;
    QString why = mapExpression(smf, &map);
    if (why.isEmpty() && addFullExpression(&smf, map)) {
        map = {};
        why = mapExpression(smf, &map);
    }
    if (!why.isEmpty()) {
        *error = why;
        return Scaling::Failed;
    }
    const double factor = std::pow(10.0, gainDb / 40.0);
    bool clipped = false;
    for (qsizetype at : map.valueBytes) {
        const double scaled = std::round(uint8_t(smf[at]) * factor);
        clipped |= scaled > 127;
        smf[at] = char(std::clamp(scaled, 1.0, 127.0));
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(smf) != smf.size() || !out.commit()) {
        *error = out.errorString();
        return Scaling::Failed;
    }
    if (clipped)
        *error = QStringLiteral("too quiet even at full expression: the synthesizer's gain is too low");
    return clipped ? Scaling::Clipped : Scaling::Done;
}

// Encodes the MP3 file again 'gainDb' louder, with the encoder's settings
// of the sung versions. Empty on success, else why not.
QString reencodeMp3(const QString &path, double gainDb)
{
    const QString part = path + QStringLiteral(".part");
    QProcess lame;
    lame.start(QStringLiteral("lame"),
               {QStringLiteral("--quiet"), QStringLiteral("--mp3input"), QStringLiteral("-V4"),
                QStringLiteral("--scale"), QString::number(std::pow(10.0, gainDb / 20.0), 'f', 4), path, part});
    if (!lame.waitForFinished(120000) || lame.exitStatus() != QProcess::NormalExit || lame.exitCode() != 0) {
        QFile::remove(part);
        return QStringLiteral("lame failed: %1").arg(QString::fromLocal8Bit(lame.readAllStandardError()).trimmed());
    }
    QFile::remove(path);
    if (!QFile::rename(part, path))
        return QStringLiteral("cannot replace the file");
    return {};
}

// ---- measurements kept between builds --------------------------------------

class MeasurementCache {
public:
    MeasurementCache(QString path, QString key) : m_path(std::move(path)), m_key(std::move(key))
    {
        QFile file(m_path);
        if (m_path.isEmpty() || !file.open(QIODevice::ReadOnly))
            return;
        const QJsonObject all = QJsonDocument::fromJson(file.readAll()).object();
        if (all.value(QStringLiteral("key")).toString() == m_key)
            m_files = all.value(QStringLiteral("files")).toObject();
    }

    // Any thread.
    std::optional<AsPlayed> find(const QString &path) const
    {
        const QString hash = hashOf(path);
        std::lock_guard lock(m_mutex);
        const QJsonObject entry = m_files.value(path).toObject();
        if (hash.isEmpty() || entry.value(QStringLiteral("hash")).toString() != hash)
            return std::nullopt;
        AsPlayed m;
        m.lufs = entry.value(QStringLiteral("lufs")).toDouble();
        m.truePeakDbtp = entry.value(QStringLiteral("dbtp")).toDouble();
        m.seconds = entry.value(QStringLiteral("seconds")).toDouble();
        return m;
    }

    // Any thread.
    void store(const QString &path, const AsPlayed &m)
    {
        if (!m.error.isEmpty())
            return;
        const QString hash = hashOf(path);
        std::lock_guard lock(m_mutex);
        m_files.insert(path, QJsonObject{{QStringLiteral("hash"), hash},
                                         {QStringLiteral("lufs"), *m.lufs},
                                         {QStringLiteral("dbtp"), m.truePeakDbtp},
                                         {QStringLiteral("seconds"), m.seconds}});
    }

    void save() const
    {
        if (m_path.isEmpty())
            return;
        std::lock_guard lock(m_mutex);
        QSaveFile out(m_path);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(QJsonDocument(QJsonObject{{QStringLiteral("key"), m_key}, {QStringLiteral("files"), m_files}})
                          .toJson());
            out.commit();
        }
    }

private:
    static QString hashOf(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
    }

    QString m_path;
    QString m_key;
    mutable std::mutex m_mutex;
    QJsonObject m_files;
};

// What a measurement depends on besides the file: this tool (the engine is
// linked into it) and the soundfont.
QString measurementKey(const QString &soundfont)
{
    const QFileInfo tool(QCoreApplication::applicationFilePath()), font(soundfont);
    return QStringLiteral("%1:%2:%3|%4:%5:%6")
        .arg(tool.absoluteFilePath())
        .arg(tool.size())
        .arg(tool.lastModified().toSecsSinceEpoch())
        .arg(font.absoluteFilePath())
        .arg(font.size())
        .arg(font.lastModified().toSecsSinceEpoch());
}

// ---- the table -------------------------------------------------------------

struct Measured {
    Sound sound;
    AsPlayed played;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void printTable(const std::vector<Measured> &all)
{
    std::map<QString, std::vector<const Measured *>> byFolder;
    for (const Measured &m : all) {
        if (!m.played.error.isEmpty())
            continue;
        // The background music has a level of its own: a row of its own.
        const QString row = m.sound.targetLufs == LoudnessTargets::songLufs
                                ? m.sound.name.section(QLatin1Char('/'), 0, 0)
                                : m.sound.name + QStringLiteral(" (background)");
        byFolder[row].push_back(&m);
    }
    std::printf("| folder | files | LUFS min | LUFS median | LUFS max | spread LU | dBTP max |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    for (const auto &[folder, files] : byFolder) {
        std::vector<double> lufs, peaks;
        for (const Measured *m : files) {
            lufs.push_back(*m->played.lufs);
            peaks.push_back(m->played.truePeakDbtp);
        }
        const auto [lo, hi] = std::minmax_element(lufs.begin(), lufs.end());
        std::printf("| %s | %zu | %.1f | %.1f | %.1f | %.1f | %.1f |\n", qPrintable(folder), files.size(), *lo,
                    median(lufs), *hi, *hi - *lo, *std::max_element(peaks.begin(), peaks.end()));
    }
}

// ---- the work --------------------------------------------------------------

// The loudness of 'unlimited' as it is, no limiter applied.
std::optional<double> unlimitedLufs(const std::vector<float> &unlimited)
{
    LoudnessMeter meter(false);
    meter.add(unlimited.data(), int(unlimited.size() / 2));
    return meter.integratedLufs();
}

// The gain that brings 'unlimited' (one pass rendered with the limiter off)
// to 'targetLufs' as the engine plays it, limiter included. Only the
// loudness is measured on the way. The limiter can only take loudness away,
// so the gain that brings the sound as mixed to the target is the lowest
// the answer can be; from there the gain rises, bounded by the lowest gain
// found too loud. (Driven much harder, a sound can even grow quieter: the
// limiter holds back longer than the louder samples add.)
double gainFor(const std::vector<float> &unlimited, double targetLufs)
{
    const std::optional<double> asMixed = unlimitedLufs(unlimited);
    if (!asMixed)
        return 0;
    double low = targetLufs - *asMixed;
    std::optional<double> lowLufs = measureLimited(unlimited, low, false).lufs;
    std::optional<double> high; // the lowest gain found too loud
    double response = 1.0;      // LU the sound moves per dB of gain
    for (int step = 0; step < maxSolveSteps && lowLufs && targetLufs - *lowLufs > solvedWithinLu; ++step) {
        double next = low + (targetLufs - *lowLufs) / response;
        if (high && next >= *high)
            next = (low + *high) / 2;
        const std::optional<double> nextLufs = measureLimited(unlimited, next, false).lufs;
        if (!nextLufs)
            break;
        if (*nextLufs > targetLufs + solvedWithinLu) {
            high = next;
            continue;
        }
        response = std::clamp((*nextLufs - *lowLufs) / (next - low), minResponse, 1.0);
        low = next;
        lowLufs = nextLufs;
    }
    return low;
}

bool isMidi(const QString &path) { return path.endsWith(QLatin1String(".mid"), Qt::CaseInsensitive); }

bool isMp3(const QString &path) { return path.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive); }

// Measures files and, with 'levelling', brings them to their targets; one
// per worker thread, with an engine of its own.
class Leveller {
public:
    Leveller(AudioEngine &engine, MeasurementCache &cache, bool levelling, bool verbose)
        : m_engine(engine), m_cache(cache), m_levelling(levelling), m_verbose(verbose)
    {}

    // The figures of the file as the program plays it: after levelling, as
    // worked out for its new contents.
    AsPlayed run(const Sound &sound)
    {
        if (std::optional<AsPlayed> known = m_cache.find(sound.path))
            return *known;
        const Rendered pass = renderOnePass(m_engine, sound.path);
        if (!pass.error.isEmpty()) {
            AsPlayed failed;
            failed.error = pass.error;
            return failed;
        }
        AsPlayed m = measureLimited(pass.samples, 0);
        if (m_levelling && m.error.isEmpty())
            m = level(sound, pass.samples, m);
        m_cache.store(sound.path, m);
        return m;
    }

private:
    AsPlayed level(const Sound &sound, const std::vector<float> &unlimited, const AsPlayed &now)
    {
        const double within = isMp3(sound.path) ? mp3LevelledWithinLu : levelledWithinLu;
        if (std::fabs(sound.targetLufs - *now.lufs) <= within || !(isMidi(sound.path) || isMp3(sound.path)))
            return now;
        const double gainDb = gainFor(unlimited, sound.targetLufs);
        AsPlayed after = now;
        if (isMidi(sound.path)) {
            QString error;
            const Scaling scaling = scaleExpression(sound.path, gainDb, &error);
            if (scaling != Scaling::Done) {
                after.error = error; // where clipped, the worked-out figures would not hold
                return after;
            }
        } else if (const QString error = reencodeMp3(sound.path, gainDb); !error.isEmpty()) {
            after.error = error;
            return after;
        }
        after = measureLimited(unlimited, gainDb);
        if (m_verbose)
            std::printf("  %s: %.2f -> %.2f LUFS (%+.2f dB)\n", qPrintable(sound.name), *now.lufs,
                        after.lufs.value_or(-INFINITY), gainDb);
        return after;
    }

    AudioEngine &m_engine;
    MeasurementCache &m_cache;
    bool m_levelling;
    bool m_verbose;
};

// Every sound measured (and levelled), 'jobs' at a time; the results in the
// order of 'sounds'. Empty when the soundfont does not load.
std::optional<std::vector<AsPlayed>> runAll(const std::vector<Sound> &sounds, const QString &soundfont,
                                            MeasurementCache &cache, bool levelling, bool verbose, int jobs)
{
    std::vector<AsPlayed> results(sounds.size());
    std::mutex saveMutex;
    // The limiter is applied by the leveller itself, at every gain it tries.
    const bool fontLoaded =
        forEachOnOfflineEngines(soundfont, false, jobs, sounds.size(), [&](AudioEngine &engine, size_t i) {
            results[i] = Leveller(engine, cache, levelling, verbose).run(sounds[i]);
            std::lock_guard lock(saveMutex);
            cache.save(); // an interrupted build keeps what it measured
        });
    if (!fontLoaded)
        return std::nullopt;
    return results;
}

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: liedolo-loudness --app <program folder> --soundfont <sf2> [--level] [--cache <file>] "
                         "[--jobs N] [--verbose]\n       liedolo-loudness --soundfont <sf2> <file>...\n");
    std::exit(2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString appDir, soundfont, cachePath;
    QStringList files;
    bool levelling = false, verbose = false;
    int jobs = 1;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        auto value = [&]() -> QString {
            if (i + 1 >= args.size())
                usage();
            return args[++i];
        };
        if (args[i] == QLatin1String("--app"))
            appDir = value();
        else if (args[i] == QLatin1String("--soundfont"))
            soundfont = value();
        else if (args[i] == QLatin1String("--cache"))
            cachePath = value();
        else if (args[i] == QLatin1String("--jobs"))
            jobs = value().toInt();
        else if (args[i] == QLatin1String("--level"))
            levelling = true;
        else if (args[i] == QLatin1String("--verbose"))
            verbose = true;
        else if (args[i].startsWith(QLatin1String("--")))
            usage();
        else
            files << args[i];
    }
    if (soundfont.isEmpty() || appDir.isEmpty() == files.isEmpty() || jobs < 1)
        usage();
    MeasurementCache cache(cachePath, measurementKey(soundfont));

    std::vector<Sound> sounds;
    if (files.isEmpty()) {
        AssetRoots::pinForTests(QFileInfo(appDir).absoluteFilePath(), QFileInfo(appDir).absoluteFilePath());
        sounds = soundsOfTree();
    } else {
        for (const QString &file : files)
            sounds.push_back(Sound{file, file, LoudnessTargets::songLufs});
    }
    const std::optional<std::vector<AsPlayed>> results = runAll(sounds, soundfont, cache, levelling, verbose, jobs);
    if (!results) {
        std::fprintf(stderr, "liedolo-loudness: the soundfont %s does not load\n", qPrintable(soundfont));
        return 1;
    }

    if (!files.isEmpty()) {
        int failed = 0;
        for (size_t i = 0; i < sounds.size(); ++i) {
            const AsPlayed &m = (*results)[i];
            if (m.error.isEmpty())
                std::printf("%s\t%.2f LUFS\t%.2f dBTP\t%.1f s\n", qPrintable(sounds[i].name), *m.lufs, m.truePeakDbtp,
                            m.seconds);
            else
                std::printf("%s\t%s\n", qPrintable(sounds[i].name), qPrintable(m.error)), ++failed;
        }
        return failed ? 1 : 0;
    }

    std::vector<Measured> all;
    int problems = 0;
    for (size_t i = 0; i < sounds.size(); ++i) {
        Measured m{sounds[i], (*results)[i]};
        const QString problem = loudnessProblem(m.played, m.sound.targetLufs);
        if (verbose && m.played.error.isEmpty())
            std::printf("%s\t%.2f LUFS\t%.2f dBTP\t%.1f s\n", qPrintable(m.sound.name), *m.played.lufs,
                        m.played.truePeakDbtp, m.played.seconds);
        if (levelling && !problem.isEmpty()) {
            std::printf("PROBLEM %s: %s\n", qPrintable(m.sound.name), qPrintable(problem));
            ++problems;
        }
        all.push_back(std::move(m));
    }
    printTable(all);
    return problems ? 1 : 0;
}
