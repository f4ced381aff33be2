// Practice settings through the offline engine: a song slower or faster with
// its pitch kept, and in another key with the drums as they are; MIDI through
// the sequencer's clock, a sung version through the stretcher. Pitch and
// timbre are measured on the rendered sound.
#include "SoundTestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace liedolo;
using namespace liedolo::test;

namespace {

constexpr int rate = AudioEngine::sampleRate;
constexpr int blockFrames = 480; // the offline engine's default block

// A held vowel: a 147 Hz sawtooth through three formant peaks, 2 s, at 44.1 kHz.
const QString vowelMp3 = QStringLiteral(LIEDOLO_FIXTURE_DIR "/vowel.mp3");
constexpr double vowelSeconds = 2.0;
constexpr double vowelHz = 147.0;
const QString sineMp3 = QStringLiteral(LIEDOLO_SINE_MP3); // 882 Hz, 0.5 s

double cents(double hz, double referenceHz) { return 1200.0 * std::log2(hz / referenceHz); }

// The fundamental of the left channel over [from, from + seconds), by the
// cumulative mean normalised difference (the usual pitch tracker's core),
// refined between lags.
double pitchHz(const std::vector<float> &audio, double from, double seconds)
{
    const int start = frames(from), n = frames(seconds);
    const int minLag = rate / 1500, maxLag = rate / 60, width = n - maxLag;
    std::vector<double> d(size_t(maxLag + 2), 0.0);
    for (int lag = 1; lag <= maxLag + 1; ++lag) {
        double sum = 0;
        for (int i = 0; i < width; ++i) {
            const double diff = audio[size_t(2 * (start + i))] - audio[size_t(2 * (start + i + lag))];
            sum += diff * diff;
        }
        d[size_t(lag)] = sum;
    }
    std::vector<double> normal(d.size(), 1.0);
    double running = 0;
    for (size_t lag = 1; lag < d.size(); ++lag) {
        running += d[lag];
        normal[lag] = running > 0 ? d[lag] * double(lag) / running : 1.0;
    }
    size_t lag = size_t(minLag);
    while (lag < size_t(maxLag) && normal[lag] > 0.15)
        ++lag;
    while (lag < size_t(maxLag) && normal[lag + 1] < normal[lag])
        ++lag;
    const double a = normal[lag - 1], b = normal[lag], c = normal[lag + 1];
    const double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0.0;
    return rate / (double(lag) + shift);
}

// The level in dB of the left channel at 'hz' over a Hann window.
double levelDb(const std::vector<float> &audio, double from, double seconds, double hz)
{
    const int start = frames(from), n = frames(seconds);
    const double w = 2 * M_PI * hz / rate;
    double re = 0, im = 0;
    for (int i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1));
        const double x = hann * audio[size_t(2 * (start + i))];
        re += x * std::cos(w * i);
        im -= x * std::sin(w * i);
    }
    return 20 * std::log10(std::hypot(re, im) + 1e-12);
}

// The spectral envelope of a held note: the level of each harmonic up to
// 4 kHz, relative to the loudest, against its frequency.
struct Envelope {
    std::vector<double> hz, db;

    // The envelope between harmonics, linearly.
    double at(double f) const
    {
        if (f <= hz.front())
            return db.front();
        for (size_t i = 1; i < hz.size(); ++i)
            if (f <= hz[i])
                return db[i - 1] + (db[i] - db[i - 1]) * (f - hz[i - 1]) / (hz[i] - hz[i - 1]);
        return db.back();
    }
};

Envelope envelopeOf(const std::vector<float> &audio, double from, double seconds)
{
    const double f0 = pitchHz(audio, from, 0.1);
    Envelope e;
    for (double f = f0; f < 4000; f += f0) {
        e.hz.push_back(f);
        e.db.push_back(levelDb(audio, from, seconds, f));
    }
    const double top = *std::max_element(e.db.begin(), e.db.end());
    for (double &db : e.db)
        db -= top;
    return e;
}

// Mean distance in dB between two envelopes over the original's harmonics,
// the other one read at 'scale' times each frequency.
double envelopeDistance(const Envelope &original, const Envelope &other, double scale = 1.0)
{
    double sum = 0;
    for (size_t i = 0; i < original.hz.size(); ++i)
        sum += std::abs(original.db[i] - other.at(original.hz[i] * scale));
    return sum / double(original.hz.size());
}

// Largest step from one sample to the next, left channel, over [from, to).
float largestStep(const std::vector<float> &audio, double from, double to)
{
    float step = 0;
    for (int i = std::max(1, frames(from)); i < frames(to) && size_t(2 * i) < audio.size(); ++i)
        step = std::max(step, std::abs(audio[size_t(2 * i)] - audio[size_t(2 * i - 2)]));
    return step;
}

