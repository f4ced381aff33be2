// MIDI playback through the offline engine: the same mixer and command
// handling as the live engine, rendered block by block.
#include "PeakLimiter.h"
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
    // What the output limiter holds back (a millisecond) still comes out.
    const auto stopped = render(*engine, 0.5);
    EXPECT_LT(peak(stopped, double(PeakLimiter::lookaheadFrames) / AudioEngine::sampleRate, 0.5), 1e-3f);
    EXPECT_EQ(player->playState(), Stopped);
}

namespace {

// Per 10 ms block: the loudest sample and the player's state after it.
struct Trace {
    std::vector<float> peaks;
    std::vector<int> states;

    // Times at which a note starts: a block much louder than the one before.
    std::vector<double> onsets() const
    {
        std::vector<double> times;
        for (size_t b = 0; b < peaks.size(); ++b)
            if (peaks[b] > 0.01f && (b == 0 || peaks[b] > 4 * peaks[b - 1]))
                times.push_back(double(b) * blockSeconds);
        return times;
    }
    double firstStopped() const
    {
        return double(std::find(states.begin(), states.end(), int(Stopped)) - states.begin()) * blockSeconds;
    }
};

Trace trace(AudioEngine &engine, const Player &player, double seconds)
{
    Trace t;
    for (int b = 0; b < int(std::lround(seconds / blockSeconds)); ++b) {
        t.peaks.push_back(peak(render(engine, blockSeconds)));
        t.states.push_back(player.playState());
    }
    return t;
}

// Ten passes, counted by their note onsets, with the player Playing all
// through them (also between passes) and Stopped by itself right after the
// tenth.
void expectTenPassesFromTheStart(const Trace &t, double passSeconds)
{
    const std::vector<double> onsets = t.onsets();
    ASSERT_EQ(onsets.size(), size_t(AudioEngine::playCount));
    for (size_t k = 0; k < onsets.size(); ++k)
        EXPECT_NEAR(onsets[k], double(k) * passSeconds, 0.015) << "pass " << k;

    const double stoppedAt = t.firstStopped();
    EXPECT_NEAR(stoppedAt, AudioEngine::playCount * passSeconds, 0.015);
    for (size_t b = 0; b < t.states.size(); ++b)
        ASSERT_EQ(t.states[b], double(b) * blockSeconds < stoppedAt ? Playing : Stopped) << "block " << b;
}

} // namespace

TEST_F(MidiPlayback, PlaysTheFileTenTimesThenStopsByItself)
{
    auto player = engine->createPlayer();
    player->setFileName(shortFile);
    player->play();
    expectTenPassesFromTheStart(trace(*engine, *player, 4.0), passSeconds);
}

// Played again in the middle of a pass, while playing or after a stop, the
// file starts over from its beginning for ten full passes.
TEST_F(MidiPlayback, PlayAgainStartsOverFromTheBeginning)
{
    auto player = engine->createPlayer();
    player->setFileName(shortFile);
    for (bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst ? "after stop" : "while playing");
        player->play();
        render(*engine, 1.17);
        if (stopFirst) {
            player->stop();
            render(*engine, 0.1);
        }
        player->play();
        expectTenPassesFromTheStart(trace(*engine, *player, 3.0), passSeconds);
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
    // The player goes halfway; what the output limiter holds back of it (a
    // millisecond) still comes out.
    const size_t half = size_t(2 * (frames(0.2) + PeakLimiter::lookaheadFrames));
    for (size_t i = 0; i < both.size(); ++i) {
        mixError = std::max(mixError, std::abs(both[i] - (midiOnly[i] + sineOnly[i])));
        const float expected = i < half ? midiOnly[i] + sineOnly[i] : sineOnly[i];
        dropError = std::max(dropError, std::abs(dropped[i] - expected));
    }
    EXPECT_LT(mixError, 1e-5f);
    EXPECT_LT(dropError, 1e-5f);
}

// The tempo halves after the first quarter note: the notes, a quarter note
// apart, come at 0, 0.5 and 1.5 s, and the pass ends a quarter note later.
TEST_F(MidiPlayback, TempoChangesMoveTheNotes)
{
    const QString file = dir.filePath(QStringLiteral("tempo.mid"));
    writeFile(file, midiFile(QByteArray::fromHex("00b05b00"
                                                 "00903c6e"
                                                 "8170803c00"       // note 1, 240 ticks
                                                 "8170ff51030f4240" // 1 s a quarter note
                                                 "00903c6e"
                                                 "8170803c00" // note 2
                                                 "8170903c6e"
                                                 "8170803c00" // note 3
                                                 "8170ff2f00")));
    auto player = engine->createPlayer();
    player->setFileName(file);
    player->play();
    const Trace t = trace(*engine, *player, 2.3);
    const std::vector<double> onsets = t.onsets();
    ASSERT_GE(onsets.size(), 3u);
    EXPECT_NEAR(onsets[0], 0.0, 0.015);
    EXPECT_NEAR(onsets[1], 0.5, 0.015);
    EXPECT_NEAR(onsets[2], 1.5, 0.015);
    EXPECT_EQ(t.states.back(), Playing); // the pass lasts 2.5 s
}

// Each message kind reaches the synthesizer: a file with the message sounds
// otherwise than the same file without it, and the same file twice sounds
// the same.
TEST_F(MidiPlayback, ProgramDrumsPitchBendControllersAndSilentNoteOnsReachTheSynthesizer)
{
    const QByteArray noteOn = QByteArray::fromHex("00903c6e");
    const QByteArray rest = QByteArray::fromHex("8360803c00"
                                                "00ff2f00"); // off after 0.5 s
    const struct {
        const char *name;
        QByteArray plain, changed;
    } cases[] = {
        {"program change", noteOn + rest, QByteArray::fromHex("00c028") + noteOn + rest},
        {"drums on channel 10",
         QByteArray::fromHex("0090266e"
                             "8360802600"
                             "00ff2f00"),
         QByteArray::fromHex("0099266e"
                             "8360892600"
                             "00ff2f00")},
        {"pitch bend", noteOn + rest,
         noteOn + QByteArray::fromHex("8170e07f7f"
                                      "8170803c00"
                                      "00ff2f00")},
        {"controller (volume)", noteOn + rest, QByteArray::fromHex("00b00720") + noteOn + rest},
        {"note on without velocity ends the note", noteOn + rest,
         noteOn + QByteArray::fromHex("8170903c00"
                                      "8170ff2f00")},
    };
    auto renderFile = [&](const QByteArray &events) {
        const QString file = dir.filePath(QStringLiteral("bericht.mid"));
        writeFile(file, midiFile(events));
        auto e = AudioEngine::createOffline(testSoundfont());
        auto player = e->createPlayer();
        player->setFileName(file);
        player->play();
        return render(*e, 0.5);
    };
    auto largestDifference = [](const std::vector<float> &a, const std::vector<float> &b) {
        float d = 0;
        for (size_t i = 0; i < a.size(); ++i)
            d = std::max(d, std::abs(a[i] - b[i]));
        return d;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto plain = renderFile(c.plain);
        ASSERT_GT(peak(plain), 0.01f);
        EXPECT_EQ(largestDifference(plain, renderFile(c.plain)), 0.0f);
        EXPECT_GT(largestDifference(plain, renderFile(c.changed)), 0.01f);
    }
}
