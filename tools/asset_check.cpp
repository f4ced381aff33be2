// liedolo-assetcheck: checks a built program folder against the catalogue.
// Every file the catalogue names for the chosen sections (plus the
// background music and the start picture) must lie where the program looks
// for it, pictures must decode, and tunes and sung versions must sound within
// their first seconds when played by the program's own sound engine. Every
// song with a title must have lyrics, every version of a song with lyrics
// must have its timed words beside it (the lyrics' lines, times rising), every
// sheet of music its bars (inside the sheet, as many as the versions play) and
// its print sheet (as wide as the print layout's sheet area at its
// resolution), and every note picture a page shows must be compiled into the
// program. Every sound must play at its loudness (LoudnessTargets), measured
// as the program plays it: with the soundfont of the tree
// (--loudness-soundfont, by default the tree's own, else the full one it is
// cut from), --jobs files at a time (2 by default), each worker with an engine
// of its own.
//
//   liedolo-assetcheck --app <program folder> [--sections 1,2] [--soundfont F] [--loudness-soundfont F] [--jobs N]
//   [--list]
//
// Prints one line per problem, naming the file and why; exits 1 if any.
// --list prints the files it would check (folder/name, one a line) instead.

#include "AudioEngine.h"
#include "Catalogue.h"
#include "Layout.h"
#include "LoudnessMeter.h"
#include "SoundWarning.h"
#include "TimedLyrics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

using namespace liedolo;

namespace {

// Sound must start within this time of pressing play.
constexpr double soundWithinSeconds = 5.0;
// Anything above this peak is audible (about -60 dBFS).
constexpr float audiblePeak = 1e-3f;

struct Check {
    AssetKind kind;
    AssetFile file;
    QString owner; // what needs the file, for the report
};

// The timed words beside a version of a song with lyrics.
struct TimedWordsCheck {
    AssetKind soundKind;
    AssetFile file; // the .lrc file
    QString owner;
    QString lyrics;
};

// The bars beside a sheet of music, and the versions whose timed words say
// when each bar is played.
struct SheetBarsCheck {
    AssetFile sheet;
    QString owner;
    std::vector<std::pair<AssetKind, AssetFile>> versions; // their .lrc files
};

// The versions that sing the song's words; the sung one sings all of them,
// the arrangements as many verses as they play the tune.
constexpr AssetKind versionsWithWords[] = {AssetKind::NormalTune, AssetKind::ExtraTune, AssetKind::SungVersion,
                                           AssetKind::KindTune};

class Checker {
public:
    Checker(QString soundfont, QString loudnessSoundfont)
        : m_soundfont(std::move(soundfont)), m_loudnessSoundfont(std::move(loudnessSoundfont))
    {}

    void problem(const QString &what, const QString &why)
    {
        std::printf("PROBLEM %s: %s\n", qPrintable(what), qPrintable(why));
        ++m_problems;
    }
    int problems() const { return m_problems; }
    int checked() const { return m_checked; }

    void check(const Check &c)
    {
        ++m_checked;
        const QString path = SongCatalogue::instance().assetPath(c.kind, c.file);
        const QString name = c.file.folder + QLatin1Char('/') + c.file.name.trimmed();
        const QString what = QStringLiteral("%1 (%2)").arg(name, c.owner);
        if (!QFileInfo(path).isFile()) {
            problem(what, QStringLiteral("missing: no file %1").arg(path));
            return;
        }
        if (isPictureKind(c.kind)) {
            QImageReader reader(path);
            const QByteArray format = reader.format(); // from the contents, before reading
            const QImage image = reader.read();
            if (image.isNull())
                problem(what, QStringLiteral("does not decode as a picture: %1").arg(reader.errorString()));
            else if (format != "gif")
                problem(what, QStringLiteral("is a %1 file, not a GIF").arg(QString::fromLatin1(format)));
            return;
        }
        if (checkSound(what, path))
            m_loudness.push_back({what, path, c.kind});
    }

