// The background-music policy over the session's two players.
#include "Music.h"
#include "Muziek.h"
#include "RecordingAudio.h"

#include <gtest/gtest.h>

using namespace liedolo;
using namespace liedolo::testing;

TEST(Muziek, StartSetsTheFileThenPlays)
{
    RecordingPlayer player;
    StartBackgroundMusic(player, QStringLiteral("/cd/Geluid/lovemedo.mid"));
    EXPECT_EQ(player.calls, QStringList({"file /cd/Geluid/lovemedo.mid", "play"}));
}

TEST(Muziek, ToggleStopsPlayingStartsStoppedAndLeavesOtherStatesAlone)
{
    const struct {
        int before;
        QStringList calls;
        int after;
    } cases[] = {
        {Playing, {"stop"}, Stopped},
        {Stopped, {"play"}, Playing},
        {Waiting, {}, Waiting}, // still opening its file: left alone
        {Paused, {}, Paused},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        RecordingPlayer player(c.before);
        ToggleBackgroundMusic(player);
        EXPECT_EQ(player.calls, c.calls);
        EXPECT_EQ(player.state, c.after);
    }
}

TEST(Music, TheBackgroundAndTheSongsHaveAPlayerEachAndSilenceStopsBoth)
{
    RecordingEngine engine;
    Music music(engine);
    ASSERT_EQ(engine.players.size(), 2u);
    music.startBackgroundMusic(QStringLiteral("/cd/Geluid/lovemedo.mid"));
    music.playSong(QStringLiteral("/cd/Geluid4/spin.mid"));
    music.playSong(std::nullopt); // no file of that kind: the player plays what it had
    EXPECT_EQ(&music.mediaPlayer1(), engine.players[0]);
    EXPECT_EQ(engine.songs().calls, QStringList({"stop", "file /cd/Geluid4/spin.mid", "play", "stop", "play"}));
    EXPECT_EQ(engine.songs().state, Playing);
    music.toggleBackgroundMusic();
    EXPECT_EQ(engine.background().state, Stopped);
    music.toggleBackgroundMusic();
    music.silence();
    EXPECT_EQ(engine.background().state, Stopped);
    EXPECT_EQ(engine.songs().state, Stopped);
}

TEST(MusicIntents, ArrivingAndLeavingMakeTheCallsTheScreensUsedToMake)
{
    using Arrival = MusicIntent::Arrival;
    using Leaving = MusicIntent::Leaving;
    const struct {
        const char *what;
        MusicIntent intent;
        bool arriving;
        bool fromMenu;
        int backgroundBefore;
        QStringList background, songs;
    } cases[] = {
        {"start screen built",
         {Arrival::StartBackground, {}, "/cd/Geluid/lovemedo.mid"},
         true,
         false,
         Stopped,
         {"file /cd/Geluid/lovemedo.mid", "play"},
         {}},
        // The toggle, then the stop: music switched off comes on and goes off again.
        {"player page built, music on", {Arrival::BackgroundOff, {}, {}}, true, false, Playing, {"stop", "stop"}, {}},
        {"player page built, music off", {Arrival::BackgroundOff, {}, {}}, true, false, Stopped, {"play", "stop"}, {}},
        {"player page built, music opening", {Arrival::BackgroundOff, {}, {}}, true, false, Waiting, {"stop"}, {}},
        {"tune page from the menu", {Arrival::BackgroundOffFromMenu, {}, {}}, true, true, Playing, {"stop"}, {}},
        {"tune page from the search", {Arrival::BackgroundOffFromMenu, {}, {}}, true, false, Playing, {}, {}},
        {"tune page closed", {{}, Leaving::StopSong, {}}, false, false, Playing, {}, {"stop"}},
        {"player page closed",
         {{}, Leaving::StopSongAndToggleBackground, {}},
         false,
         false,
         Stopped,
         {"play"},
         {"stop"}},
        {"last kind page closed, music on",
         {{}, Leaving::StopSongAndPlayBackground, {}},
         false,
         false,
         Playing,
         {"play"},
         {"stop"}},
        {"start screen closed", {{}, Leaving::Silence, {}}, false, false, Playing, {"stop"}, {"stop"}},
        {"menu, either way", {}, true, true, Playing, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingEngine engine;
        Music music(engine);
        engine.background().state = c.backgroundBefore;
        if (c.arriving)
            music.arrive(c.intent, c.fromMenu);
        else
            music.leave(c.intent);
        EXPECT_EQ(engine.background().calls, c.background);
        EXPECT_EQ(engine.songs().calls, c.songs);
    }
}
