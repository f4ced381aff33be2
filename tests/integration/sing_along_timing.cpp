// Plays a version of a song live, as a player page does, with its timed
// words lighting up in a lyrics box, and records the sound server's sink
// meanwhile. Then it compares when each syllable lit with when it was heard:
// the song is found in the recording, each syllable's onset is looked for
// there (the largest rise of loudness near where the version sings it), and
// its moment at the sink set against the moment it lit. The sink's monitor
// hands over the sound as the sink makes it; it is heard as much later as
// the sink says it has made ahead, which is asked of it as it plays.
//
// Usage: sing_along_timing <sound> <timed words (.lrc)> <seconds to follow>
//            <sink> <bound for the median ms> <bound for the worst ms>
// Run in the folder holding the sounds. Exit status 0 within both bounds,
// 1 beyond, 2 when the check cannot be made.
#include "AudioEngine.h"
#include "Music.h"
#include "RecordingSupport.h"
#include "SingAlong.h"
#include "TimedLyrics.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/thread-mainloop.h>
#include <pulse/simple.h>
#include <string>
#include <thread>

namespace {

using namespace recording;
using Clock = std::chrono::steady_clock;

constexpr long hopFrames = rate / 1000;
constexpr long windowFrames = 10 * hopFrames;
// A syllable's onset is looked for this far either side of its time.
constexpr long searchFrames = 60 * hopFrames;

// Records a sink's monitor in pieces of a millisecond, each with the moment
// its first frame was at the sink.
class SinkRecorder {
public:
    static constexpr int pieceFrames = 48;

