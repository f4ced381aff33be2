// What the program costs at rest and how soon it sounds, each figure beside
// its reference taken in the same run (medians):
//   - memory (RSS) at the start screen and on a player page with the sung
//     version playing, against a bare Qt window; the player page's PSS too;
//   - the start screen's first paint -> first non-silent frame at the sound
//     server's sink, on one clock, against the output buffer's length;
//   - play() -> first non-silent frame at the sink, against a stream that is
//     already open and running with the same settings;
//   - idle processor time on a silent player page: the program's own and what
//     it adds to the sound server's, against the server's own idle;
//   - a sung version switched while another plays: when the new one is heard;
//   - processor time on a player page while the sung version plays, with its
//     words lighting up against the same with the words as they are;
//   - processor time of the engine playing a sung version, against mpg123
//     playing the same file to the same server.
// It needs a sound server with a sink whose monitor it can record and an X
// display (the start screen must be exposed); lean_bench.sh provides both:
//   bench/sound/lean_bench.sh <build dir>
// Run from the program's folder (it plays the asset tree's files).
#include "AudioEngine.h"
#include "BenchSupport.h"
#include "AssetPath.h"
#include "AudioOutput.h"
#include "Liedolo.h"
#include "LiveOutput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QProcess>
#include <QTimer>
#include <QEventLoop>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace liedolo;
using namespace liedolo::bench;

