// Checks in a recording of the live engine, taken at a sound server's sink
// monitor, that a new practice tempo chosen while a song plays is heard soon
// and joins without a gap or a click: the recording follows the song at its
// own tempo up to the change, then leaves it within a bound of the moment
// the tempo was chosen (beyond the engine's delay at rest); around that point
// it neither falls silent longer than the song itself does nor steps further
// from one sample to the next than the song does there.
//
// Usage: recording_tempo <song> <recording: raw s16le, 48 kHz, stereo>
//            <from seconds> <ms from the play to the tempo> <bound ms>
// The song is looked for from the first sound after 'from' that follows half
// a second of quiet. Run in the folder holding the sounds. Exit status 0 when
// all holds, 1 when not, 2 when the check cannot be made.
#include "RecordingSupport.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace recording;

// Around the change: a little before it and the time a slower song takes to
// settle in.
constexpr long beforeFrames = rate / 50;
constexpr long afterFrames = rate * 3 / 10;

double ms(long frames) { return 1000.0 * double(frames) / rate; }

float sampleAt(const std::vector<float> &audio, long frame, int channel)
{
    if (frame < 0 || 2 * frame + 1 >= long(audio.size()))
        return 0.0f;
    return audio[size_t(2 * frame + channel)];
}

float largestStep(const std::vector<float> &audio, long from, long to)
{
    float largest = 0;
    for (long frame = from + 1; frame < to; ++frame)
        for (int c = 0; c < 2; ++c)
            largest = std::max(largest, std::fabs(sampleAt(audio, frame, c) - sampleAt(audio, frame - 1, c)));
    return largest;
}

long longestQuiet(const std::vector<float> &audio, long from, long to)
{
    long run = 0, longest = 0;
    for (long frame = from; frame < to; ++frame) {
        const bool quiet = std::fabs(sampleAt(audio, frame, 0)) < audibleLevel / 4 &&
                           std::fabs(sampleAt(audio, frame, 1)) < audibleLevel / 4;
        run = quiet ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s <song> <recording.raw> <from seconds> <ms between> <bound ms>\n", argv[0]);
        return 2;
    }
    const std::vector<float> live = readRecording(QString::fromLocal8Bit(argv[2]));
    const long from = std::lround(std::atof(argv[3]) * rate);
    const long between = std::lround(std::atof(argv[4]) * rate / 1000);
    const double boundMs = std::atof(argv[5]);
    const std::vector<float> song = renderOffline(QString::fromLocal8Bit(argv[1]), int(between + rate));

    const long start = findStart(live, song, from);
    if (start < 0) {
        std::printf("the song is not found in the recording after %s s\n", argv[3]);
        return 2;
    }
    const auto differ = mismatches(live, start, song, 0, between + rate / 2);
    if (differ.empty()) {
        std::printf("the recording follows the song at its own tempo half a second after the change\n");
        return 1;
    }
    const long changed = start + differ.front().firstFrame;
    int failed = 0;
    const double heardMs = ms(changed - (start + between));
    std::printf("the new tempo is heard %.1f ms after it was chosen (beyond the delay at rest; bound %.0f ms)\n",
                heardMs, boundMs);
    if (heardMs > boundMs || heardMs < 0)
        failed = 1;

    // The song's own stretch around that point, a little wider.
    const long songAt = changed - start;
    const long quietLive = longestQuiet(live, changed - beforeFrames, changed + afterFrames);
    const long quietSong = longestQuiet(song, songAt - beforeFrames, songAt + afterFrames);
    std::printf("longest quiet around the change: %.1f ms (the song's own there %.1f ms)\n", ms(quietLive),
                ms(quietSong));
    if (quietLive > quietSong + rate / 200) {
        std::printf("a gap where the tempo changes\n");
        failed = 1;
    }
    const float stepLive = largestStep(live, changed - beforeFrames, changed + beforeFrames);
    const float stepSong = largestStep(song, songAt - 2 * beforeFrames, songAt + 2 * beforeFrames);
    std::printf("largest step where the tempo changes: %.4f (the song's own there %.4f)\n", double(stepLive),
                double(stepSong));
    if (stepLive > 1.5f * stepSong + 2 * tolerance) {
        std::printf("a click where the tempo changes\n");
        failed = 1;
    }
    if (!failed)
        std::printf("the new tempo takes over soon, without a gap or a click\n");
    return failed;
}