// Longest run of silent frames over [from, to), in frames (a sine passes
// through silence for a frame now and then).
int longestSilence(const std::vector<float> &audio, double from, double to)
{
    int run = 0, longest = 0;
    for (int i = frames(from); i < frames(to) && size_t(2 * i) < audio.size(); ++i) {
        run = std::abs(audio[size_t(2 * i)]) < 1e-4f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// A one-track song: the given program on channel 1 and, optionally, a drum
// on channel 10, both from 0 to 'noteSeconds', the pass 'passSeconds' long.
QByteArray practiceMidi(int program, int key, double noteSeconds, double passSeconds, int drumKey = -1)
{
    const auto ticks = [](double seconds) { return uint32_t(std::lround(seconds * 960)); };
    QByteArray track;
    track += trackEvent(0, {0xff, 0x51, 3, 0x07, 0xa1, 0x20});
    for (int channel : {0, 9}) {
        track += trackEvent(0, {0xb0 | channel, 91, 0}); // no reverb
        track += trackEvent(0, {0xb0 | channel, 93, 0}); // no chorus
    }
    track += trackEvent(0, {0xc0, program});
    if (key >= 0)
        track += trackEvent(0, {0x90, key, 100});
    if (drumKey >= 0)
        track += trackEvent(0, {0x99, drumKey, 100});
    track += trackEvent(ticks(noteSeconds), {0x80, std::max(key, 0), 0});
    if (drumKey >= 0)
        track += trackEvent(0, {0x89, drumKey, 0});
    track += trackEvent(ticks(passSeconds - noteSeconds), {0xff, 0x2f, 0});
    return midiFile(track);
}

constexpr int organ = 16; // holds its note as long as the key is down

class PracticePlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        engine = AudioEngine::createOffline(testSoundfont());
        ASSERT_TRUE(engine->waitUntilReady());
        player = engine->createPlayer();
    }

    QString midi(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("%1.mid").arg(++m_files));
        writeFile(path, bytes);
        return path;
    }

    void play(const QString &path, int percent, int semitones)
    {
        player->setTempoPercent(percent);
        player->setTransposeSemitones(semitones);
        player->setFileName(path);
        player->play();
    }

    // Renders until the player stops (at most 'limit' seconds); the frames
    // it played, to the block.
    int renderUntilStopped(double limit, std::vector<float> *audio = nullptr)
    {
        std::vector<float> block(2 * blockFrames);
        int made = 0;
        while (made < frames(limit)) {
            engine->render(block.data(), blockFrames);
            if (audio)
                audio->insert(audio->end(), block.begin(), block.end());
            made += blockFrames;
            if (player->playState() == Stopped)
                break;
        }
        return made;
    }

    QTemporaryDir dir;
    std::unique_ptr<AudioEngine> engine;
    std::unique_ptr<Player> player;

private:
    int m_files = 0;
};

struct Setting {
    int percent;
    int semitones;
};

} // namespace

// Ten passes of a quarter-second song with an organ note: the passes take
// 100/percent as long, to the block, and the note sounds in the key asked,
// however slow.
TEST_F(PracticePlay, MidiTempoMovesTheNotesAndTheKeyMovesTheirPitch)
{
    const QString song = midi(practiceMidi(organ, 60, 0.2, 0.25));
    play(song, 100, 0);
    const double asWritten = pitchHz(render(*engine, 0.2), 0.05, 0.1);
    player->stop();
    for (const Setting s : {Setting{100, 0}, Setting{75, 0}, Setting{60, 0}, Setting{100, -3}, Setting{75, 4}}) {
        SCOPED_TRACE(testing::Message() << s.percent << " % " << s.semitones << " semitones");
        play(song, s.percent, s.semitones);
        std::vector<float> audio;
        const int made = renderUntilStopped(10, &audio);
        const double expected = AudioEngine::playCount * 0.25 * 100 / s.percent;
        EXPECT_NEAR(made, frames(expected), blockFrames);
        EXPECT_NEAR(cents(pitchHz(audio, 0.05, 0.1), asWritten), 100.0 * s.semitones, 3.0);
    }
}

// The drums keep their sound in another key: a drum alone comes out the same
// sample for sample as on an engine of its own in the song's key.
TEST_F(PracticePlay, MidiKeyLeavesTheDrumsAlone)
{
    const QString drums = midi(practiceMidi(0, -1, 0.2, 0.5, 38));
    play(drums, 100, -3);
    const auto lower = render(*engine, 0.5);
    auto ownEngine = AudioEngine::createOffline(testSoundfont());
    auto own = ownEngine->createPlayer();
    own->setFileName(drums);
    own->play();
    const auto asWritten = render(*ownEngine, 0.5);
    ASSERT_GT(peak(asWritten), 0.01f);
    EXPECT_EQ(asWritten, lower);
}