namespace {

constexpr int rate = AudioEngine::sampleRate;
constexpr float audible = 1e-3f;

// User and system time of a process, in seconds.
double cpuSeconds(const std::string &pid)
{
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::vector<std::string> fields;
    std::string field;
    for (char c : text.substr(close + 2)) {
        if (c == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (fields.size() < 13)
        return 0;
    return (std::stod(fields[11]) + std::stod(fields[12])) / double(sysconf(_SC_CLK_TCK));
}

// Records the sink's monitor in small pieces and notes when the first
// non-silent frame after arm() reached the sink, from when its piece came in,
// the frames after it in the piece and the recording's latency.
class MonitorRecorder {
public:
    MonitorRecorder()
    {
        pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, uint32_t(rate), 2};
        pa_buffer_attr attr{};
        attr.maxlength = uint32_t(-1);
        attr.fragsize = pieceFrames * 2 * sizeof(float);
        const std::string device = monitorName();
        int err = 0;
        m_stream = pa_simple_new(nullptr, "liedolo-bench", PA_STREAM_RECORD, device.c_str(), "monitor", &spec, nullptr,
                                 &attr, &err);
        if (!m_stream) {
            std::fprintf(stderr, "cannot record %s: %s\n", device.c_str(), pa_strerror(err));
            return;
        }
        m_thread = std::thread([this] { run(); });
    }
    ~MonitorRecorder()
    {
        m_quit = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_stream)
            pa_simple_free(m_stream);
    }
    bool ok() const { return m_stream != nullptr; }
    // With 'softerThan', a louder sound is playing: what is heard then is the
    // first sound softer than that, and gone() tells when the loud one
    // stopped being heard.
    void arm(float softerThan = std::numeric_limits<float>::infinity())
    {
        m_heard = 0;
        m_gone = 0;
        m_softerThan = softerThan;
        m_armed = true;
    }
    std::optional<Clock::time_point> gone() const
    {
        if (!m_gone)
            return std::nullopt;
        return Clock::time_point(Clock::duration(m_gone.load()));
    }
    // When the first sound after arm() reached the sink; waits up to 'timeout'.
    std::optional<Clock::time_point> heard(std::chrono::milliseconds timeout)
    {
        const auto until = Clock::now() + timeout;
        while (m_armed && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (m_armed || !m_heard)
            return std::nullopt;
        return Clock::time_point(Clock::duration(m_heard.load()));
    }

private:
    static constexpr int pieceFrames = 48; // 1 ms

    static std::string monitorName()
    {
        const char *sink = std::getenv("LIEDOLO_BENCH_SINK");
        return std::string(sink ? sink : "t") + ".monitor";
    }

    void run()
    {
        float piece[2 * pieceFrames];
        while (!m_quit) {
            int err = 0;
            if (pa_simple_read(m_stream, piece, sizeof piece, &err) < 0)
                return;
            const auto now = Clock::now();
            if (!m_armed)
                continue;
            if (std::isfinite(m_softerThan.load())) {
                watchSwitch(piece, now);
                continue;
            }
            for (int i = 0; i < 2 * pieceFrames; ++i) {
                if (std::abs(piece[i]) > audible) {
                    const pa_usec_t latency = pa_simple_get_latency(m_stream, &err);
                    const auto back = std::chrono::microseconds(latency) +
                                      std::chrono::microseconds(1000000LL * (pieceFrames - i / 2) / rate);
                    m_heard = (now - back).time_since_epoch().count();
                    m_armed = false;
                    break;
                }
            }
        }
    }

    // One piece while a loud sound gives way to a softer one.
    void watchSwitch(const float *piece, Clock::time_point now)
    {
        float peak = 0;
        for (int i = 0; i < 2 * pieceFrames; ++i)
            peak = std::max(peak, std::abs(piece[i]));
        int err = 0;
        const auto start = now - std::chrono::microseconds(pa_simple_get_latency(m_stream, &err)) -
                           std::chrono::microseconds(1000000LL * pieceFrames / rate);
        const float softerThan = m_softerThan.load();
        if (!m_gone && peak < softerThan)
            m_gone = start.time_since_epoch().count();
        if (peak > audible && peak < softerThan) {
            m_heard = start.time_since_epoch().count();
            m_armed = false;
        }
    }

    pa_simple *m_stream = nullptr;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_armed{false};
    std::atomic<Clock::rep> m_heard{0};
    std::atomic<Clock::rep> m_gone{0};
    std::atomic<float> m_softerThan{std::numeric_limits<float>::infinity()};
    std::thread m_thread;
};

// The program's soundfont; with LIEDOLO_BENCH_FULL_SOUNDFONT set, the whole
// General MIDI one, to compare against.
QString benchSoundfont()
{
    return qEnvironmentVariableIsSet("LIEDOLO_BENCH_FULL_SOUNDFONT") ? AudioEngine::defaultSoundfont()
                                                                     : AudioEngine::programSoundfont();
}

QString firstFile(const QString &folder, const QString &pattern)
{
    const QStringList files = QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
    return files.isEmpty() ? QString() : QDir(folder).filePath(files.first());
}

// ---- children: one measurement each, in a process of its own ---------------

// Runs the event loop for a while, sleeping when there is nothing to do.
void runFor(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the program as main() does until the start screen has been painted.
struct RunningProgram {
    std::unique_ptr<AudioEngine> engine = AudioEngine::createLive(benchSoundfont());
    Program program{*engine};
    Clock::time_point startPainted;

    class PaintWatch : public QObject {
    public:
        Clock::time_point *at = nullptr;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && *at == Clock::time_point())
                *at = Clock::now();
            return false;
        }
    } watch;

    RunningProgram()
    {
        watch.at = &startPainted;
        QObject::connect(&program.navigator(), &Navigator::shown, &program.navigator(), [this](Screen *screen) {
            if (screen->id() == ScreenId::frmStart)
                screen->installEventFilter(&watch);
        });
        program.begin();
        const auto until = Clock::now() + std::chrono::seconds(15);
        while (startPainted == Clock::time_point() && Clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
};

int childBare()
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    runFor(std::chrono::seconds(2));
    std::printf("%ld %ld\n", residentKb(), proportionalKb());
    return 0;
}

int childStartScreen()
{
    MonitorRecorder recorder;
    recorder.arm();
    RunningProgram run;
    const auto sound = recorder.heard(std::chrono::seconds(5));
    runFor(std::chrono::seconds(2));
    // Sound may even come before the paint; "none" when none came.
    if (sound)
        std::printf("%ld %.2f\n", residentKb(), ms(*sound - run.startPainted));
    else
        std::printf("%ld none\n", residentKb());
    return 0;
}

// A player page opened from the start screen, as a list's title does.
Screen *openPlayerPage(RunningProgram &run)
{
    Navigator &nav = run.program.navigator();
    run.program.session().runState().txtLied = QStringLiteral("1");
    Screen *page = nav.newCopy(ScreenId::frm1Luister);
    nav.move(nav.current(), page, Fate::Close);
    runFor(std::chrono::milliseconds(500));
    return page;
}

QString sungVersion() { return firstFile(QStringLiteral("Geluid3"), QStringLiteral("*.mp3")); }

int childPlayerPage()
{
    RunningProgram run;
    openPlayerPage(run);
    const QString sung = sungVersion();
    if (sung.isEmpty()) {
        std::fprintf(stderr, "no sung version in Geluid3: run from the program's folder\n");
        return 1;
    }
    run.program.session().music().playSong(sung);
    runFor(std::chrono::seconds(4));
    std::printf("%ld %ld\n", residentKb(), proportionalKb());
    return 0;
}

// The processor time of the program on a player page while the sung version
// plays, started as the child starts it: with its button, so that the words
// light up as it sings ("lit"), or from behind the page, so that they stay
// as they are ("unlit").
int childPlaying(bool lit)
{
    RunningProgram run;
    Screen *page = openPlayerPage(run);
    auto *button = page->findChild<QAbstractButton *>(QStringLiteral("cmdZang"));
    if (!button) {
        std::fprintf(stderr, "the player page has no button for the sung version\n");
        return 1;
    }
    if (lit) {
        button->click();
    } else {
        const QString sung = firstFile(QStringLiteral("Geluid3"), QStringLiteral("*.mp3"));
        run.program.session().music().playSong(sung);
    }
    runFor(std::chrono::seconds(2));
    const double own0 = cpuSeconds("self");
    const auto t0 = Clock::now();
    runFor(std::chrono::seconds(10));
    std::printf("%.4f\n", 100 * (cpuSeconds("self") - own0) / (ms(Clock::now() - t0) / 1000));
    return 0;
}

// How much of a core a process takes over 'measured', from 'settle' after
// the sound started on.
constexpr auto settle = std::chrono::seconds(1);
constexpr auto measured = std::chrono::seconds(10);

double cpuPercentOver(const std::string &pid)
{
    std::this_thread::sleep_for(settle);
    const double cpu0 = cpuSeconds(pid);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(measured);
    return 100 * (cpuSeconds(pid) - cpu0) / (ms(Clock::now() - t0) / 1000);
}

// The engine alone playing the sung version, as a player page plays it.
int childSung()
{
    auto engine = AudioEngine::createLive(benchSoundfont());
    engine->waitUntilReady();
    auto player = engine->createPlayer();
    player->setFileName(sungVersion());
    player->play();
    std::printf("%.4f\n", cpuPercentOver("self"));
    return 0;
}

// The engine alone playing "Vader Jacob" sung with practice settings
// ("practice:<percent>:<semitones>").
int childPractice(const QString &mode)
{
    const QStringList parts = mode.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return 2;
    auto engine = AudioEngine::createLive(benchSoundfont());
    engine->waitUntilReady();
    auto player = engine->createPlayer();
    player->setTempoPercent(parts[1].toInt());
    player->setTransposeSemitones(parts[2].toInt());
    player->setFileName(QStringLiteral("Geluid3/jacob.mp3"));
    player->play();
    std::printf("%.4f\n", cpuPercentOver("self"));
    return 0;
}

// The reference: mpg123 playing the same file, as often, to the same server.
double mpg123Cpu()
{
    QProcess mpg123;
    mpg123.start(QStringLiteral("mpg123"),
                 {QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("pulse"), QStringLiteral("--loop"),
                  QString::number(AudioEngine::playCount), sungVersion()});
    if (!mpg123.waitForStarted()) {
        std::fprintf(stderr, "mpg123 cannot be started: install it (scripts/install-deps.sh)\n");
        return std::nan("");
    }
    const double percent = cpuPercentOver(std::to_string(mpg123.processId()));
    mpg123.kill();
    mpg123.waitForFinished();
    return percent;
}

int childIdle(const std::string &serverPid)
{
    RunningProgram run;
    openPlayerPage(run);
    runFor(std::chrono::seconds(3)); // the background music's reverb has died away
    const double own0 = cpuSeconds("self"), server0 = cpuSeconds(serverPid);
    const auto t0 = Clock::now();
    runFor(std::chrono::seconds(10));
    const double seconds = ms(Clock::now() - t0) / 1000;
    std::printf("%.4f %.4f\n", 100 * (cpuSeconds("self") - own0) / seconds,
                100 * (cpuSeconds(serverPid) - server0) / seconds);
    return 0;
}

// ---- the parent -----------------------------------------------------------

// The figures a child printed; empty when it failed.
std::vector<double> runChild(const char *self, const QString &mode)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(self), {QStringLiteral("--child"), mode});
    child.waitForFinished(60000);
    const QStringList fields =
        QString::fromLocal8Bit(child.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {};
    std::vector<double> values;
    for (const QString &f : fields) {
        bool ok = false;
        const double value = f.toDouble(&ok);
        values.push_back(ok ? value : std::nan(""));
    }
    return values;
}

// The median of each of the figures a child prints, over 'runs' children.
std::vector<double> mediansOfChildren(const char *self, const QString &mode, size_t columns, int runs)
{
    std::vector<std::vector<double>> seen(columns);
    for (int r = 0; r < runs; ++r) {
        const auto values = runChild(self, mode);
        for (size_t c = 0; c < columns && c < values.size(); ++c)
            if (!std::isnan(values[c]))
                seen[c].push_back(values[c]);
    }
    std::vector<double> medians;
    for (const auto &v : seen)
        medians.push_back(median(v));
    return medians;
}

// A running stream with the engine's settings: silence, then from t0 a tone.
double openStreamReference(MonitorRecorder &recorder)
{
    QString error;
    auto output = AudioOutput::openSoundServer(rate, LiveOutput::serverBufferMs, &error);
    if (!output) {
        std::fprintf(stderr, "no sound server: %s\n", qPrintable(error));
        return -1;
    }
    std::vector<double> v;
    std::vector<float> silence(2 * 480, 0.0f), tone(2 * 480, 0.25f);
    for (int run = 0; run < 7; ++run) {
        for (int b = 0; b < 50; ++b)
            output->write(silence.data(), 480, &error);
        recorder.arm();
        const auto t0 = Clock::now();
        for (int b = 0; b < 20; ++b)
            output->write(tone.data(), 480, &error);
        if (auto heard = recorder.heard(std::chrono::seconds(2)))
            v.push_back(ms(*heard - t0));
    }
    return median(v);
}

double engineClickToSound(MonitorRecorder &recorder, const QString &song)
{
    auto engine = AudioEngine::createLive(benchSoundfont());
    engine->waitUntilReady();
    auto background = engine->createPlayer();
    auto songs = engine->createPlayer();
    songs->setFileName(song);
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // both synthesizers made
    std::vector<double> v;
    for (int run = 0; run < 7; ++run) {
        songs->stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // at rest
        recorder.arm();
        const auto t0 = Clock::now();
        songs->play();
        if (auto heard = recorder.heard(std::chrono::seconds(3)))
            v.push_back(ms(*heard - t0));
    }
    songs->stop();
    return median(v);
}

struct SwitchFigures {
    double oldHeardFor = 0; // ms from the click
    double newHeardAt = 0;  // ms from the click
};

// Another version chosen while one plays: a loud tone, then at the click a
// soft one on the same player, as the player page does it (stop, set the
// file, play). From the click: how long the loud one is still heard, and
// when the soft one is.
std::optional<SwitchFigures> engineSwitch(MonitorRecorder &recorder)
{
    auto engine = AudioEngine::createLive(benchSoundfont());
    engine->waitUntilReady();
    auto songs = engine->createPlayer();
    std::vector<double> oldFor, newAt;
    for (int run = 0; run < 7; ++run) {
        songs->stop();
        songs->setFileName(QStringLiteral(LIEDOLO_BENCH_LOUD_MP3));
        songs->play();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // well into it
        recorder.arm(0.2f);
        const auto t0 = Clock::now();
        songs->stop();
        songs->setFileName(QStringLiteral(LIEDOLO_BENCH_SOFT_MP3));
        songs->play();
        if (auto heard = recorder.heard(std::chrono::seconds(3)); heard && recorder.gone()) {
            oldFor.push_back(ms(*recorder.gone() - t0));
            newAt.push_back(ms(*heard - t0));
        }
    }
    songs->stop();
    if (oldFor.empty())
        return std::nullopt;
    return SwitchFigures{median(oldFor), median(newAt)};
}

double serverIdle(const std::string &serverPid)
{
    const double s0 = cpuSeconds(serverPid);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    return 100 * (cpuSeconds(serverPid) - s0) / (ms(Clock::now() - t0) / 1000);
}

// Practice settings against the song's own tempo and key, taking turns.
void practiceFigures(const char *self)
{
    struct Setting {
        const char *mode;
        const char *label;
    };
    const Setting settings[] = {
        {"practice:100:0", "CPU, sung \"Vader Jacob\", own tempo and key:     "},
        {"practice:75:0", "CPU, sung \"Vader Jacob\", tempo 75 %:           "},
        {"practice:100:-3", "CPU, sung \"Vader Jacob\", 3 semitones lower:    "},
    };
    std::vector<std::vector<double>> seen(std::size(settings));
    for (int run = 0; run < 3; ++run)
        for (size_t i = 0; i < std::size(settings); ++i)
            if (const auto figures = runChild(self, QString::fromLatin1(settings[i].mode)); figures.size() == 1)
                seen[i].push_back(figures[0]);
    const double own = median(seen[0]);
    for (size_t i = 0; i < std::size(settings); ++i)
        std::printf("%s%7.3f %% of a core (%+.3f)%s\n", settings[i].label, median(seen[i]), median(seen[i]) - own,
                    i == 0 ? "" : "   target <= +15");
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    prepareApplication(app);
    const std::string serverPid = qEnvironmentVariable("LIEDOLO_BENCH_SERVER_PID").toStdString();
    // The asset tree is the current folder, whatever folder the bench lies in.
    AssetRoots::pinForTests(QDir::currentPath(), QDir::currentPath());
    if (argc == 3 && std::string(argv[1]) == "--child") {
        const std::string mode = argv[2];
        if (mode == "bare")
            return childBare();
        if (mode == "start")
            return childStartScreen();
        if (mode == "player")
            return childPlayerPage();
        if (mode == "idle")
            return childIdle(serverPid);
        if (mode == "lit" || mode == "unlit")
            return childPlaying(mode == "lit");
        if (mode == "sung")
            return childSung();
        if (mode.starts_with("practice:"))
            return childPractice(QString::fromStdString(mode));
        return 2;
    }
    if (argc == 2 && std::string(argv[1]) == "--practice") {
        practiceFigures(argv[0]);
        return 0;
    }
    const QString song = firstFile(QStringLiteral("Geluid"), QStringLiteral("*.mid"));
    if (song.isEmpty() || serverPid.empty()) {
        std::fprintf(stderr, "run through lean_bench.sh, from the program's folder\n");
        return 2;
    }

    // A start-screen child prints its memory and its first sound's time; the
    // bare window and the player page their RSS and PSS.
    const std::vector<double> startFigures = mediansOfChildren(argv[0], QStringLiteral("start"), 2, 5);
    const std::vector<double> bareFigures = mediansOfChildren(argv[0], QStringLiteral("bare"), 2, 3);
    const std::vector<double> playerFigures = mediansOfChildren(argv[0], QStringLiteral("player"), 2, 3);
    const double bare = bareFigures[0] / 1024;
    const double start = startFigures[0] / 1024;
    const double player = playerFigures[0] / 1024;
    std::printf("RSS, bare Qt window (reference):                  %7.1f MiB\n", bare);
    std::printf("RSS, start screen:                                %7.1f MiB (%.1fx)\n", start, start / bare);
    std::printf("RSS, player page, sung version playing:           %7.1f MiB (%.1fx)   target <= 2x\n", player,
                player / bare);
    std::printf("PSS, bare Qt window (reference):                  %7.1f MiB\n", bareFigures[1] / 1024);
    std::printf("PSS, player page, sung version playing:           %7.1f MiB (%.1fx)\n", playerFigures[1] / 1024,
                playerFigures[1] / bareFigures[1]);

    const double firstSound = startFigures[1];
    std::printf("start screen painted -> first background sample:  %7.1f ms   target <= %d (buffer) + 20\n", firstSound,
                LiveOutput::serverBufferMs);

    {
        MonitorRecorder recorder;
        if (recorder.ok()) {
            const double reference = openStreamReference(recorder);
            const double click = engineClickToSound(recorder, song);
            std::printf("open stream -> first sample (reference):          %7.1f ms\n", reference);
            std::printf("play -> first sample, engine at rest:             %7.1f ms (%+.1f)   target <= +5\n", click,
                        click - reference);
            if (const auto switched = engineSwitch(recorder)) {
                std::printf("another version chosen: old one heard for         %7.1f ms\n", switched->oldHeardFor);
                std::printf("another version chosen: new one heard after       %7.1f ms (%+.1f)   target <= +20\n",
                            switched->newHeardAt, switched->newHeardAt - click);
            }
        }
    }

    // The two take turns, so that both see the same machine.
    std::vector<double> sung, reference;
    for (int run = 0; run < 3; ++run) {
        if (const auto figures = runChild(argv[0], QStringLiteral("sung")); figures.size() == 1)
            sung.push_back(figures[0]);
        reference.push_back(mpg123Cpu());
    }
    std::printf("CPU, mpg123 playing the sung version (reference): %7.3f %% of a core\n", median(reference));
    std::printf("CPU, the engine playing the sung version:         %7.3f %% of a core (%.1fx)   target <= 2x\n",
                median(sung), median(sung) / median(reference));

    const double serverAlone = serverIdle(serverPid);
    if (const auto idle = runChild(argv[0], QStringLiteral("idle")); idle.size() == 2) {
        std::printf("idle: sound server alone (reference):             %7.3f %% of a core\n", serverAlone);
        std::printf("idle: silent player page, program + server extra: %7.3f %% of a core (%.3f + %.3f)   "
                    "target <= 0.3\n",
                    idle[0] + idle[1] - serverAlone, idle[0], idle[1] - serverAlone);
    }
    const double unlit = mediansOfChildren(argv[0], QStringLiteral("unlit"), 1, 3)[0];
    const double lit = mediansOfChildren(argv[0], QStringLiteral("lit"), 1, 3)[0];
    std::printf("sung version playing, words as they are:          %7.2f %% of a core\n", unlit);
    std::printf("sung version playing, words lighting up:          %7.2f %% of a core (%+.2f)\n", lit, lit - unlit);
    return 0;
}
