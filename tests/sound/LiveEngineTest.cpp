// The live engine where there is no sound server: one warning, and the
// players go on against the clock, so play counts still end.
#include "SoundTestSupport.h"

#include <QTemporaryDir>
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

} // namespace

TEST(LiveEngineWithoutSoundServer, WarnsOnceAndStillEndsAfterTenPasses)
{
    ::setenv("PULSE_SERVER", "unix:/nonexistent/liedolo-test/native", 1);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kort.mid"));
    writeFile(file, shortMidi(0.05, 0.1));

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

TEST(LiveEngine, DestroyingPlayersAndEngineWhileSoundingIsClean)
{
    ::setenv("PULSE_SERVER", "unix:/nonexistent/liedolo-test/native", 1);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lang.mid"));
    writeFile(file, shortMidi(2.0, 3.0));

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