    // The loudness of every sound that sounds, measured 'jobs' at a time,
    // each worker with an engine of its own; the problems in the order the
    // sounds were checked.
    void checkLoudness(int jobs)
    {
        std::vector<QString> problems(m_loudness.size());
        const bool fontLoaded = forEachOnOfflineEngines(
            m_loudnessSoundfont, true, jobs, m_loudness.size(), [&](AudioEngine &engine, size_t i) {
                const LoudnessJob &job = m_loudness[i];
                const double target = job.kind == AssetKind::BackgroundMusic ? LoudnessTargets::backgroundLufs
                                                                             : LoudnessTargets::songLufs;
                problems[i] = loudnessProblem(measureAsPlayed(engine, job.path), target);
            });
        for (size_t i = 0; i < m_loudness.size(); ++i) {
            if (!fontLoaded)
                problems[i] =
                    QStringLiteral("loudness not measured: the soundfont %1 does not load").arg(m_loudnessSoundfont);
            if (!problems[i].isEmpty())
                problem(m_loudness[i].what, problems[i]);
        }
        m_loudness.clear();
    }

    void check(const SheetBarsCheck &c)
    {
        ++m_checked;
        const AssetFile barsFile = sheetBarsFile(c.sheet);
        const QString path = SongCatalogue::instance().assetPath(AssetKind::SheetMusic, barsFile);
        const QString what = QStringLiteral("%1/%2 (%3)").arg(barsFile.folder, barsFile.name, c.owner);
        QString error;
        const std::optional<std::vector<QRect>> bars = readSheetBars(path, &error);
        if (!bars) {
            problem(what, QFileInfo(path).isFile() ? QStringLiteral("not the bars of a sheet: %1").arg(error)
                                                   : QStringLiteral("missing: no file %1").arg(path));
            return;
        }
        const QSize sheet = QImageReader(SongCatalogue::instance().assetPath(AssetKind::SheetMusic, c.sheet)).size();
        if (bars->empty())
            problem(what, QStringLiteral("no bar"));
        for (size_t i = 0; i < bars->size(); ++i)
            if (!QRect(QPoint(0, 0), sheet).contains((*bars)[i])) {
                problem(what, QStringLiteral("bar %1 lies outside the sheet").arg(i + 1));
                break;
            }
        // Each version plays the tune whole, once or more.
        for (const auto &[kind, lrc] : c.versions) {
            const auto timed = TimedLyrics::read(SongCatalogue::instance().assetPath(kind, lrc));
            if (timed && !bars->empty() && timed->barStarts().size() % bars->size() != 0)
                problem(what, QStringLiteral("%1 times %2 bars, the sheet has %3")
                                  .arg(lrc.name)
                                  .arg(timed->barStarts().size())
                                  .arg(bars->size()));
        }
    }

    // The sheet for paper: at least as many pixels wide as the print
    // layout's sheet area takes at the print resolution.
    void checkPrintSheet(const SheetBarsCheck &c)
    {
        ++m_checked;
        const AssetFile file = printSheetFile(c.sheet);
        const QString path = SongCatalogue::instance().assetPath(AssetKind::SheetMusic, file);
        const QString what = QStringLiteral("%1/%2 (%3)").arg(file.folder, file.name, c.owner);
        if (!QFileInfo(path).isFile()) {
            problem(what, QStringLiteral("missing: no file %1").arg(path));
            return;
        }
        QImageReader reader(path);
        const QSize size = reader.size();
        if (!size.isValid() || reader.format() != "png") {
            problem(what, QStringLiteral("not a PNG picture: %1").arg(reader.errorString()));
            return;
        }
        const ScreenLayout &paper = screenLayout(QStringLiteral("print"));
        const int areaTwips = paper.element(QStringLiteral("imgNoten")).rect.width;
        const int needed = int(std::ceil(areaTwips * paper.number(QStringLiteral("sheetDpi")) / 1440.0));
        if (size.width() < needed)
            problem(what, QStringLiteral("%1 pixels wide, the printed sheet needs %2").arg(size.width()).arg(needed));
    }

