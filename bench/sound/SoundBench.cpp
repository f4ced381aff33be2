// Sound benchmarks: prints medians over several runs of
//   - soundfont load time (the large General MIDI font),
//   - memory taken by the soundfont, once and with both players' synthesizers,
//   - play() to the first audible sample (|sample| > 1e-3), offline: counted
//     in rendered frames, so it is the engine's own latency without any output,
//   - program start: createLive() to the background music's first audible
//     block, the play being given before the soundfont has loaded,
//   - play() to the first audible block of the live mixer, in wall time (the
//     sound server's buffer of ~50 ms comes on top of this),
//   - processor time of the live engine while both players play MIDI,
//   - the longest time the live audio thread spent making one block while the
//     song player goes from a MIDI song to a sung MP3 (stop, file, play), as
//     on a player page; the output's 10 ms block is the budget.
//
// Run:  cmake --build <build dir> --target bench_sound && <build dir>/bin/bench_sound
// (with --longest-block only the last figure)
// (or wherever CMAKE_RUNTIME_OUTPUT_DIRECTORY puts it). Without a sound server
// the live figures are taken on the clock-paced silent output, after its one
// warning.
#include "AudioEngine.h"
#include "BenchSupport.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

using namespace liedolo;
using namespace liedolo::bench;

namespace {

const QString largeFont = QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2");
const QString midiFile = QStringLiteral(LIEDOLO_BENCH_MIDI);
const QString mp3File = QStringLiteral(LIEDOLO_BENCH_MP3);

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void soundfontLoad()
{
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        const auto t0 = Clock::now();
        auto engine = AudioEngine::createOffline(largeFont);
        engine->waitUntilReady();
        times.push_back(ms(Clock::now() - t0));
    }
    std::printf("soundfont load (FluidR3_GM), median of 5:      %8.1f ms\n", median(times));

    std::vector<double> returns;
    for (int run = 0; run < 5; ++run) {
        const auto t0 = Clock::now();
        auto engine = AudioEngine::createLive(largeFont);
        returns.push_back(ms(Clock::now() - t0));
        engine->waitUntilReady();
    }
    std::printf("createLive returns after, median of 5:          %8.3f ms\n", median(returns));
}

void soundfontMemory()
{
    const long before = residentKb();
    auto engine = AudioEngine::createOffline(largeFont);
    const long loaded = residentKb();
    auto background = engine->createPlayer();
    auto songs = engine->createPlayer();
    float block[2 * 480];
    engine->render(block, 480); // lets both players load their synthesizers
    const long players = residentKb();
    std::printf("memory: soundfont loaded                        %8.1f MB\n", (loaded - before) / 1024.0);
    std::printf("memory: + two players' synthesizers             %8.1f MB\n", (players - loaded) / 1024.0);
}

// Frames rendered from play() until the first sample above 1e-3.
double offlineFirstSound(const QString &file, const QString &font)
{
    auto engine = AudioEngine::createOffline(font);
    auto player = engine->createPlayer();
    float block[2 * 480];
    engine->render(block, 480);
    player->setFileName(file);
    player->play();
    for (int frames = 0; frames < 10 * AudioEngine::sampleRate; frames += 480) {
        engine->render(block, 480);
        for (int i = 0; i < 2 * 480; ++i)
            if (std::abs(block[i]) > 1e-3f)
                return 1000.0 * (frames + i / 2) / AudioEngine::sampleRate;
    }
    return -1;
}

void offlineLatency()
{
    for (const auto &[name, file] : {std::pair{"MIDI", midiFile}, std::pair{"MP3 ", mp3File}}) {
        std::vector<double> v;
        for (int run = 0; run < 5; ++run)
            v.push_back(offlineFirstSound(file, largeFont));
        std::printf("offline play -> first sound (%s), median of 5: %8.2f ms of audio\n", name, median(v));
    }
}

