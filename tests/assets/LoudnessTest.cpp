// The loudness meter against signals whose loudness and true peak are known
// (the cases of the EBU's test set for loudness meters), and the sung
// version of the built tree as the program plays it after an arrangement.
// Usage: test_loudness <asset tree>
#include "AudioEngine.h"
#include "LoudnessMeter.h"
#include "Player.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace liedolo;

namespace {

QString appDir;

// A sine of 'dbfs' peak level, 'seconds' long, on the channels asked for.
struct Tone {
    double hz;
    double dbfs; // -inf: silence
    double seconds;
    double phase = 0; // radians
    bool left = true, right = true;
};

LoudnessMeter measure(const std::vector<Tone> &tones)
{
    LoudnessMeter meter;
    const int rate = LoudnessMeter::sampleRate;
    for (const Tone &t : tones) {
        const double amplitude = std::isinf(t.dbfs) ? 0.0 : std::pow(10.0, t.dbfs / 20.0);
        const int frames = int(t.seconds * rate);
        std::vector<float> buffer(size_t(2 * frames));
        for (int i = 0; i < frames; ++i) {
            const float s = float(amplitude * std::sin(2 * M_PI * t.hz * i / rate + t.phase));
            buffer[size_t(2 * i)] = t.left ? s : 0.0f;
            buffer[size_t(2 * i + 1)] = t.right ? s : 0.0f;
        }
        meter.add(buffer.data(), frames);
    }
    return meter;
}

constexpr double silence = -INFINITY;

} // namespace

TEST(LoudnessMeter, KnownSignals)
{
    struct Case {
        const char *what;
        std::vector<Tone> tones;
        std::optional<double> lufs; // none: only the peak is known
        double dbtp;
    };
    const Case cases[] = {
        // 1 kHz passes the K-weighting with the gain the -0.691 offset undoes:
        // a stereo sine reads its peak level in LUFS, one channel alone 3 LU less.
        {"stereo 1 kHz at -20 dBFS", {{1000, -20, 20}}, -20.0, -20.0},
        {"stereo 1 kHz at -16 dBFS", {{1000, -16, 20}}, -16.0, -16.0},
        {"1 kHz at -20 dBFS on the left only", {{1000, -20, 20, 0, true, false}}, -23.0, -20.0},
        // The absolute gate leaves out silence, the relative gate what is
        // more than 10 LU below the rest.
        {"-20 dBFS, then as long silent", {{1000, -20, 10}, {1000, silence, 10}}, -20.0, -20.0},
        {"-36, -23, -36 dBFS", {{1000, -36, 10}, {1000, -23, 60}, {1000, -36, 10}}, -23.0, -23.0},
        // A quarter of the sample rate, 45 degrees off: every sample lies
        // 3 dB under the peak that the converter makes between them.
        {"12 kHz at -6 dBFS between the samples", {{12000, -6, 10, M_PI / 4}}, std::nullopt, -6.0},
        // The points between quiet samples are skipped: not those that
        // pass what came before.
        {"1 kHz at -12 dBFS, then 12 kHz at -6 dBFS between the samples",
         {{1000, -12, 5}, {12000, -6, 5, M_PI / 4}},
         std::nullopt,
         -6.0},
    };
    for (const Case &c : cases) {
        const LoudnessMeter meter = measure(c.tones);
        ASSERT_TRUE(meter.integratedLufs().has_value()) << c.what;
        if (c.lufs) {
            EXPECT_NEAR(*meter.integratedLufs(), *c.lufs, 0.1) << c.what;
        }
        EXPECT_NEAR(meter.truePeakDbtp(), c.dbtp, 0.2) << c.what;
    }
    EXPECT_FALSE(measure({{1000, silence, 5}}).integratedLufs().has_value()) << "silence has no loudness";
    EXPECT_FALSE(measure({{1000, -20, 0.3}}).integratedLufs().has_value()) << "shorter than a block";
}

