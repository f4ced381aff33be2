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
#include "AudioEngine.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using liedolo::AudioEngine;
constexpr int rate = AudioEngine::sampleRate;
constexpr float audibleLevel = 0.002f;
// The sink rounds to 16 bits; anything beyond a few steps is a real difference.
constexpr float tolerance = 4.0f / 32768.0f;
// Live and offline start the file at a block boundary of their own, and the
// recorder starts anywhere: the line-up is searched this far either way.
constexpr long startSearchFrames = 2 * 480;
// After a place that differs, the song is looked for this far either way.
constexpr long shiftSearchFrames = rate / 10;

std::vector<float> readRecording(const QString &path)
{
    QFile file(path);
    std::vector<float> samples;
    if (!file.open(QIODevice::ReadOnly))
        return samples;
    const QByteArray bytes = file.readAll();
    samples.resize(size_t(bytes.size()) / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        int16_t value;
        std::memcpy(&value, bytes.constData() + 2 * i, 2);
        samples[i] = float(value) / 32768.0f;
    }
    return samples;
}

std::vector<float> renderOffline(const QString &song, int frames)
{
    auto engine = AudioEngine::createOffline(AudioEngine::programSoundfont());
    std::vector<float> audio;
    if (!engine->waitUntilReady())
        return audio;
    auto player = engine->createPlayer();
    player->setFileName(song);
    player->play();
    audio.resize(size_t(frames) * 2);
    engine->render(audio.data(), frames);
    return audio;
}

// First audible frame (either channel) at or after 'from' that follows
// 'quietFrames' of quiet (the frames before 'from' count as quiet).
std::optional<long> onset(const std::vector<float> &audio, long from, long quietFrames)
{
    long quiet = quietFrames;
    for (long frame = std::max(0L, from); 2 * frame + 1 < long(audio.size()); ++frame) {
        const bool audible =
            std::fabs(audio[2 * frame]) > audibleLevel || std::fabs(audio[2 * frame + 1]) > audibleLevel;
        if (audible && quiet >= quietFrames)
            return frame;
        quiet = audible ? 0 : quiet + 1;
    }
    return std::nullopt;
}

double squaredDifference(const std::vector<float> &live, long liveStart, const std::vector<float> &reference,
                         long referenceStart, long frames)
{
    double sum = 0;
    for (long i = 0; i < 2 * frames; ++i) {
        const double d = live[2 * liveStart + i] - reference[2 * referenceStart + i];
        sum += d * d;
    }
    return sum;
}

// The live frame within 'search' of 'liveGuess' that lines up best with the
// reference's 'referenceFrame', over half a second.
long lineUp(const std::vector<float> &live, long liveGuess, const std::vector<float> &reference, long referenceFrame,
            long search)
{
    const long window = rate / 2;
    long best = liveGuess;
    double bestDifference = INFINITY;
    if (2 * (referenceFrame + window) > long(reference.size()))
        return best;
    for (long candidate = liveGuess - search; candidate <= liveGuess + search; ++candidate) {
        if (candidate < 0 || 2 * (candidate + window) > long(live.size()))
            continue;
        const double d = squaredDifference(live, candidate, reference, referenceFrame, window);
        if (d < bestDifference) {
            bestDifference = d;
            best = candidate;
        }
    }
    return best;
}

struct Mismatch {
    long firstFrame = 0; // from the reference's onset
    long lastFrame = 0;
    bool liveSilent = true; // the live side said nothing there: a dropout
};

std::vector<Mismatch> mismatches(const std::vector<float> &live, long liveStart, const std::vector<float> &reference,
                                 long referenceStart, long frames)
{
    std::vector<Mismatch> found;
    for (long i = 0; i < frames; ++i) {
        const long l = 2 * (liveStart + i), r = 2 * (referenceStart + i);
        const bool differs =
            std::fabs(live[l] - reference[r]) > tolerance || std::fabs(live[l + 1] - reference[r + 1]) > tolerance;
        if (!differs)
            continue;
        const bool silent = std::fabs(live[l]) <= tolerance && std::fabs(live[l + 1]) <= tolerance;
        if (found.empty() || i - found.back().lastFrame > rate / 100)
            found.push_back({i, i, true});
        found.back().lastFrame = i;
        found.back().liveSilent = found.back().liveSilent && silent;
    }
    return found;
}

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
