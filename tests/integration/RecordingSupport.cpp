/*
 * Helpers shared by the recording checks: they read a raw 16-bit stereo recording as interleaved
 * floats, render a song on an offline engine, and line the two up. onset finds where sound begins
 * after quiet. lineUp slides a half-second window of the live audio against the reference and
 * keeps the offset with the least squared difference. findStart chains the two to place song frame
 * 0 in the recording. stretches uses mismatches and lineUp to follow the song across gaps, and
 * liveFrameOf maps song frames through the result.
 */
#include "RecordingSupport.h"

#include "AudioEngine.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace recording {

// Every frame offset assumes recording and offline render run at one rate, so a mismatch fails the
// build.
static_assert(rate == liedolo::AudioEngine::sampleRate);

std::vector<float> readRecording(const QString &path)
{
    QFile file(path);
    std::vector<float> samples;
    if (!file.open(QIODevice::ReadOnly))
        return samples;
    const QByteArray bytes = file.readAll();
    // A trailing odd byte is dropped: 9 bytes give 4 samples.
    samples.resize(size_t(bytes.size()) / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        int16_t value;
        std::memcpy(&value, bytes.constData() + 2 * i, 2);
        // Dividing by 32768 maps -32768..32767 into [-1, 1).
        samples[i] = float(value) / 32768.0f;
    }
    return samples;
}

std::vector<float> renderOffline(const QString &song, int frames)
{
    auto engine = liedolo::AudioEngine::createOffline(liedolo::AudioEngine::programSoundfont());
    std::vector<float> audio;
    // An engine that never gets ready yields an empty render, which onset reports as silence.
    if (!engine->waitUntilReady())
        return audio;
    auto player = engine->createPlayer();
    player->setFileName(song);
    player->play();
    audio.resize(size_t(frames) * 2);
    engine->render(audio.data(), frames);
    return audio;
}

std::optional<long> onset(const std::vector<float> &audio, long from, long quietFrames)
{
    // Starting at quietFrames counts the frames before 'from' as quiet. With quietFrames 0, the
    // first audible frame is returned at once.
    long quiet = quietFrames;
    for (long frame = std::max(0L, from); 2 * frame + 1 < long(audio.size()); ++frame) {
        const bool audible =
            std::fabs(audio[2 * frame]) > audibleLevel || std::fabs(audio[2 * frame + 1]) > audibleLevel;
        if (audible && quiet >= quietFrames)
            return frame;
        // An audible frame that comes too soon after sound resets the count, so sustained sound
        // never qualifies.
        quiet = audible ? 0 : quiet + 1;
    }
    return std::nullopt;
}

namespace {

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

} // namespace

long lineUp(const std::vector<float> &live, long liveGuess, const std::vector<float> &reference, long referenceFrame,
            long search)
{
    const long window = rate / 2;
    long best = liveGuess;
    // The first candidate in range always wins. If none is in range, liveGuess comes back
    // unchanged.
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

long findStart(const std::vector<float> &live, const std::vector<float> &reference, long from)
{
    const auto referenceOnset = onset(reference, 0, 0);
    const auto liveOnset = onset(live, from, rate / 2);
    if (!referenceOnset || !liveOnset)
        return -1;
    // lineUp gives the live frame of the reference onset, so subtracting the onset gives frame 0:
    // onset 1000 lined up at 51000 gives 50000.
    return lineUp(live, *liveOnset, reference, *referenceOnset, startSearchFrames) - *referenceOnset;
}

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
        // Differences more than rate/100 frames (10 ms) apart start a new Mismatch. liveSilent
        // stays true only if every differing frame in it is quiet on the live side.
        if (found.empty() || i - found.back().lastFrame > rate / 100)
            found.push_back({i, i, true});
        found.back().lastFrame = i;
        found.back().liveSilent = found.back().liveSilent && silent;
    }
    return found;
}

std::vector<Stretch> stretches(const std::vector<float> &live, long liveStart, const std::vector<float> &reference,
                               long frames)
{
    constexpr long longestGap = rate / 2;
    // Half a second of reference is held back so lineUp's window past the last compared frame
    // still fits.
    frames = std::min(frames, long(reference.size()) / 2 - rate / 2);
    std::vector<Stretch> found{{0, liveStart}};
    for (long from = 0; from < frames;) {
        const long songStart = found.back().liveStart;
        const long compared = std::min(frames, long(live.size()) / 2 - songStart) - from;
        if (compared <= 0)
            break;
        const std::vector<Mismatch> differences = mismatches(live, songStart + from, reference, from, compared);
        if (differences.empty())
            break;
        // The song goes on later than it would have: look for it up to a
        // gap's length after where it stopped matching.
        const long songFrame = from + differences.front().firstFrame;
        // With longestGap 24000, the guess is 12000 frames late and searched 12000 either way,
        // covering delays from 0 to 24000 frames.
        const long liveFrame =
            lineUp(live, songStart + songFrame + longestGap / 2, reference, songFrame, longestGap / 2);
        const bool goesOnThere = mismatches(live, liveFrame, reference, songFrame, rate / 100).empty();
        // liveFrame - songFrame is the new liveStart. It must be later than the current one, and
        // the next 10 ms must match exactly.
        if (liveFrame - songFrame <= songStart || !goesOnThere)
            break; // not a gap: something else differs, and the checks of the sound itself say what
        found.push_back({songFrame, liveFrame - songFrame});
        // Comparison resumes at the mismatch under the new liveStart.
        from = songFrame;
    }
    return found;
}

long liveFrameOf(const std::vector<Stretch> &stretches, long songFrame)
{
    // Stretches are pushed in rising songFrame order, so the last one starting at or before
    // songFrame supplies the offset.
    long liveStart = stretches.front().liveStart;
    for (const Stretch &stretch : stretches)
        if (stretch.songFrame <= songFrame)
            liveStart = stretch.liveStart;
    return liveStart + songFrame;
}

} // namespace recording
