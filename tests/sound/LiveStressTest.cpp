// The live engine with its loader and audio threads running while one
// producer thread, as the interface thread does, starts, stops and replaces
// files on both players as fast as it can. Meant to run under
// ThreadSanitizer (with tsan.supp); any build must finish without deadlock.
#include "SoundTestSupport.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <climits>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

using namespace liedolo;
using namespace liedolo::test;
using Clock = std::chrono::steady_clock;

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool underThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool underThreadSanitizer = true;
#else
constexpr bool underThreadSanitizer = false;
#endif
#else
constexpr bool underThreadSanitizer = false;
#endif

// Ten seconds; a plain build may be given fewer in LIEDOLO_STRESS_SECONDS.
std::chrono::milliseconds stressDuration()
{
    double seconds = 10;
    if (const char *value = std::getenv("LIEDOLO_STRESS_SECONDS"); value && !underThreadSanitizer)
        seconds = std::clamp(std::atof(value), 0.1, 10.0);
    return std::chrono::milliseconds(std::lround(seconds * 1000));
}

bool waitUntil(const std::function<bool()> &condition, std::chrono::seconds deadline)
{
    const auto until = Clock::now() + deadline;
    while (!condition()) {
        if (Clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

TEST(LiveEngineStress, ProducerStartsStopsAndReplacesFilesOnBothPlayers)
{
    ::setenv("PULSE_SERVER", "unix:/nonexistent/liedolo-test/native", 1);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shortMid = dir.filePath(QStringLiteral("kort.mid"));
    const QString longMid = dir.filePath(QStringLiteral("lang.mid"));
    const QString brokenMid = dir.filePath(QStringLiteral("stuk.mid"));
    writeFile(shortMid, shortMidi(0.05, 0.1));
    writeFile(longMid, shortMidi(1.0, 2.0));
    writeFile(brokenMid, shortMidi(0.1, 0.25).left(30));
    const QStringList files = {
        shortMid,
        longMid,
        brokenMid,
        dir.filePath(QStringLiteral("ontbreekt.mp3")),
        QStringLiteral(LIEDOLO_FIXTURE_DIR "/sine44k_stereo.mp3"),
        QStringLiteral(LIEDOLO_FIXTURE_DIR "/sine22k_mono.mp3"),
        QStringLiteral(LIEDOLO_FIXTURE_DIR "/sine48k_mono.mp3"),
    };

    WarningCatcher warnings; // the broken and missing files warn; that is all they may do
    auto engine = AudioEngine::createLive(testSoundfont());
    std::atomic<long> blocks{0};
    engine->setBlockObserver([&](const float *, int) { ++blocks; });

    long operations = 0;
    bool endedStopped = false, playsAfterwards = false, mixesOn = false;
    std::thread producer([&] {
        std::unique_ptr<Player> players[2] = {engine->createPlayer(), engine->createPlayer()};
        QRandomGenerator random(20240601);
        const auto until = Clock::now() + stressDuration();
        auto nextReplacement = Clock::now();
        while (Clock::now() < until) {
            Player &player = *players[random.bounded(2)];
            switch (random.bounded(8)) {
            case 0:
            case 1:
            case 2: // a page plays a file: stop, file, play
                player.stop();
                player.setFileName(files[random.bounded(int(files.size()))]);
                player.play();
                break;
            case 3:
            case 4: player.stop(); break;
            case 5: player.play(); break;
            default: (void)player.playState(); break;
            }
            ++operations;
            // Now and then a player goes away and a new one takes its place.
            if (Clock::now() >= nextReplacement) {
                players[random.bounded(2)] = engine->createPlayer();
                nextReplacement = Clock::now() + std::chrono::milliseconds(50);
            }
        }
        for (auto &player : players)
            player->stop();
        endedStopped =
            waitUntil([&] { return players[0]->playState() == Stopped && players[1]->playState() == Stopped; },
                      std::chrono::seconds(10));
        players[0]->setFileName(longMid);
        players[0]->play();
        playsAfterwards = waitUntil([&] { return players[0]->playState() == Playing; }, std::chrono::seconds(30));
        // The audio thread still mixes while a player sounds: it was never
        // left waiting on anything.
        const long before = blocks;
        mixesOn = waitUntil([&] { return blocks > before + 5; }, std::chrono::seconds(10));
    });
    producer.join();

    RecordProperty("operations", int(std::min<long>(operations, INT32_MAX)));
    EXPECT_GT(operations, 1000);
    EXPECT_TRUE(endedStopped);
    EXPECT_TRUE(playsAfterwards);
    EXPECT_TRUE(mixesOn);
    engine.reset();
    // A player replaced every 50 ms outruns a loader that is slowed down by
    // the sanitizer on a busy machine: the players beyond the limit stay
    // silent with a warning, which is the engine working as meant.
    for (const QString &warning : warnings.messages())
        EXPECT_TRUE(warning.contains(QLatin1String("stuk.mid")) || warning.contains(QLatin1String("ontbreekt.mp3")) ||
                    warning.contains(QLatin1String("no sound output")) ||
                    warning.contains(QLatin1String("more than 32 players")))
            << warning.toStdString();
}
