// MIDI playback through the offline engine: the same mixer and command
// handling as the live engine, rendered block by block.
#include "SoundTestSupport.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace liedolo;
using namespace liedolo::test;

namespace {

constexpr double blockSeconds = 0.01; // the offline engine's default block

class MidiPlayback : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        shortFile = dir.filePath(QStringLiteral("kort.mid"));
        writeFile(shortFile, shortMidi(noteSeconds, passSeconds));
        engine = AudioEngine::createOffline(testSoundfont());
        ASSERT_TRUE(engine->waitUntilReady());
    }

    static constexpr double noteSeconds = 0.1;
    static constexpr double passSeconds = 0.25;
    QTemporaryDir dir;
    QString shortFile;
    std::unique_ptr<AudioEngine> engine;
};

} // namespace

TEST_F(MidiPlayback, SoundsAfterPlayAndFallsSilentAtOnceOnStop)
{
    auto player = engine->createPlayer();
    player->setFileName(shortFile);
    player->play();
    EXPECT_EQ(player->playState(), Waiting); // nothing rendered yet: the command is still queued

    const auto playing = render(*engine, 0.08);
    EXPECT_GT(peak(playing), 0.01f);
    EXPECT_EQ(player->playState(), Playing);

    player->stop();
    EXPECT_EQ(player->playState(), Stopped);
    const auto stopped = render(*engine, 0.5);
    EXPECT_LT(peak(stopped), 1e-3f);
    EXPECT_EQ(player->playState(), Stopped);
}

// Ten passes, counted by their note onsets, with the player Playing all
// through them (also between passes) and Stopped by itself right after the
// tenth.
TEST_F(MidiPlayback, PlaysTheFileTenTimesThenStopsByItself)
{
    auto player = engine->createPlayer();
    player->setFileName(shortFile);
    player->play();

    std::vector<float> blockPeaks;
    std::vector<int> states;
    for (int b = 0; b < int(std::lround(4.0 / blockSeconds)); ++b) {
        const auto block = render(*engine, blockSeconds);
        blockPeaks.push_back(peak(block));
        states.push_back(player->playState());
    }

    std::vector<double> onsets;
    for (size_t b = 1; b < blockPeaks.size(); ++b) {
        if (blockPeaks[b] > 0.01f && blockPeaks[b] > 4 * blockPeaks[b - 1])
            onsets.push_back(double(b) * blockSeconds);
    }
    if (blockPeaks[0] > 0.01f)
        onsets.insert(onsets.begin(), 0.0);
    ASSERT_EQ(onsets.size(), size_t(AudioEngine::playCount));
    for (size_t k = 0; k < onsets.size(); ++k)
        EXPECT_NEAR(onsets[k], double(k) * passSeconds, 0.015) << "pass " << k;

    const double end = AudioEngine::playCount * passSeconds;
    const size_t firstStopped = size_t(std::find(states.begin(), states.end(), int(Stopped)) - states.begin());
    EXPECT_NEAR(double(firstStopped) * blockSeconds, end, 0.015);
    for (size_t b = 0; b < states.size(); ++b)
        ASSERT_EQ(states[b], b < firstStopped ? Playing : Stopped) << "block " << b;
}

// The synthesizer starts notes on its own 64-sample grid, so a restart may lag
// a fresh start by less than that; otherwise the two must be the same sound.
TEST_F(MidiPlayback, PlayAgainStartsFromTheBeginning)
{
    auto reference = AudioEngine::createOffline(testSoundfont());
    auto fresh = reference->createPlayer();
    fresh->setFileName(shortFile);
    fresh->play();
    const auto expected = render(*reference, 0.3);

    auto player = engine->createPlayer();
    player->setFileName(shortFile);
    for (const char *how : {"while playing", "after stop"}) {
        SCOPED_TRACE(how);
        player->play();
        render(*engine, 0.17);
        if (std::string(how) == "after stop") {
            player->stop();
            render(*engine, 0.1);
        }
        player->play();
        const auto again = render(*engine, 0.3);

        float best = 1;
        for (int lag = 0; lag < 64; ++lag) {
            float worst = 0;
            for (size_t i = 0; i + 2 * size_t(lag) < again.size(); ++i)
                worst = std::max(worst, std::abs(again[i + 2 * size_t(lag)] - expected[i]));
            best = std::min(best, worst);
        }
        EXPECT_LT(best, 1e-4f);
    }
}

// Two players sound at once and their sum is what comes out; a player
// destroyed while sounding leaves nothing behind.
TEST_F(MidiPlayback, PlayersMixAndAGonePlayerLeavesNoSound)
{
    const QString mp3 = QStringLiteral(LIEDOLO_SINE_MP3);
    auto renderWith = [&](bool midi, bool sine, bool dropMidiHalfway) {
        auto e = AudioEngine::createOffline(testSoundfont());
        auto background = e->createPlayer();
        auto songs = e->createPlayer();
        if (midi) {
            background->setFileName(shortFile);
            background->play();
        }
        if (sine) {
            songs->setFileName(mp3);
            songs->play();
        }
        auto audio = render(*e, 0.2);
        if (dropMidiHalfway)
            background.reset();
        const auto rest = render(*e, 0.4);
        audio.insert(audio.end(), rest.begin(), rest.end());
        return audio;
    };
    const auto midiOnly = renderWith(true, false, false);
    const auto sineOnly = renderWith(false, true, false);
    const auto both = renderWith(true, true, false);
    const auto dropped = renderWith(true, true, true);

    ASSERT_GT(peak(midiOnly), 0.01f);
    ASSERT_GT(peak(sineOnly), 0.1f);
    float mixError = 0, dropError = 0;
    const size_t half = size_t(2 * frames(0.2));
    for (size_t i = 0; i < both.size(); ++i) {
        mixError = std::max(mixError, std::abs(both[i] - (midiOnly[i] + sineOnly[i])));
        const float expected = i < half ? midiOnly[i] + sineOnly[i] : sineOnly[i];
        dropError = std::max(dropError, std::abs(dropped[i] - expected));
    }
    EXPECT_LT(mixError, 1e-5f);
    EXPECT_LT(dropError, 1e-5f);
}
