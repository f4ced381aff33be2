// Start-up and screen-switch figures, medians over repeated runs.
//   xvfb-run -a build/bin/bench_shell build/app
// (any X display works; without one the offscreen platform is used, which
// never exposes the intro window, so its paint is not measured there)
// 1. process start -> intro painted: the program's own start-up path, run
//    as a fresh process each time (offscreen platform, live audio engine).
// 2. screen switch to a player page: build, load both pictures, first paint,
//    with the generated assets of the app folder.
#include "AudioEngine.h"
#include "Liedolo.h"
#include "RecordingAudio.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

using namespace liedolo;

namespace {

// Seconds since the process was started, from the kernel's record of it.
double secondsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    stat.open(QIODevice::ReadOnly);
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec + now.tv_nsec / 1e9 - startTicks / sysconf(_SC_CLK_TCK);
}

class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;

        return false;
    }
};

void useOffscreenWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int introOnce(int argc, char **argv)
{
    useOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    prepareApplication(app);
    auto engine = AudioEngine::createLive(AudioEngine::defaultSoundfont());
    Program program(*engine);
    PaintWatch watch;
    qApp->installEventFilter(&watch); // the intro and its labels paint as one window
    program.begin();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("%.1f\n", secondsSinceProcessStart() * 1000.0);
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void benchIntro(const char *self)
{
    std::vector<double> runs;
    for (int i = 0; i < 9; ++i) {
        QProcess child;
        child.start(QString::fromLocal8Bit(self), {QStringLiteral("--intro-once")});
        if (!child.waitForFinished(20000)) {
            child.kill();
            child.waitForFinished();
            std::printf("process start -> intro painted: the intro was never painted (no display?)\n");
            return;
        }
        runs.push_back(child.readAllStandardOutput().trimmed().toDouble());
    }
    std::printf("process start -> intro painted: median %.1f ms over %zu runs\n", median(runs), runs.size());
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
        PaintWatch watch;
        player->installEventFilter(&watch);
        nav.move(list, player, Fate::Close);
        while (!watch.painted)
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
    if (argc > 1 && QByteArray(argv[1]) == "--intro-once")
        return introOnce(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_shell <app folder>\n");
        return 2;
    }
    benchIntro(argv[0]);
    useOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    prepareApplication(app);
    benchPlayerSwitch(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    return 0;
}