// As at program start: the engine is made and the background music played at
// once, long before the soundfont is loaded.
void liveStartup()
{
    std::vector<double> v;
    for (int run = 0; run < 3; ++run) {
        std::atomic<Clock::rep> heard{0};
        const auto t0 = Clock::now();
        auto engine = AudioEngine::createLive(largeFont);
        engine->setBlockObserver([&](const float *block, int frames) {
            for (int i = 0; i < 2 * frames && !heard; ++i)
                if (std::abs(block[i]) > 1e-3f)
                    heard = Clock::now().time_since_epoch().count();
        });
        auto background = engine->createPlayer();
        auto songs = engine->createPlayer();
        background->setFileName(midiFile);
        background->play();
        while (!heard && Clock::now() - t0 < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (heard)
            v.push_back(ms(Clock::duration(heard.load()) - t0.time_since_epoch()));
    }
    std::printf("live start-up: createLive -> background music audible, median of 3: %8.1f ms\n", median(v));
}

void liveLatencyAndLoad()
{
    auto engine = AudioEngine::createLive(largeFont);
    engine->waitUntilReady();
    std::atomic<bool> armed{false};
    std::atomic<Clock::rep> heard{0};
    engine->setBlockObserver([&](const float *block, int frames) {
        if (!armed)
            return;
        for (int i = 0; i < 2 * frames; ++i) {
            if (std::abs(block[i]) > 1e-3f) {
                heard = Clock::now().time_since_epoch().count();
                armed = false;
                return;
            }
        }
    });
    auto background = engine->createPlayer();
    auto songs = engine->createPlayer();
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // both synthesizers ready

    for (const auto &[name, file] : {std::pair{"MIDI", midiFile}, std::pair{"MP3 ", mp3File}}) {
        songs->setFileName(file);
        std::vector<double> v;
        for (int run = 0; run < 7; ++run) {
            songs->stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            heard = 0;
            armed = true;
            const auto t0 = Clock::now();
            songs->play();
            while (armed && Clock::now() - t0 < std::chrono::seconds(3))
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (heard)
                v.push_back(ms(Clock::duration(heard.load()) - t0.time_since_epoch()));
        }
        std::printf("live play -> first audible block (%s), median: %8.2f ms\n", name, median(v));
    }

    background->setFileName(midiFile);
    songs->setFileName(midiFile);
    background->play();
    songs->play();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double cpu0 = processCpuSeconds();
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double cpu = processCpuSeconds() - cpu0;
    std::printf("live, two MIDI players playing: %.1f%% of one core\n", 100.0 * cpu / (ms(Clock::now() - t0) / 1000.0));
}

// Drops the file from the page cache, so that the next read goes to the disk.
void evictFromPageCache(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// From a MIDI song to the sung version on the song player, as the player page
// does it; the longest block is taken from the stop until the MP3 has sounded
// for half a second. With 'fromDisk' the MP3 is not in the page cache.
void liveLongestBlockAtMp3Start(bool fromDisk)
{
    auto engine = AudioEngine::createLive(largeFont);
    engine->waitUntilReady();
    std::atomic<bool> measuring{false};
    std::atomic<Clock::rep> longest{0};
    std::atomic<bool> heard{false};
    engine->setBlockTimer([&](std::chrono::nanoseconds spent) {
        if (measuring && spent.count() > longest)
            longest = spent.count();
    });
    engine->setBlockObserver([&](const float *block, int frames) {
        if (!measuring || heard)
            return;
        for (int i = 0; i < 2 * frames; ++i)
            if (std::abs(block[i]) > 1e-3f) {
                heard = true;
                return;
            }
    });
    auto background = engine->createPlayer();
    auto songs = engine->createPlayer();
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // both synthesizers ready

    std::vector<double> v;
    for (int run = 0; run < 9; ++run) {
        songs->stop();
        songs->setFileName(midiFile);
        songs->play();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (fromDisk)
            evictFromPageCache(mp3File);
        longest = 0;
        heard = false;
        measuring = true;
        const auto t0 = Clock::now();
        songs->stop();
        songs->setFileName(mp3File);
        songs->play();
        while (!heard && Clock::now() - t0 < std::chrono::seconds(3))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        measuring = false;
        v.push_back(double(longest.load()) / 1e6);
    }
    songs->stop();
    std::printf("live, MIDI song -> sung MP3 (%s): longest block, median of 9: %8.3f ms (worst %.3f ms)\n",
                fromDisk ? "from disk" : "cached   ", median(v), *std::max_element(v.begin(), v.end()));
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // keep figures and warnings in order
    if (argc > 1 && std::string(argv[1]) == "--longest-block") {
        liveLongestBlockAtMp3Start(false);
        liveLongestBlockAtMp3Start(true);
        return 0;
    }
    soundfontLoad();
    soundfontMemory();
    offlineLatency();
    liveStartup();
    liveLatencyAndLoad();
    liveLongestBlockAtMp3Start(false);
    liveLongestBlockAtMp3Start(true);
    return 0;
}