    void check(const TimedWordsCheck &c)
    {
        ++m_checked;
        const QString path = SongCatalogue::instance().assetPath(c.soundKind, c.file);
        const QString what = QStringLiteral("%1/%2 (%3)").arg(c.file.folder, c.file.name, c.owner);
        if (!QFileInfo(path).isFile()) {
            problem(what, QStringLiteral("missing: no file %1").arg(path));
            return;
        }
        QString error;
        const std::optional<TimedLyrics> timed = TimedLyrics::read(path, &error);
        if (!timed) {
            problem(what, QStringLiteral("not timed words: %1").arg(error));
            return;
        }
        if (timed->isEmpty())
            problem(what, QStringLiteral("no timed line"));
        const bool wholeText = c.soundKind == AssetKind::SungVersion;
        for (const QString &why : timed->problemsAgainst(c.lyrics, wholeText))
            problem(what, why);
    }

private:
    // True when the file sounds.
    bool checkSound(const QString &what, const QString &path)
    {
        if (!m_engine) {
            m_engine = AudioEngine::createOffline(m_soundfont);
            if (!m_engine->waitUntilReady()) {
                problem(what, QStringLiteral("cannot be played: the soundfont %1 does not load").arg(m_soundfont));
                m_engine.reset();
                return false;
            }
        }
        bool sounds = false;
        QStringList warnings;
        std::mutex warningMutex;
        const SoundWarningHandler previous = setSoundWarningHandler([&](const QString &message) {
            std::lock_guard lock(warningMutex);
            warnings << message;
        });
        // A new player for every file, so no echo of the one before counts.
        {
            std::unique_ptr<Player> player = m_engine->createPlayer();
            player->setFileName(QDir::toNativeSeparators(path));
            player->play();
            const int block = AudioEngine::sampleRate / 100;
            std::vector<float> buffer(size_t(block) * AudioEngine::channels);
            const int blocks = int(soundWithinSeconds * 100);
            bool heard = false, stopped = false;
            for (int b = 0; b < blocks && !heard; ++b) {
                m_engine->render(buffer.data(), block);
                for (float s : buffer)
                    if (std::fabs(s) > audiblePeak) {
                        heard = true;
                        break;
                    }
                if (player->playState() == Stopped) {
                    stopped = true;
                    break;
                }
            }
            player->stop();
            // The stop is carried out, and what the output limiter still
            // holds of this file comes out now, not in the next file's check.
            m_engine->render(buffer.data(), block);
            std::lock_guard lock(warningMutex);
            if (!warnings.isEmpty())
                problem(what, QStringLiteral("the player reports: %1").arg(warnings.join(QStringLiteral("; "))));
            else if (!heard)
                problem(what, stopped ? QStringLiteral("stops without a sound")
                                      : QStringLiteral("silent for the first %1 s").arg(soundWithinSeconds));
            else
                sounds = true;
        }
        setSoundWarningHandler(previous);
        return sounds;
    }

