// Start-up, screen-switch and memory figures, each beside its reference in
// the same run (medians):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/bench_shell build/app
// 1. process start -> first frame: the program's own start-up path until the
//    intro is on the screen, against a bare Qt window (bench_bare_window),
//    the two started in turn and each timed by this process from its start
//    to its end; the child ends once its first frame is shown. Needs an X
//    display.
// 2. screen switch to a player page: build, load both pictures, first paint,
//    with the generated assets of the app folder.
// 3. memory (RSS, PSS) after 300 rounds of list page -> player page -> play
//    -> back on the live engine, against the bare window's.
// bench_shell --trace <app folder> prints where a start-up's time goes, step
// by step.
#include "AudioEngine.h"
#include "ChildFigures.h"
#include "Catalogue.h"
#include "Liedolo.h"
#include "RecordingAudio.h"
#include "StartScreen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace liedolo;
using namespace liedolo::bench;

namespace {

constexpr int firstFrameRuns = 11;
constexpr int rounds = 300;
constexpr int memoryRuns = 3;
constexpr const char *startedEnv = "LIEDOLO_BENCH_STARTED_NS";

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Notes that the object (a widget, or the whole application) has been painted.
class PaintSeen : public QObject {
public:
    PaintSeen(QObject *watched, bool *seen) : QObject(watched), m_seen(seen) { watched->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            *m_seen = true;
        return false;
    }

private:
    bool *m_seen;
};

void useOffscreenWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// ---- children ---------------------------------------------------------------

// main()'s path until the intro's first frame is on the screen.
int childFirstFrame(QApplication &app)
{
    prepareApplication(app);
    LiveProgram live;
    EndAfterFirstFrame end;
    live.begin();
    return QApplication::exec();
}

// Milliseconds since the parent started this process.
double msSinceStart() { return (monotonicNs() - qEnvironmentVariable(startedEnv).toLongLong()) / 1e6; }

// The steps of the start-up one by one, each timed, up to the intro's first
// frame; then the sound engine, which starts behind it.
int childTrace(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    AssetRoots::pinForTests(QDir::currentPath(), QDir::currentPath()); // the parent runs it in the app folder
    std::printf("%8.1f ms  main() entered (libraries loaded and linked)\n", msSinceStart());
    QElapsedTimer step;
    step.start();
    auto mark = [&step](const char *what) {
        std::printf("%8.1f ms  %6.1f ms  %s\n", msSinceStart(), step.nsecsElapsed() / 1e6, what);
        step.restart();
    };
    QApplication app(argc, argv);
    mark("toolkit set-up (QApplication: platform plugin, display connection)");
    prepareApplication(app);
    mark("style, locale and the toolkit's Dutch translations");
    QFontDatabase::families();
    mark("fonts (the font database)");
    screenLayout(QStringLiteral("intro"));
    mark("layout parsing (every screen's layout)");
    QImage(QStringLiteral(":/pictures/logo.png"));
    mark("the intro's picture decoded");
    SongCatalogue::instance();
    mark("catalogue parsing (the program does it behind the first frame)");
    StartScreen::decodePicturesAhead();
    mark("the start screen's pictures decoded (likewise behind the first frame)");
    LiveProgram live;
    bool seen = false;
    new PaintSeen(qApp, &seen);
    live.begin();
    mark("program and intro built and shown");
    while (!seen)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    mark("intro's first frame painted and shown");
    std::printf("behind the first frame:\n");
    live.engine().waitUntilReady();
    mark("sound engine started and soundfont loaded (on its own thread)");
    return 0;
}

QPushButton *button(Screen *screen, const char *name)
{
    auto *found = screen ? screen->findChild<QPushButton *>(QString::fromLatin1(name)) : nullptr;
    return found && found->isVisible() ? found : nullptr;
}

// On the list page in front, a title is clicked; on its player page a
// version plays for a moment, and "&Terug" goes back to a new list page.
void oneRound(Navigator &nav, const SongEntry &entry)
{
    emit nav.current()->findChild<TextLabel *>(entry.label)->clicked();
    Screen *player = nav.current();
    for (const char *version : {"cmdZang", "cmdLang", "cmdKort"})
        if (QPushButton *play = button(player, version)) {
            play->click();
            break;
        }
    runFor(100);
    button(player, "cmdEinde")->click();
    runFor(10);
}

// The program on its live engine, from the start screen to a list page and
// then 'rounds' times to a player page and back; prints its memory after.
int childRounds(QApplication &app, const QString &appDir)
{
    prepareApplication(app);
    AssetRoots::pinForTests(appDir, appDir);
    LiveProgram live;
    Navigator &nav = live.program().navigator();
    live.begin();
    while (!nav.existingShared(ScreenId::frmStart) || nav.current() != nav.existingShared(ScreenId::frmStart))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    nav.move(nav.current(), nav.newCopy(ScreenId::frm1Graad), Fate::Hide);
    const CataloguePage &page = *SongCatalogue::instance().pageByScreen(ScreenId::frm1Graad);
    for (int round = 0; round < rounds; ++round)
        oneRound(nav, page.entries[size_t(round) % page.entries.size()]);
    runFor(2000);
    printMemory();
    return 0;
}

// ---- the parent -------------------------------------------------------------

struct Child {
    QString program;
    QStringList arguments;
};

// Runs a child to its end; its wall time from start to end, in ms, and what it printed.
std::pair<double, QByteArray> runChild(const Child &child, const QString &appDir)
{
    QProcess process;
    process.setWorkingDirectory(appDir); // where the program's sounds are
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(startedEnv), QString::number(monotonicNs()));
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(child.program, child.arguments);
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        return {-1, {}};
    }
    return {clock.nsecsElapsed() / 1e6, process.readAllStandardOutput()};
}

