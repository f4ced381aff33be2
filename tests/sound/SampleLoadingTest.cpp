// Samples loaded when needed must sound exactly as samples loaded all at
// once: songs that change instruments in the middle, fall back to another
// preset, play drums or reset the synthesizer by a system exclusive message,
// played one after the other on one player (so that presets are pinned and
// let go between them) and compared sample for sample. And once a song has
// reached the mixer, what it plays must be in memory already: the audio
// thread reads no soundfont, not even for the first note.
#include "Loader.h"
#include "Mixer.h"
#include "SoundTestSupport.h"
#include "Track.h"

#include <QFile>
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

// The song prepared by a loader of its own on 'font', which is then removed;
// the mixer alone, as the audio thread runs it, renders 'seconds' of it. A
// sample the loader had not loaded could no longer be read: it would be
// missing from the sound.
std::vector<float> mixWithTheSoundfontGone(const QString &font, const QString &file, double seconds)
{
    constexpr int blockFrames = 480; // as the offline engine's
    Mixer mixer(blockFrames);
    Loader loader(font, AudioEngine::SampleLoading::WhenNeeded, mixer);
    loader.loadSoundfont();
    auto track = std::make_shared<Track>();
    loader.addTrack(track);
    loader.play(track, track->begin(Waiting), file);
    loader.workPending();
    EXPECT_TRUE(QFile::remove(font));
    std::vector<float> out(size_t(2 * frames(seconds)));
    for (size_t done = 0; done < out.size(); done += 2 * blockFrames)
        mixer.render(out.data() + done, int(std::min<size_t>(blockFrames, (out.size() - done) / 2)));
    return out;
}

} // namespace

TEST(SampleLoading, TheMixerReadsNoSoundfontOnceASongIsPrepared)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QStringLiteral("song.mid"));
        const QString font = dir.filePath(QStringLiteral("font.sf2"));
        QFile::remove(file);
        writeFile(file, c.midi);
        ASSERT_TRUE(QFile::copy(testSoundfont(), font));
        const auto gone = mixWithTheSoundfontGone(font, file, 2.0);

        auto engine = AudioEngine::createOffline(testSoundfont(), 480, AudioEngine::SampleLoading::AllAtOnce);
        ASSERT_TRUE(engine->waitUntilReady());
        auto player = engine->createPlayer();
        player->setFileName(file);
        player->play();
        const auto expected = render(*engine, 2.0);
        EXPECT_GT(peak(expected), 0.01f);
        ASSERT_EQ(gone.size(), expected.size());
        const auto at = std::mismatch(gone.begin(), gone.end(), expected.begin()).first - gone.begin();
        EXPECT_EQ(at, gone.end() - gone.begin())
            << "first differs at " << double(at / 2) / AudioEngine::sampleRate << " s";
    }
}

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
    const long long at =
        std::mismatch(whenNeeded.begin(), whenNeeded.end(), allAtOnce.begin()).first - whenNeeded.begin();
    const long long part = at / 2 / frames(4.0);
    EXPECT_EQ(at, (long long)whenNeeded.size())
        << "first differs in the play of \"" << cases()[size_t(part) % cases().size()].name << "\" at "
        << double(at / 2 % frames(4.0)) / AudioEngine::sampleRate << " s";
}
