// MP3 playback: decoded at the file's own rate (44.1 kHz here), resampled to
// the output rate, ten passes without a gap, at the players' level.
#include "SoundTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <mpg123.h>

using namespace liedolo;
using namespace liedolo::test;

namespace {

const QString sineMp3 = QStringLiteral(LIEDOLO_SINE_MP3);
constexpr double fileSeconds = 0.5;

double rms(const float *samples, size_t count)
{
    double sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(count));
}

// The fixture decoded straight, at its own rate, without our resampling or mixing.
std::vector<float> decodeDirectly(const QString &path)
{
    mpg123_init();
    int err = 0;
    mpg123_handle *mh = mpg123_new(nullptr, &err);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(mh);
    mpg123_format(mh, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    std::vector<float> out;
    if (mpg123_open(mh, path.toLocal8Bit().constData()) == MPG123_OK) {
        float buf[4608];
        size_t done = 0;
        int rc;
        do {
            rc = mpg123_read(mh, buf, sizeof buf, &done);
            out.insert(out.end(), buf, buf + done / sizeof(float));
        } while (rc == MPG123_OK || rc == MPG123_NEW_FORMAT);
        mpg123_close(mh);
    }
    mpg123_delete(mh);
    return out;
}

class Mp3Playback : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = AudioEngine::createOffline(testSoundfont());
        player = engine->createPlayer();
        player->setFileName(sineMp3);
        player->play();
    }
    std::unique_ptr<AudioEngine> engine;
    std::unique_ptr<Player> player;
};

} // namespace

TEST_F(Mp3Playback, ComesOutTwoDecibelsBelowTheFile)
{
    const auto out = render(*engine, fileSeconds);
    const auto direct = decodeDirectly(sineMp3);
    ASSERT_EQ(direct.size(), size_t(2 * 44100 * fileSeconds)) << "encoder delay and padding not removed";

    // Whole periods in the middle of the file, where both are steady.
    const double played = rms(out.data() + 2 * frames(0.1), size_t(2 * frames(0.3)));
    const double source = rms(direct.data() + 2 * 4410, size_t(2 * 13230));
    EXPECT_NEAR(played / source, std::pow(10.0, -2.0 / 20), 0.004);
}

// At the file's own rate or resampled, stereo or mono: ten passes of exactly
// the file's length that join into one unbroken sine, then Stopped.
TEST(Mp3Passes, PlayTenTimesWithoutAGapThenStop)
{
    const double total = AudioEngine::playCount * fileSeconds;
    for (const char *name : {"sine44k_stereo.mp3", "sine48k_mono.mp3", "sine22k_mono.mp3"}) {
        SCOPED_TRACE(name);
        auto engine = AudioEngine::createOffline(testSoundfont());
        auto player = engine->createPlayer();
        player->setFileName(QStringLiteral(LIEDOLO_FIXTURE_DIR "/") + QLatin1String(name));
        player->play();

        std::vector<float> out;
        std::vector<int> states;
        for (int b = 0; b < int(std::lround((total + 0.3) / 0.01)); ++b) {
            const auto block = render(*engine, 0.01);
            out.insert(out.end(), block.begin(), block.end());
            states.push_back(player->playState());
        }

        // Anywhere within the passes, more than a few samples in a row near
        // zero would be a gap; both channels carry the sine.
        const float amplitude = peak(out, 0.1, 0.4);
        ASSERT_GT(amplitude, 0.3f);
        for (int channel : {0, 1}) {
            int quietRun = 0, longestQuietRun = 0;
            for (int f = frames(0.005); f < frames(total - 0.005); ++f) {
                quietRun = std::abs(out[size_t(2 * f + channel)]) < amplitude / 8 ? quietRun + 1 : 0;
                longestQuietRun = std::max(longestQuietRun, quietRun);
            }
            EXPECT_LE(longestQuietRun, 4) << "channel " << channel;
        }

        // A pass with the encoder's delay and padding left in would add some
        // 25 ms each.
        int lastLoud = 0;
        for (int f = 0; f < int(out.size() / 2); ++f)
            if (std::abs(out[size_t(2 * f)]) > amplitude / 2)
                lastLoud = f;
        EXPECT_NEAR(double(lastLoud) / AudioEngine::sampleRate, total, 0.002);
        EXPECT_LT(peak(out, total + 0.02, total + 0.3), 1e-3f);

        EXPECT_EQ(states[size_t(std::lround(total / 0.01)) - 2], Playing);
        EXPECT_EQ(states[size_t(std::lround(total / 0.01)) + 2], Stopped);
        EXPECT_EQ(states.back(), Stopped);
    }
}
