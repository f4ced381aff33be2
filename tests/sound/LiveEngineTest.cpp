// The live engine where there is no sound server: one warning, and the
// players go on against the clock, so play counts still end.
#include "SoundTestSupport.h"

#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

using namespace liedolo;
using namespace liedolo::test;

namespace {

// Polls until 'state' is seen or a generous deadline passes; returns whether it was seen.
bool waitForState(const Player &player, int state, std::chrono::seconds deadline)
{
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (player.playState() != state) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Every live engine here finds no sound server and plays against the clock.
class LiveEngine : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("PULSE_SERVER", "unix:/nonexistent/liedolo-test/native", 1); }

    // A short MIDI file (see shortMidi) in a folder of the test's own.
    QString midiFile(const char *name, double noteSeconds, double passSeconds)
    {
        const QString file = m_dir.filePath(QString::fromLatin1(name));
        writeFile(file, shortMidi(noteSeconds, passSeconds));
        return file;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LiveEngine, WithoutASoundServerWarnsOnceAndStillEndsAfterTenPasses)
{
    const QString file = midiFile("kort.mid", 0.05, 0.1);

    WarningCatcher warnings;
    auto engine = AudioEngine::createLive(testSoundfont());
    auto player = engine->createPlayer();
    player->setFileName(file);
    player->play();
    // The soundfont is still loading: the player is opening its file.
    EXPECT_EQ(player->playState(), Waiting);

    ASSERT_TRUE(waitForState(*player, Playing, std::chrono::seconds(10)));
    ASSERT_TRUE(waitForState(*player, Stopped, std::chrono::seconds(10)));

    // Again, and this time the engine goes away while the player sounds.
    player->play();
    ASSERT_TRUE(waitForState(*player, Playing, std::chrono::seconds(10)));
    engine.reset();

    ASSERT_EQ(warnings.messages().size(), 1) << warnings.messages().join(" | ").toStdString();
    EXPECT_TRUE(warnings.messages()[0].contains(QLatin1String("no sound output")));
}

TEST_F(LiveEngine, DestroyingPlayersAndEngineWhileSoundingIsClean)
{
    const QString file = midiFile("lang.mid", 2.0, 3.0);

    auto engine = AudioEngine::createLive(testSoundfont());
    auto background = engine->createPlayer();
    auto songs = engine->createPlayer();
    background->setFileName(file);
    songs->setFileName(QStringLiteral(LIEDOLO_SINE_MP3));
    background->play();
    songs->play();
    ASSERT_TRUE(waitForState(*background, Playing, std::chrono::seconds(10)));
    ASSERT_TRUE(waitForState(*songs, Playing, std::chrono::seconds(10)));
    songs.reset();
    engine.reset();
    // A player that outlives its engine stays harmless.
    background->stop();
    background->play();
    EXPECT_NE(background->playState(), Playing);
}

// With both players stopped the audio thread mixes nothing (the stream is
// corked, the silent output not paced); a play wakes it at once, and the
// play count still holds.
TEST_F(LiveEngine, MixesNothingWhileNothingPlaysAndWakesOnPlay)
{
    const QString file = midiFile("kort.mid", 0.05, 0.1);

    WarningCatcher warnings;
    auto engine = AudioEngine::createLive(testSoundfont());
    std::atomic<long> blocks{0};
    engine->setBlockObserver([&](const float *, int) { ++blocks; });
    auto background = engine->createPlayer();
    auto songs = engine->createPlayer();
    ASSERT_TRUE(engine->waitUntilReady());

    auto mixingStops = [&] {
        // Settled once no block comes for a good while (a stop is carried
        // out within a block; the loader may still attach a player).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            const long before = blocks;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (blocks == before)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(mixingStops());

    songs->setFileName(file);
    songs->play();
    ASSERT_TRUE(waitForState(*songs, Playing, std::chrono::seconds(10)));
    ASSERT_TRUE(waitForState(*songs, Stopped, std::chrono::seconds(10)));
    // Ten passes of 0.1 s were mixed, against the clock.
    EXPECT_GE(blocks.load(), 100);

    songs->play();
    ASSERT_TRUE(waitForState(*songs, Playing, std::chrono::seconds(10)));
    songs->stop();
    EXPECT_TRUE(mixingStops());
}

// Pausing the stream drops what the sound server still holds. After a stop
// that is wanted; after a song that ran out by itself it would be the song's
// last moments, so a buffer's length of silence follows them first.
TEST_F(LiveEngine, ASongThatRunsOutIsHeardToTheEndAStopEndsAtOnce)
{
    auto engine = AudioEngine::createLive(testSoundfont());
    std::atomic<long> blocks{0}, lastSounding{-1};
    engine->setBlockObserver([&](const float *audio, int frames) {
        const long block = blocks++;
        if (std::any_of(audio, audio + 2 * frames, [](float sample) { return sample != 0.0f; }))
            lastSounding = block;
    });
    auto songs = engine->createPlayer();
    ASSERT_TRUE(engine->waitUntilReady());
    const auto silentBlocksAtTheEnd = [&] {
        // Settled once no block comes for a good while.
        for (long before = -1; before != blocks;) {
            before = blocks;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return blocks - 1 - lastSounding;
    };
    const long bufferBlocks = AudioEngine::outputBufferMs / 10;

    songs->setFileName(QStringLiteral(LIEDOLO_SINE_MP3)); // ten passes of 0.5 s
    songs->play();
    ASSERT_TRUE(waitForState(*songs, Playing, std::chrono::seconds(10)));
    ASSERT_TRUE(waitForState(*songs, Stopped, std::chrono::seconds(20)));
    EXPECT_GE(silentBlocksAtTheEnd(), bufferBlocks);

    songs->play();
    ASSERT_TRUE(waitForState(*songs, Playing, std::chrono::seconds(10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    songs->stop();
    EXPECT_LE(silentBlocksAtTheEnd(), 1);
}