QString bareWindow(const char *self)
{
    return QFileInfo(QString::fromLocal8Bit(self)).dir().filePath(QStringLiteral("bench_bare_window"));
}

void benchFirstFrame(const char *self, const QString &appDir)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("process start -> first frame: needs an X display\n");
        return;
    }
    const Child bare{bareWindow(self), {QStringLiteral("--first-frame")}};
    const Child program{QString::fromLocal8Bit(self), {QStringLiteral("--first-frame")}};
    std::vector<double> bareRuns, programRuns, ratios;
    runChild(bare, appDir); // warm-up: the libraries into the page cache
    runChild(program, appDir);
    for (int i = 0; i < firstFrameRuns; ++i) {
        const double b = runChild(bare, appDir).first, p = runChild(program, appDir).first;
        if (b <= 0 || p <= 0) {
            std::printf("process start -> first frame: a child never showed its first frame\n");
            return;
        }
        bareRuns.push_back(b);
        programRuns.push_back(p);
        ratios.push_back(p / b);
    }
    std::printf("process start -> first frame, bare Qt window (reference): %7.1f ms\n", median(bareRuns));
    std::printf("process start -> first frame, the program's intro:        %7.1f ms (%.2fx, median of the %d "
                "pairs' ratios)   target <= 1.2x\n",
                median(programRuns), median(ratios), firstFrameRuns);
}

// RSS and PSS (KiB) printed by each of 'runs' children, medians.
std::pair<double, double> memoryOf(const Child &child, const QString &appDir, int runs)
{
    std::vector<double> rss, pss;
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> figures = runChild(child, appDir).second.simplified().split(' ');
        if (figures.size() == 2) {
            rss.push_back(figures[0].toDouble() / 1024);
            pss.push_back(figures[1].toDouble() / 1024);
        }
    }
    return {median(rss), median(pss)};
}

void benchRounds(const char *self, const QString &appDir)
{
    const auto [bareRss, barePss] = memoryOf({bareWindow(self), {QStringLiteral("--memory")}}, appDir, memoryRuns);
    const auto [rss, pss] =
        memoryOf({QString::fromLocal8Bit(self), {QStringLiteral("--rounds"), appDir}}, appDir, memoryRuns);
    std::printf("memory, bare Qt window (reference):          RSS %6.1f MiB, PSS %6.1f MiB\n", bareRss, barePss);
    std::printf("memory after %d rounds list -> player -> play -> back: RSS %6.1f MiB (%.2fx), PSS %6.1f MiB "
                "(%.2fx)   target RSS <= 2x\n",
                rounds, rss, rss / bareRss, pss, pss / barePss);
}

void benchPlayerSwitch(const QString &appDir)
{
    AssetRoots::pinForTests(appDir, appDir);
    testing::RecordingEngine engine;
    Program program(engine);
    Navigator &nav = program.navigator();
    nav.show(nav.shared(ScreenId::frmStart));
    nav.host()->resize(1920, 1080);
    Screen *list = nav.newCopy(ScreenId::frm1Graad);
    nav.move(nav.current(), list, Fate::Hide);
    std::vector<double> runs;
    for (int i = 0; i < 21; ++i) {
        program.session().runState().txtLied = QString::number(1 + i % 10);
        QElapsedTimer clock;
        clock.start();
        Screen *player = nav.newCopy(ScreenId::frm1Luister);
        bool painted = false;
        new PaintSeen(player, &painted);
        nav.move(list, player, Fate::Close);
        while (!painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        runs.push_back(clock.nsecsElapsed() / 1e6);
        list = nav.newCopy(ScreenId::frm1Graad);
        nav.move(player, list, Fate::Close);
        QCoreApplication::processEvents();
    }
    std::printf("screen switch to a player page (build, both pictures, first paint at 1920x1080): median %.1f ms\n",
                median(runs));
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--trace-child")
        return childTrace(argc, argv);
    if (mode == "--first-frame") {
        QApplication app(argc, argv);
        return childFirstFrame(app);
    }
    const bool withMode = mode.startsWith("--");
    if (argc < (withMode ? 3 : 2)) {
        std::fprintf(stderr, "usage: bench_shell [--trace] <app folder>\n");
        return 2;
    }
    const QString appDir = QDir(QString::fromLocal8Bit(argv[withMode ? 2 : 1])).absolutePath();
    // The children run in the app folder: this program is found by its full path.
    const QByteArray self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath().toLocal8Bit();
    if (mode == "--rounds") {
        QApplication app(argc, argv);
        return childRounds(app, appDir);
    }
    if (mode == "--trace") {
        std::printf(
            "%s",
            runChild({QString::fromLocal8Bit(self), {QStringLiteral("--trace-child")}}, appDir).second.constData());
        return 0;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    benchFirstFrame(self.constData(), appDir);
    useOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    prepareApplication(app);
    benchPlayerSwitch(appDir);
    benchRounds(self.constData(), appDir);
    return 0;
}
