// Compares a recording of the live engine, taken at a sound server's sink
// monitor, with the same file rendered offline. Live and offline engines mix
// in the same blocks with the same synthesizers, so once the two are lined up
// they agree sample for sample, up to the sink's 16-bit rounding. A dropout
// (silence the server filled in), a skipped or repeated block, or stale
// sound shows up as a stretch where they part.
//
// Usage: recording_matches <song> <recording: raw s16le, 48 kHz, stereo>
//                          <from seconds> <seconds to compare>
// The song is looked for in the recording from the first sound after 'from'
// that follows half a second of quiet.
// Run in the folder holding the sounds, so it plays with the program's own
// soundfont. Exit status 0 when the stretch matches, 1 with the places where
// it does not, 2 when the check itself cannot be made.
#include "RecordingSupport.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using namespace recording;

// After a place that differs, the song is looked for this far either way.
constexpr long shiftSearchFrames = rate / 10;

struct Comparison {
    const std::vector<float> &live;
    long liveStart;
    const std::vector<float> &reference;
    long referenceStart;
};

// How much later (negative: earlier) the song goes on after a place that
// differs: a dropout the sound server filled with silence makes it late.
double shiftAfterMs(const Comparison &c, const Mismatch &m)
{
    const long after = m.firstFrame + rate / 20;
    const long liveFrame =
        lineUp(c.live, c.liveStart + after, c.reference, c.referenceStart + after, shiftSearchFrames);
    return 1000.0 * double(liveFrame - c.liveStart - after) / rate;
}

void report(const Comparison &c, const std::vector<Mismatch> &found)
{
    for (size_t i = 0; i < found.size() && i < 5; ++i) {
        const Mismatch &m = found[i];
        std::printf("  at %.3f s for %.1f ms: %s; after it the song is %.1f ms late\n", double(m.firstFrame) / rate,
                    1000.0 * double(m.lastFrame - m.firstFrame + 1) / rate,
                    m.liveSilent ? "silence where the song sounds (a dropout)" : "other sound than the song's",
                    shiftAfterMs(c, m));
    }
    if (found.size() > 5)
        std::printf("  and %zu more\n", found.size() - 5);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <song> <recording.raw> <from seconds> <seconds>\n", argv[0]);
        return 2;
    }
    const QString song = QString::fromLocal8Bit(argv[1]);
    const std::vector<float> live = readRecording(QString::fromLocal8Bit(argv[2]));
    const long from = std::lround(std::atof(argv[3]) * rate);
    const long frames = std::lround(std::atof(argv[4]) * rate);

    const std::vector<float> reference = renderOffline(song, int(frames + 2 * rate));
    const auto referenceOnset = onset(reference, 0, 0);
    if (!referenceOnset) {
        std::printf("the offline render of %s is silent\n", argv[1]);
        return 2;
    }
    if (2 * (*referenceOnset + frames) > long(reference.size())) {
        std::printf("%s starts %.2f s into its offline render, too late to compare %s s\n", argv[1],
                    double(*referenceOnset) / rate, argv[4]);
        return 2;
    }
    // The recorder's file may lag a little behind the sink, so 'from' can
    // fall at the end of the sound before: the song starts after a quiet.
    const auto liveOnset = onset(live, from, rate / 2);
    if (!liveOnset) {
        std::printf("no sound starts after half a second of quiet in the recording after %s s\n", argv[3]);
        return 1;
    }
    const long liveStart = lineUp(live, *liveOnset, reference, *referenceOnset, startSearchFrames);
    if (2 * (liveStart + frames) > long(live.size())) {
        std::printf("the recording ends %.2f s after the song's start, before the %s s to compare\n",
                    double(long(live.size()) / 2 - liveStart) / rate, argv[4]);
        return 2;
    }

    const std::vector<Mismatch> found = mismatches(live, liveStart, reference, *referenceOnset, frames);
    std::printf("%s: %s s of the recording from %.3f s against the offline render: ", argv[1], argv[4],
                double(liveStart) / rate);
    if (found.empty()) {
        std::printf("the same sound throughout\n");
        return 0;
    }
    std::printf("%zu place(s) differ\n", found.size());
    report({live, liveStart, reference, *referenceOnset}, found);
    return 1;
}