// A key change while the organ holds its note: the note still ends when its
// key is let go (it started in the old key and is let go there), and the
// next one starts in the new key.
TEST_F(PracticePlay, MidiKeyChangeWhileANoteIsHeldLeavesNoNoteHanging)
{
    play(midi(practiceMidi(organ, 60, 0.6, 1.0)), 100, 0);
    const auto before = render(*engine, 0.3);
    player->setTransposeSemitones(4);
    const auto held = render(*engine, 1.2);
    EXPECT_NEAR(cents(pitchHz(held, 0.0, 0.1), pitchHz(before, 0.1, 0.1)), 0.0, 3.0);
    // Let go, the organ has faded far under its held level 0.3 s later; a note
    // left hanging would still sound at that level.
    EXPECT_LT(peak(held, 0.6, 0.7), peak(before, 0.1, 0.3) * 0.02f) << "the note was not let go";
    EXPECT_NEAR(cents(pitchHz(held, 0.75, 0.1), pitchHz(before, 0.1, 0.1)), 400.0, 3.0);
}

// The sung version slower: the ten passes of a held vowel last 4/3 as long,
// its pitch stays; in another key its pitch moves and its formants, the
// vowel's colour, stay where they were.
TEST_F(PracticePlay, SungVersionSlowerKeepsItsPitchAndInAnotherKeyItsVowel)
{
    ASSERT_TRUE(QFileInfo::exists(vowelMp3));
    play(vowelMp3, 100, 0);
    std::vector<float> original;
    const int plain = renderUntilStopped(60, &original);
    EXPECT_NEAR(plain, frames(AudioEngine::playCount * vowelSeconds), blockFrames);
    const Envelope vowel = envelopeOf(original, 0.5, 0.5);

    play(vowelMp3, 75, 0);
    std::vector<float> slower;
    const int slow = renderUntilStopped(60, &slower);
    EXPECT_NEAR(double(slow) / plain, 4.0 / 3.0, 0.01 * 4 / 3);
    EXPECT_NEAR(cents(pitchHz(slower, 0.6, 0.1), vowelHz), 0.0, 10.0);

    play(vowelMp3, 100, -3);
    const auto lower = render(*engine, 1.2);
    player->stop();
    EXPECT_NEAR(cents(pitchHz(lower, 0.6, 0.1), vowelHz), -300.0, 15.0);
    const Envelope shifted = envelopeOf(lower, 0.5, 0.5);
    // With the formants moved along with the pitch, the envelope would be
    // the original's read at the shifted frequencies.
    const double kept = envelopeDistance(vowel, shifted);
    const double movedAlong = envelopeDistance(vowel, vowel, std::pow(2.0, 3 / 12.0));
    EXPECT_LT(kept, 2.0) << "moved along by " << movedAlong;
    EXPECT_LT(kept, movedAlong / 2) << "moved along by " << movedAlong << " dB";
}

// A change while the sung version plays is heard in the very next block and
// goes on from where the song is: no gap, no click, no jump back.
TEST_F(PracticePlay, SungVersionChangesInPlaceWithoutGapOrClick)
{
    play(sineMp3, 100, 0);
    auto audio = render(*engine, 1.2);
    const double at = *player->heardSeconds();
    for (const Setting s : {Setting{75, 0}, Setting{75, -3}, Setting{100, 0}}) {
        SCOPED_TRACE(testing::Message() << s.percent << " % " << s.semitones << " semitones");
        const double from = double(audio.size() / 2) / rate;
        const double song = *player->heardSeconds();
        player->setTempoPercent(s.percent);
        player->setTransposeSemitones(s.semitones);
        const auto next = render(*engine, 0.6);
        audio.insert(audio.end(), next.begin(), next.end());
        const double expectedHz = 882.0 * std::pow(2.0, s.semitones / 12.0);
        EXPECT_NEAR(cents(pitchHz(audio, from + 0.03, 0.1), expectedHz), 0.0, 15.0);
        EXPECT_NEAR(std::fmod(song + 0.6 * s.percent / 100, 0.5), *player->heardSeconds(), 0.002);
        // A sine of 882 Hz at the players' level moves at most this far between samples.
        EXPECT_LT(largestStep(audio, from - 0.05, from + 0.1), 0.05f);
        EXPECT_LT(longestSilence(audio, from - 0.05, from + 0.5), 3);
    }
    EXPECT_GT(at, 0.0);
}

// heardSeconds() stays in the song's own time, at any tempo, for both kinds
// of file: the words are lit where the song is.
TEST_F(PracticePlay, HeardPositionFollowsTheSongsOwnTime)
{
    const QString longSong = midi(practiceMidi(organ, 60, 4.0, 5.0));
    for (const QString &path : {longSong, vowelMp3}) {
        SCOPED_TRACE(path.toStdString());
        play(path, 75, 0);
        render(*engine, 1.0);
        EXPECT_NEAR(*player->heardSeconds(), 0.75, 0.01);
        player->setTempoPercent(100);
        render(*engine, 0.5);
        EXPECT_NEAR(*player->heardSeconds(), 1.25, 0.01);
        player->stop();
        render(*engine, 0.1);
    }
}
