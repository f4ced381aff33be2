// The output limiter: quiet sound passes bit for bit (only delayed), loud
// sound never goes out above the ceiling, and the gain comes back after.
#include "PeakLimiter.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace liedolo;

namespace {

constexpr int delay = PeakLimiter::lookaheadFrames;

// A stereo 440 Hz sine at 48 kHz, 'amplitude' on the left and half on the right.
std::vector<float> sine(float amplitude, int frames)
{
    std::vector<float> out(size_t(2 * frames));
    for (int i = 0; i < frames; ++i) {
        const float s = amplitude * float(std::sin(2 * M_PI * 440.0 * i / 48000.0));
        out[size_t(2 * i)] = s;
        out[size_t(2 * i + 1)] = s / 2;
    }
    return out;
}

// Runs the signal through in blocks of 'block' frames.
std::vector<float> limited(PeakLimiter &limiter, std::vector<float> signal, int block = 480)
{
    const int frames = int(signal.size() / 2);
    for (int done = 0; done < frames; done += block)
        limiter.process(signal.data() + 2 * done, std::min(block, frames - done));
    return signal;
}

float peakOf(const std::vector<float> &s, size_t from = 0)
{
    float peak = 0;
    for (size_t i = from; i < s.size(); ++i)
        peak = std::max(peak, std::fabs(s[i]));
    return peak;
}

} // namespace

TEST(PeakLimiter, QuietSoundPassesUnchangedOnlyDelayed)
{
    PeakLimiter limiter;
    const std::vector<float> in = sine(0.7f, 4800);
    const std::vector<float> out = limited(limiter, in, 100);
    for (int i = 0; i < delay; ++i)
        ASSERT_EQ(out[size_t(2 * i)], 0.0f);
    for (size_t i = 2 * delay; i < out.size(); ++i)
        ASSERT_EQ(out[i], in[i - 2 * delay]) << "sample " << i;
}

TEST(PeakLimiter, LoudSoundStaysUnderTheCeilingAndRecovers)
{
    for (float amplitude : {0.9f, 2.0f, 8.0f}) {
        PeakLimiter limiter;
        std::vector<float> in = sine(amplitude, 9600);
        // A single spike, the hardest case: nothing before it warns.
        in[2 * 2000] = amplitude * 1.5f;
        const std::vector<float> quiet = sine(0.1f, 48000);
        in.insert(in.end(), quiet.begin(), quiet.end());
        const std::vector<float> out = limited(limiter, in);
        EXPECT_LE(peakOf(out), PeakLimiter::ceiling * 1.0001f) << "amplitude " << amplitude;
        // Half a second after the loud part, the quiet part passes unchanged.
        const size_t late = out.size() - 2 * 4800;
        EXPECT_EQ(out[late], in[late - 2 * delay]) << "amplitude " << amplitude;
    }
}

// A sound cut short in the middle of a loud passage: what the limiter held
// of it is dropped, and the sound started in its place passes as it would
// after silence (the live output's fade and the recording tests count on
// the new sound coming out as an offline render of it alone).
TEST(PeakLimiter, AfterDroppingWhatItHeldTheNextSoundPassesAtFullGain)
{
    PeakLimiter limiter;
    std::vector<float> loud = sine(4.0f, 4800 + 7); // cut off mid-wave, the gain held down
    limited(limiter, loud);
    limiter.dropHeld();
    std::vector<float> in = sine(0.5f, 4900);
    in.erase(in.begin(), in.begin() + 200); // it starts mid-wave too, not at a zero
    const std::vector<float> out = limited(limiter, in);
    for (int i = 0; i < delay; ++i)
        ASSERT_EQ(out[size_t(2 * i)], 0.0f) << "frame " << i << " holds the old sound";
    for (size_t i = 2 * delay; i < out.size(); ++i)
        ASSERT_EQ(out[i], in[i - 2 * delay]) << "sample " << i;
}