    QString m_soundfont;
    QString m_loudnessSoundfont;
    std::unique_ptr<AudioEngine> m_engine;
    struct LoudnessJob {
        QString what, path;
        AssetKind kind;
    };
    std::vector<LoudnessJob> m_loudness; // measured at the end, by checkLoudness()
    int m_problems = 0;
    int m_checked = 0;
};

QString entryName(const CataloguePage &page, const SongEntry &entry)
{
    return QStringLiteral("%1 song %2 \"%3\"")
        .arg(screenName(page.listPage), entry.number, entry.title.isEmpty() ? entry.caption : entry.title);
}

void usage()
{
    std::fprintf(stderr, "usage: liedolo-assetcheck --app <program folder> [--sections 1,2] [--soundfont <sf2>] "
                         "[--loudness-soundfont <sf2>] [--jobs N] [--list]\n");
    std::exit(2);
}

// The note pictures are not files beside the program but resources in it.
void checkNotePicture(Checker &checker, const CataloguePage &page)
{
    if (page.notePicture.isEmpty())
        return;
    if (QImage(page.notePicture).isNull())
        checker.problem(QStringLiteral("%1 (%2 note picture)").arg(page.notePicture, screenName(page.listPage)),
                        QStringLiteral("missing: not compiled into the program"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString appDir;
    QString soundfont = QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"); // small: loads fast
    QString loudnessSoundfont;
    QSet<int> sections;
    int jobs = 2; // the loudness is measured on this many threads
    bool listOnly = false;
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
        else if (args[i] == QLatin1String("--loudness-soundfont"))
            loudnessSoundfont = value();
        else if (args[i] == QLatin1String("--jobs"))
            jobs = value().toInt();
        else if (args[i] == QLatin1String("--list"))
            listOnly = true;
        else if (args[i] == QLatin1String("--sections")) {
            for (const QString &n : value().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                bool ok = false;
                sections.insert(n.trimmed().toInt(&ok));
                if (!ok)
                    usage();
            }
        } else
            usage();
    }
    if (appDir.isEmpty())
        usage();
    if (!QFileInfo::exists(soundfont))
        soundfont = AudioEngine::defaultSoundfont();
    appDir = QFileInfo(appDir).absoluteFilePath();
    if (loudnessSoundfont.isEmpty()) {
        loudnessSoundfont = QDir(appDir).filePath(QLatin1String(AudioEngine::trimmedSoundfontFile));
        if (!QFileInfo::exists(loudnessSoundfont))
            loudnessSoundfont = AudioEngine::defaultSoundfont();
    }
    // The program reads pictures from its own folder and sounds from the
    // folder it was started in; the run command makes them the same.
    AssetRoots::pinForTests(appDir, appDir);

    Checker checker(soundfont, loudnessSoundfont);
    std::vector<Check> checks;
    std::vector<TimedWordsCheck> timedWords;
    std::vector<SheetBarsCheck> sheetBars;
    int songs = 0;
    for (const CatalogueSection &section : SongCatalogue::instance().sections()) {
        if (!sections.isEmpty() && !sections.contains(section.number))
            continue;
        for (const CataloguePage &page : section.pages) {
            if (!listOnly)
                checkNotePicture(checker, page);
            checks.push_back({AssetKind::Decoration, page.decoration, screenName(page.listPage)});
            for (const SongEntry &entry : page.entries) {
                ++songs;
                const QString owner = entryName(page, entry);
                if (!listOnly && !entry.title.isEmpty() && entry.lyrics().trimmed().isEmpty())
                    checker.problem(owner, QStringLiteral("has a title but no lyrics (stem \"%1\")").arg(entry.stem));
                for (const auto &[kind, file] : entry.files)
                    checks.push_back({kind, file, owner});
                const QString lyrics = entry.lyrics();
                std::vector<std::pair<AssetKind, AssetFile>> timedVersions;
                for (AssetKind kind : versionsWithWords)
                    if (const auto sound = entry.file(kind); sound && !lyrics.trimmed().isEmpty()) {
                        timedWords.push_back({kind, timedWordsFile(*sound), owner, lyrics});
                        timedVersions.emplace_back(kind, timedWordsFile(*sound));
                    }
                if (const auto sheet = entry.file(AssetKind::SheetMusic))
                    sheetBars.push_back({*sheet, owner, timedVersions});
                // The extra arrangement must be another piece of music, not
                // the plain one under a second name.
                const auto normal = entry.file(AssetKind::NormalTune), extra = entry.file(AssetKind::ExtraTune);
                if (!listOnly && normal && extra) {
                    QFile a(SongCatalogue::instance().assetPath(AssetKind::NormalTune, *normal));
                    QFile b(SongCatalogue::instance().assetPath(AssetKind::ExtraTune, *extra));
                    if (a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll())
                        checker.problem(owner, QStringLiteral("%1 and %2 are the same file")
                                                   .arg(normal->name.trimmed(), extra->name.trimmed()));
                }
            }
        }
    }
    checks.push_back(
        {AssetKind::BackgroundMusic, SongCatalogue::backgroundMusic(), QStringLiteral("background music")});
    checks.push_back({AssetKind::Decoration, SongCatalogue::startPicture(), QStringLiteral("start screen")});

    // A decoration shared by pages is checked once.
    std::vector<Check> unique;
    QSet<QString> seen;
    for (const Check &c : checks) {
        const QString key = c.file.folder.toLower() + QLatin1Char('/') + c.file.name.trimmed().toLower();
        if (!seen.contains(key)) {
            seen.insert(key);
            unique.push_back(c);
        }
    }
    if (listOnly) {
        for (const Check &c : unique)
            std::printf("%s/%s\n", qPrintable(c.file.folder), qPrintable(c.file.name.trimmed()));
        for (const TimedWordsCheck &c : timedWords)
            std::printf("%s/%s\n", qPrintable(c.file.folder), qPrintable(c.file.name));
        for (const SheetBarsCheck &c : sheetBars) {
            std::printf("%s/%s\n", qPrintable(c.sheet.folder), qPrintable(sheetBarsFile(c.sheet).name));
            std::printf("%s/%s\n", qPrintable(c.sheet.folder), qPrintable(printSheetFile(c.sheet).name));
        }
        return 0;
    }
    for (const Check &c : unique)
        checker.check(c);
    for (const TimedWordsCheck &c : timedWords)
        checker.check(c);
    for (const SheetBarsCheck &c : sheetBars) {
        checker.check(c);
        checker.checkPrintSheet(c);
    }
    checker.checkLoudness(jobs);

    std::printf("asset check: %d songs, %d files checked in %s, %d problem(s)\n", songs, checker.checked(),
                qPrintable(appDir), checker.problems());
    return checker.problems() ? 1 : 0;
}
