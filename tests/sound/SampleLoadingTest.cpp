// Samples loaded when needed must sound exactly as samples loaded all at
// once: songs that change instruments in the middle, fall back to another
// preset, play drums or reset the synthesizer by a system exclusive message,
// played one after the other on one player (so that presets are pinned and
// let go between them) and compared sample for sample.
#include "SoundTestSupport.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace liedolo;
using namespace liedolo::test;

namespace {

constexpr int beat = 480; // ticks; a quarter note at the default tempo, half a second

QByteArray song(std::initializer_list<QByteArray> events)
{
    QByteArray track;
    for (const QByteArray &e : events)
        track += e;
    track += trackEvent(beat, {0xff, 0x2f, 0});
    return midiFile(track);
}

struct Case {
    const char *name;
    QByteArray midi;
};

std::vector<Case> cases()
{
    return {
        {"instrument changes mid-song",
         song({trackEvent(0, {0x90, 60, 100}), trackEvent(beat, {0x80, 60, 0}), trackEvent(0, {0xc0, 40}),
               trackEvent(0, {0x90, 64, 100}), trackEvent(beat, {0x80, 64, 0}), trackEvent(0, {0xc1, 73}),
               trackEvent(0, {0x91, 67, 100}), trackEvent(beat, {0x81, 67, 0})})},
        {"a bank the soundfont lacks falls back",
         song({trackEvent(0, {0xb0, 0, 5}), trackEvent(0, {0xc0, 19}), trackEvent(0, {0x90, 55, 100}),
               trackEvent(beat, {0x80, 55, 0})})},
        // A crash cymbal: loaded one by one, a sample takes the guard frames
        // after it along, which changes how some of this soundfont's one-shot
        // drums end, whatever is pinned. The program loads so only its own
        // soundfont, written for it (see test_trimmed_soundfont).
        {"drums, then a reset by system exclusive",
         song({trackEvent(0, {0xc0, 56}), trackEvent(0, {0x99, 49, 120}), trackEvent(0, {0x90, 60, 100}),
               trackEvent(beat, {0x89, 49, 0}), trackEvent(0, {0x80, 60, 0}),
               trackEvent(0, {0xf0, 5, 0x7e, 0x7f, 0x09, 0x01, 0xf7}), trackEvent(0, {0x90, 62, 100}),
               trackEvent(beat, {0x80, 62, 0})})},
    };
}

// Every case in turn on one player, then the first again; each for
// 'seconds', the reverb's tail included.
std::vector<float> playAll(AudioEngine::SampleLoading loading, const QStringList &files, double seconds)
{
    auto engine = AudioEngine::createOffline(testSoundfont(), 480, loading);
    EXPECT_TRUE(engine->waitUntilReady());
    auto player = engine->createPlayer();
    std::vector<float> all;
    QStringList order = files;
    order << files.first();
    for (const QString &file : order) {
        player->stop();
        player->setFileName(file);
        player->play();
        const auto part = render(*engine, seconds);
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

} // namespace

TEST(SampleLoading, WhenNeededSoundsAsAllAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList files;
    for (const Case &c : cases()) {
        files << dir.filePath(QString::number(files.size()) + QStringLiteral(".mid"));
        writeFile(files.back(), c.midi);
    }
    const auto whenNeeded = playAll(AudioEngine::SampleLoading::WhenNeeded, files, 4.0);
    const auto allAtOnce = playAll(AudioEngine::SampleLoading::AllAtOnce, files, 4.0);
    ASSERT_EQ(whenNeeded.size(), allAtOnce.size());
    EXPECT_GT(peak(allAtOnce), 0.01f);
    const long long at = std::mismatch(whenNeeded.begin(), whenNeeded.end(), allAtOnce.begin()).first -
                         whenNeeded.begin();
    const long long part = at / 2 / frames(4.0);
    EXPECT_EQ(at, (long long)whenNeeded.size())
        << "first differs in the play of \"" << cases()[size_t(part) % cases().size()].name << "\" at "
        << double(at / 2 % frames(4.0)) / AudioEngine::sampleRate << " s";
}