// The song player plays every version of a song in turn: the sung version
// must come out as loud after an arrangement as on its own.
TEST(LoudnessAsPlayed, SungVersionAfterAnArrangementKeepsItsLevel)
{
    const QString font = QDir(appDir).filePath(QLatin1String(AudioEngine::trimmedSoundfontFile));
    const QString arrangement = QDir(appDir).filePath(QStringLiteral("Geluid/jacob.mid"));
    const QString sung = QDir(appDir).filePath(QStringLiteral("Geluid3/jacob.mp3"));
    for (const QString &f : {font, arrangement, sung})
        if (!QFile::exists(f))
            GTEST_SKIP() << f.toStdString() << " is missing: build the assets first";

    std::unique_ptr<AudioEngine> engine = AudioEngine::createOffline(font);
    ASSERT_TRUE(engine->waitUntilReady());
    const AsPlayed alone = measureAsPlayed(*engine, sung);
    ASSERT_TRUE(alone.error.isEmpty()) << alone.error.toStdString();

    std::unique_ptr<Player> player = engine->createPlayer();
    constexpr int block = 480;
    std::vector<float> buffer(2 * block);
    player->setFileName(arrangement);
    player->play();
    for (int b = 0; b < 5 * AudioEngine::sampleRate / block; ++b)
        engine->render(buffer.data(), block);
    player->stop();
    player->setFileName(sung);
    player->play();
    LoudnessMeter after;
    while (after.seconds() < alone.seconds) {
        engine->render(buffer.data(), block);
        after.add(buffer.data(), block);
    }
    ASSERT_TRUE(after.integratedLufs().has_value());
    EXPECT_NEAR(*after.integratedLufs(), *alone.lufs, 0.1);
    EXPECT_NEAR(after.truePeakDbtp(), alone.truePeakDbtp, 0.1);
}

// The leveller renders a file once without the output limiter and applies
// the limiter itself at every gain it tries: at 0 dB that must give what the
// engine plays, limiter and all.
TEST(LoudnessAsPlayed, WorkedOutLimiterIsTheEngines)
{
    const QString font = QDir(appDir).filePath(QLatin1String(AudioEngine::trimmedSoundfontFile));
    const QString song = QDir(appDir).filePath(QStringLiteral("Geluid6/waanzinnig.mid"));
    for (const QString &f : {font, song})
        if (!QFile::exists(f))
            GTEST_SKIP() << f.toStdString() << " is missing: build the assets first";

    std::unique_ptr<AudioEngine> limited = AudioEngine::createOffline(font);
    std::unique_ptr<AudioEngine> unlimited = AudioEngine::createOffline(font);
    unlimited->setOutputLimiter(false);
    ASSERT_TRUE(limited->waitUntilReady() && unlimited->waitUntilReady());
    const AsPlayed played = measureAsPlayed(*limited, song);
    const Rendered pass = renderOnePass(*unlimited, song);
    ASSERT_TRUE(played.error.isEmpty() && pass.error.isEmpty());
    const AsPlayed workedOut = measureLimited(pass.samples, 0);
    ASSERT_TRUE(workedOut.lufs.has_value());
    EXPECT_DOUBLE_EQ(*workedOut.lufs, *played.lufs);
    EXPECT_DOUBLE_EQ(workedOut.truePeakDbtp, played.truePeakDbtp);
    // 6 dB louder it drives the limiter: less than 6 LU louder, and its
    // peak stays under the ceiling.
    const AsPlayed louder = measureLimited(pass.samples, 6);
    EXPECT_GT(*louder.lufs, *played.lufs);
    EXPECT_LT(*louder.lufs, *played.lufs + 6);
    EXPECT_LT(louder.truePeakDbtp, LoudnessTargets::maxTruePeakDbtp);
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <asset tree>\n", argv[0]);
        return 2;
    }
    appDir = QString::fromLocal8Bit(argv[1]);
    return RUN_ALL_TESTS();
}
