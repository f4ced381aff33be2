// Checks in a recording of the live engine, taken at a sound server's sink
// monitor, that a song chosen while another plays takes over at once and
// without a click: the new song must be heard within a bound of the moment it
// was chosen (beyond the engine's delay at rest), the old one must be gone
// a few milliseconds later, and in between the old one must fade, not stop
// dead.
//
// Usage: recording_switch <old song> <new song> <recording: raw s16le,
//            48 kHz, stereo> <from seconds> <ms from the old song's play to
//            the new one's> <bound ms>
// The old song is looked for from the first sound after 'from' that follows
// half a second of quiet; it was played with the engine at rest, so where
// its start is heard stands for its play command, the engine's delay at rest
// included. Run in the folder holding the sounds. Exit status 0 when all
// holds, 1 when not, 2 when the check cannot be made.
#include "RecordingSupport.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using namespace recording;

// The engine fades a sound cut short over 5 ms; after this it must be gone.
constexpr long fadeFrames = rate * 6 / 1000;
// How far after the new song's choice its start is looked for.
constexpr long latestStartFrames = rate / 5;
// How long after the take-over the recording must be the new song alone.
constexpr long comparedFrames = 2 * rate;

double ms(long frames) { return 1000.0 * double(frames) / rate; }

float sampleAt(const std::vector<float> &audio, long frame, int channel)
{
    if (frame < 0 || 2 * frame + 1 >= long(audio.size()))
        return 0.0f;
    return audio[size_t(2 * frame + channel)];
}

// Where the new song's frame 0 is in the recording, looked for from the
// moment it was chosen on: lined up after its first sound and after the fade.
long findTakeOver(const std::vector<float> &live, const std::vector<float> &newSong, long chosen)
{
    const long from = std::max(fadeFrames, onset(newSong, 0, 0).value_or(0));
    const long half = (latestStartFrames + startSearchFrames) / 2;
    return lineUp(live, chosen + from + half - startSearchFrames, newSong, from, half) - from;
}

// A channel of a recording-long signal, by the recording's frame.
using Signal = std::function<float(long frame, int channel)>;

Signal shifted(const std::vector<float> &audio, long startsAt)
{
    return [&audio, startsAt](long frame, int channel) { return sampleAt(audio, frame - startsAt, channel); };
}

// The largest step from one sample to the next over [from, to).
float largestStep(const Signal &signal, long from, long to)
{
    float largest = 0;
    for (long frame = from + 1; frame < to; ++frame)
        for (int c = 0; c < 2; ++c)
            largest = std::max(largest, std::fabs(signal(frame, c) - signal(frame - 1, c)));
    return largest;
}

float largestLevel(const Signal &signal, long from, long to)
{
    float largest = 0;
    for (long frame = from; frame < to; ++frame)
        for (int c = 0; c < 2; ++c)
            largest = std::max(largest, std::fabs(signal(frame, c)));
    return largest;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s <old song> <new song> <recording.raw> <from seconds> <ms between> <bound ms>\n",
                     argv[0]);
        return 2;
    }
    const std::vector<float> live = readRecording(QString::fromLocal8Bit(argv[3]));
    const long from = std::lround(std::atof(argv[4]) * rate);
    const long between = std::lround(std::atof(argv[5]) * rate / 1000);
    const double boundMs = std::atof(argv[6]);
    const std::vector<float> oldSong = renderOffline(QString::fromLocal8Bit(argv[1]), int(between + rate));
    const std::vector<float> newSong = renderOffline(QString::fromLocal8Bit(argv[2]), int(comparedFrames + rate));

    const long oldStart = findStart(live, oldSong, from);
    if (oldStart < 0) {
        std::printf("the old song is not found in the recording after %s s\n", argv[4]);
        return 2;
    }
    const long chosen = oldStart + between;
    const long newStart = findTakeOver(live, newSong, chosen);
    if (2 * (newStart + comparedFrames) > long(live.size())) {
        std::printf("the recording ends too soon after the new song was chosen\n");
        return 2;
    }
    int failed = 0;
    std::printf("the new song is heard %.1f ms after it was chosen (beyond the delay at rest; bound %.0f ms)\n",
                ms(newStart - chosen), boundMs);
    if (ms(newStart - chosen) > boundMs)
        failed = 1;

    const auto left = mismatches(live, newStart + fadeFrames, newSong, fadeFrames, comparedFrames);
    if (!left.empty()) {
        std::printf("other sound than the new song's %.1f ms after it started, for %.1f ms: the old one goes on\n",
                    ms(fadeFrames + left.front().firstFrame), ms(left.front().lastFrame - left.front().firstFrame + 1));
        failed = 1;
    }

    // Around the take-over the recording less the new song is the old song
    // fading: its steps are the old song's own plus the fade's. Stopping dead
    // is a step as large as the old song's level there.
    const Signal oldAlone = shifted(oldSong, oldStart), newAlone = shifted(newSong, newStart);
    const Signal residual = [&](long frame, int c) { return sampleAt(live, frame, c) - newAlone(frame, c); };
    const long before = newStart - fadeFrames, after = newStart + fadeFrames;
    const float oldStep = largestStep(oldAlone, before, after), oldLevel = largestLevel(oldAlone, before, after);
    const float residualStep = largestStep(residual, before, after);
    std::printf("largest step where the old song gives way: %.4f (the old song's own %.4f, its level %.4f)\n",
                double(residualStep), double(oldStep), double(oldLevel));
    if (residualStep > oldStep + oldLevel / 100.0f + 2 * tolerance) {
        std::printf("a click: the old song stops dead instead of fading\n");
        failed = 1;
    }
    if (!failed)
        std::printf("the new song takes over at once and without a click\n");
    return failed;
}
