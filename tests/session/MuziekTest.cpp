#include "Muziek.h"

#include <gtest/gtest.h>

using namespace liedolo;

namespace {

class RecordingPlayer : public Player {
public:
    explicit RecordingPlayer(int state) : state(state) {}
    void setFileName(const QString &path) override { calls.push_back("file " + path.toStdString()); }
    void play() override { calls.push_back("play"); }
    void stop() override { calls.push_back("stop"); }
    int playState() const override { return state; }

    int state;
    std::vector<std::string> calls;
};

} // namespace

TEST(Muziek, StartSetsTheFileThenPlays)
{
    RecordingPlayer player(Stopped);
    StartBackgroundMusic(player, QStringLiteral("/cd/Geluid/lovemedo.mid"));
    EXPECT_EQ(player.calls, (std::vector<std::string>{"file /cd/Geluid/lovemedo.mid", "play"}));
}

TEST(Muziek, ToggleStopsPlayingStartsStoppedAndLeavesOtherStatesAlone)
{
    const struct {
        int state;
        std::vector<std::string> calls;
    } cases[] = {
        {Playing, {"stop"}},
        {Stopped, {"play"}},
        {Waiting, {}},
        {Paused, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        RecordingPlayer player(c.state);
        ToggleBackgroundMusic(player);
        EXPECT_EQ(player.calls, c.calls);
    }
}