    SinkRecorder(const std::string &sink, double seconds)
    {
        pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, uint32_t(rate), 2};
        pa_buffer_attr attr{};
        attr.maxlength = uint32_t(-1);
        attr.fragsize = pieceFrames * 2 * sizeof(float);
        int err = 0;
        m_stream = pa_simple_new(nullptr, "liedolo-test", PA_STREAM_RECORD, (sink + ".monitor").c_str(), "monitor",
                                 &spec, nullptr, &attr, &err);
        if (!m_stream) {
            std::fprintf(stderr, "cannot record %s: %s\n", sink.c_str(), pa_strerror(err));
            return;
        }
        const size_t pieces = size_t(seconds * rate / pieceFrames);
        m_audio.resize(pieces * 2 * pieceFrames);
        m_pieceAt.resize(pieces);
        m_latencyUs.resize(pieces);
        m_thread = std::thread([this] { run(); });
    }
    ~SinkRecorder()
    {
        stop();
        if (m_stream)
            pa_simple_free(m_stream);
    }
    bool ok() const { return m_stream != nullptr; }
    void stop()
    {
        m_quit = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // After stop().
    const std::vector<float> &audio() const { return m_audio; }
    // What the recording stream said it held back, over the pieces read.
    std::vector<double> latenciesMs() const
    {
        std::vector<double> out;
        for (size_t i = 0; i < m_latencyUs.size() && m_pieceAt[i] != Clock::time_point(); ++i)
            out.push_back(m_latencyUs[i] / 1000);
        return out;
    }
    Clock::time_point atSink(long frame) const
    {
        return m_pieceAt[size_t(frame / pieceFrames)] +
               std::chrono::microseconds(1000000LL * (frame % pieceFrames) / rate);
    }

private:
    void run()
    {
        for (size_t piece = 0; piece < m_pieceAt.size() && !m_quit; ++piece) {
            int err = 0;
            float *into = m_audio.data() + piece * 2 * pieceFrames;
            if (pa_simple_read(m_stream, into, 2 * pieceFrames * sizeof(float), &err) < 0)
                break;
            const auto now = Clock::now();
            m_latencyUs[piece] = double(pa_simple_get_latency(m_stream, &err));
            const auto back = std::chrono::microseconds(int64_t(m_latencyUs[piece]) + 1000000LL * pieceFrames / rate);
            m_pieceAt[piece] = now - back;
        }
    }

    pa_simple *m_stream = nullptr;
    std::vector<float> m_audio;
    std::vector<Clock::time_point> m_pieceAt;
    std::vector<double> m_latencyUs;
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

// How far ahead of its playing the sink has made its sound, asked of the
// server every few milliseconds: the monitor hands over the sound as the
// sink makes it, and it is heard that much later.
class SinkLatencyWatcher {
public:
    explicit SinkLatencyWatcher(const std::string &sink) : m_sink(sink), m_loop(pa_threaded_mainloop_new())
    {
        pa_threaded_mainloop_start(m_loop);
        pa_threaded_mainloop_lock(m_loop);
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "liedolo-test");
        pa_context_set_state_callback(
            m_context,
            [](pa_context *, void *loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0); },
            m_loop);
        pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
        while (PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)) &&
               pa_context_get_state(m_context) != PA_CONTEXT_READY)
            pa_threaded_mainloop_wait(m_loop);
        m_ok = pa_context_get_state(m_context) == PA_CONTEXT_READY;
        pa_threaded_mainloop_unlock(m_loop);
        if (m_ok)
            m_thread = std::thread([this] { run(); });
    }
    ~SinkLatencyWatcher()
    {
        stop();
        pa_threaded_mainloop_stop(m_loop);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        pa_threaded_mainloop_free(m_loop);
    }
    bool ok() const { return m_ok; }
    void stop()
    {
        m_quit = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // After stop(): the sink's latency last asked before 'at'.
    std::chrono::microseconds latencyAt(Clock::time_point at) const
    {
        auto after = std::upper_bound(m_asked.begin(), m_asked.end(), at,
                                      [](Clock::time_point t, const Asked &a) { return t < a.at; });
        return after == m_asked.begin() ? std::chrono::microseconds(0) : std::prev(after)->latency;
    }

private:
    struct Asked {
        Clock::time_point at;
        std::chrono::microseconds latency;
    };

    void run()
    {
        while (!m_quit) {
            pa_threaded_mainloop_lock(m_loop);
            m_answer = -1;
            pa_operation *operation = pa_context_get_sink_info_by_name(
                m_context, m_sink.c_str(),
                [](pa_context *, const pa_sink_info *info, int eol, void *self) {
                    auto *watcher = static_cast<SinkLatencyWatcher *>(self);
                    if (!eol && info)
                        watcher->m_answer = int64_t(info->latency);
                    pa_threaded_mainloop_signal(watcher->m_loop, 0);
                },
                this);
            while (operation && pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
                pa_threaded_mainloop_wait(m_loop);
            if (operation)
                pa_operation_unref(operation);
            if (m_answer >= 0)
                m_asked.push_back({Clock::now(), std::chrono::microseconds(m_answer)});
            pa_threaded_mainloop_unlock(m_loop);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string m_sink;
    pa_threaded_mainloop *m_loop;
    pa_context *m_context = nullptr;
    bool m_ok = false;
    int64_t m_answer = -1;
    std::vector<Asked> m_asked;
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

// The box holds the timed lines as the lyrics do: verses parted by an empty line.
QString lyricsOf(const liedolo::TimedLyrics &words)
{
    QStringList lines;
    for (const liedolo::TimedLine &line : words.lines()) {
        if (line.opensStanza && !lines.isEmpty())
            lines << QString();
        lines << line.text();
    }
    return lines.join(QLatin1Char('\n'));
}

struct Lit {
    Clock::time_point at;
    double sungSeconds = 0;
};

// The energy of the sound's changes (a first difference: the low notes of the
// accompaniment count for little, the voice's consonants and vowels for much).
double energy(const std::vector<float> &audio, long from)
{
    double sum = 0;
    for (long i = 2 * std::max(1L, from); i < 2 * (from + windowFrames) && i < long(audio.size()); ++i) {
        const double change = double(audio[size_t(i)]) - audio[size_t(i - 2)];
        sum += change * change;
    }
    return sum;
}

// The frame near 'around' where the sound grows loudest from one window to
// the next.
long onsetNear(const std::vector<float> &audio, long around)
{
    long best = around;
    double bestRise = -1;
    for (long at = around - searchFrames; at <= around + searchFrames; at += hopFrames) {
        const double rise = std::log10(energy(audio, at) + 1e-9) - std::log10(energy(audio, at - windowFrames) + 1e-9);
        if (rise > bestRise) {
            bestRise = rise;
            best = at;
        }
    }
    return best;
}

// Plays the sound with its words following it; the syllables as they lit.
std::vector<Lit> playAndLight(const QString &sound, const liedolo::TimedLyrics &words, double seconds,
                              Clock::time_point *played)
{
    auto engine = liedolo::AudioEngine::createLive(liedolo::AudioEngine::programSoundfont());
    engine->waitUntilReady();
    liedolo::Music music(*engine);
    QPlainTextEdit box;
    box.setPlainText(lyricsOf(words));
    box.resize(600, 400);
    box.show();
    liedolo::SingAlong singAlong(&box);
    std::vector<Lit> lit;
    QObject::connect(&singAlong, &liedolo::SingAlong::lit, [&](int line, int syllable) {
        if (syllable >= 0)
            lit.push_back({Clock::now(), words.lines()[size_t(line)].syllables[size_t(syllable)].start});
    });
    *played = Clock::now();
    music.playSong(sound);
    liedolo::Player &songs = music.mediaPlayer2();
    singAlong.follow(
        words, [&songs] { return songs.heardSeconds(); }, Qt::darkBlue);
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    songs.stop();
    return lit;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s <sound> <timed words> <seconds> <sink> <median ms> <worst ms>\n", argv[0]);
        return 2;
    }
    const QString sound = QString::fromLocal8Bit(argv[1]);
    const double seconds = std::atof(argv[3]);
    QString error;
    const auto words = liedolo::TimedLyrics::read(QString::fromLocal8Bit(argv[2]), &error);
    if (!words) {
        std::printf("%s: %s\n", argv[2], qPrintable(error));
        return 2;
    }
    SinkRecorder recorder(argv[4], seconds + 2);
    SinkLatencyWatcher sinkLatency(argv[4]);
    if (!recorder.ok() || !sinkLatency.ok())
        return 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(600)); // a quiet before the song, to find it by
    Clock::time_point played;
    const std::vector<Lit> lit = playAndLight(sound, *words, seconds, &played);
    recorder.stop();
    sinkLatency.stop();
    if (lit.empty()) {
        std::printf("%s: no syllable lit\n", argv[1]);
        return 1;
    }

    const std::vector<float> reference = renderOffline(sound, int((lit.back().sungSeconds + 2) * rate));
    const long start = findStart(recorder.audio(), reference, 0);
    if (start < 0) {
        std::printf("%s is not found in the recording\n", argv[1]);
        return 2;
    }
    // A gap in the sound (the stream ran dry) moves the rest of the song, and
    // the words lit with it: each syllable is looked for where its part of
    // the song was heard.
    const std::vector<Stretch> heardStretches =
        stretches(recorder.audio(), start, reference, std::lround(lit.back().sungSeconds * rate) + rate / 2);
    std::vector<double> late, apart;
    for (const Lit &l : lit) {
        const long heard = onsetNear(recorder.audio(), liveFrameOf(heardStretches, std::lround(l.sungSeconds * rate)));
        const Clock::time_point made = recorder.atSink(heard);
        late.push_back(std::chrono::duration<double, std::milli>(l.at - (made + sinkLatency.latencyAt(made))).count());
        apart.push_back(std::fabs(late.back()));
    }
    // Where a run goes wrong, these tell the engine's side from the recorder's.
    std::vector<double> litAfterPlay;
    for (const Lit &l : lit)
        litAfterPlay.push_back(std::chrono::duration<double, std::milli>(l.at - played).count() - 1000 * l.sungSeconds);
    const std::vector<double> recorderMs = recorder.latenciesMs();
    for (size_t i = 1; i < heardStretches.size(); ++i)
        std::printf("  a gap of %.1f ms in the sound %.3f s into the song\n",
                    1000.0 * double(heardStretches[i].liveStart - heardStretches[i - 1].liveStart) / rate,
                    double(heardStretches[i].songFrame) / rate);
    std::printf("  lit a median %.1f ms after its time from the play command; the song heard from %.1f ms after it; "
                "the recorder held back %.1f ms at the median, %.1f at most\n",
                median(litAfterPlay),
                std::chrono::duration<double, std::milli>(recorder.atSink(start) - played).count(), median(recorderMs),
                *std::max_element(recorderMs.begin(), recorderMs.end()));
    const double medianApart = median(apart), worst = *std::max_element(apart.begin(), apart.end());
    std::printf("%s: %zu syllables lit; lit against heard: median %.1f ms apart, worst %.1f ms, median %.1f ms late "
                "(bounds %s and %s ms)\n",
                argv[1], late.size(), medianApart, worst, median(late), argv[5], argv[6]);
    return medianApart <= std::atof(argv[5]) && worst <= std::atof(argv[6]) ? 0 : 1;
}
