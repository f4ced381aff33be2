#pragma once

#include "AudioEngine.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace liedolo::testing {

// A player that records what the screens ask of it and answers play states
// the way a real player would once its file is open.
class RecordingPlayer : public Player {
public:
    explicit RecordingPlayer(int initial = Stopped) : state(initial) {}
    void setFileName(const QString &path) override
    {
        file = path;
        calls << QStringLiteral("file ") + path;
    }
    void play() override
    {
        state = Playing;
        calls << QStringLiteral("play");
    }
    void stop() override
    {
        state = Stopped;
        calls << QStringLiteral("stop");
    }
    int playState() const override { return state; }
    std::optional<double> heardSeconds() const override { return state == Playing ? heard : std::nullopt; }
    void setTempoPercent(int percent) override { tempoPercent = percent; }
    void setTransposeSemitones(int semitones) override { transpose = semitones; }

    int state;
    std::optional<double> heard; // what a playing player says it is at
    QString file;
    QStringList calls;
    int tempoPercent = ownTempoPercent;
    int transpose = 0;
};

// Hands out recording players; the last two made are the session's.
class RecordingEngine : public AudioEngine {
public:
    std::unique_ptr<Player> createPlayer() override
    {
        auto player = std::make_unique<RecordingPlayer>();
        players.push_back(player.get());
        return player;
    }
    void render(float *, int) override {}
    bool waitUntilReady() override { return true; }

    RecordingPlayer &background() { return *players.at(players.size() - 2); }
    RecordingPlayer &songs() { return *players.at(players.size() - 1); }
    std::vector<RecordingPlayer *> players;
};

} // namespace liedolo::testing
