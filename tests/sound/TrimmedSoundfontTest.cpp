// The soundfont written at build time with only what the songs use, its
// samples loaded when needed as the program loads them, must make every MIDI
// file of the asset tree sound exactly as the full soundfont with all its
// samples loaded at once: one pass of each file, and the reverb's tail,
// rendered offline with both and compared sample for sample. And every file
// must fit the voices an engine's synthesizer has.
// Usage: test_trimmed_soundfont <asset tree> <full soundfont>
#include "AudioEngine.h"
#include "MidiFile.h"

#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <fluidsynth.h>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

using namespace liedolo;

namespace {

QString appDir;
QString fullSoundfont;

constexpr int blockFrames = 480;
constexpr int tailFrames = AudioEngine::sampleRate; // the reverb after the last note

QStringList midiFilesOfTree()
{
    QStringList files;
    QDirIterator it(appDir, {QStringLiteral("*.mid")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// One engine and player per soundfont, reused from file to file: a stop
// resets the synthesizer, so that each file starts as on a new one.
struct Renderer {
    Renderer(const QString &font, AudioEngine::SampleLoading loading)
        : engine(AudioEngine::createOffline(font, blockFrames, loading))
    {
        ready = engine->waitUntilReady();
        player = engine->createPlayer();
    }
    void start(const QString &file)
    {
        player->stop();
        std::vector<float> flush(2 * blockFrames);
        engine->render(flush.data(), blockFrames); // the stop is carried out
        player->setFileName(file);
        player->play();
    }
    std::unique_ptr<AudioEngine> engine;
    std::unique_ptr<Player> player;
    bool ready = false;

    // The file's first 'frames' frames.
    std::vector<float> render(uint64_t frames)
    {
        std::vector<float> out(size_t(2 * ((frames + blockFrames - 1) / blockFrames * blockFrames)));
        for (size_t done = 0; done < out.size(); done += 2 * blockFrames)
            engine->render(out.data() + done, blockFrames);
        return out;
    }
};

// The first frame at which the two renders differ, or -1. The two render on
// threads of their own: each engine is used by one thread only.
long long firstDifference(Renderer &full, Renderer &trimmed, const QString &file, uint64_t frames)
{
    std::vector<float> a;
    std::thread other([&] {
        full.start(file);
        a = full.render(frames);
    });
    trimmed.start(file);
    const std::vector<float> b = trimmed.render(frames);
    other.join();
    const auto at = std::mismatch(a.begin(), a.end(), b.begin()).first;
    return at == a.end() ? -1 : (at - a.begin()) / 2;
}

} // namespace

TEST(TrimmedSoundfont, EveryMidiFileSoundsAsWithTheFullSoundfont)
{
    const QString trimmedPath = appDir + QLatin1Char('/') + QLatin1String(AudioEngine::trimmedSoundfontFile);
    if (!QFile::exists(trimmedPath))
        GTEST_SKIP() << "no trimmed soundfont in " << appDir.toStdString() << ": build the assets first";
    const QStringList files = midiFilesOfTree();
    ASSERT_FALSE(files.isEmpty());

    Renderer full(fullSoundfont, AudioEngine::SampleLoading::AllAtOnce);
    Renderer trimmed(trimmedPath, AudioEngine::SampleLoading::WhenNeeded);
    ASSERT_TRUE(full.ready);
    ASSERT_TRUE(trimmed.ready);
    for (const QString &file : files) {
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
        MidiSong song;
        ASSERT_EQ(readMidiSong(in.readAll(), AudioEngine::sampleRate, &song), QString()) << file.toStdString();
        EXPECT_EQ(firstDifference(full, trimmed, file, song.passFrames + tailFrames), -1)
            << file.toStdString() << " sounds otherwise with the trimmed soundfont (frame given)";
    }
}

// The engine's synthesizers sound at most voicesPerSynth voices at once; a
// song that needs more would have notes cut off by newer ones. Each file is
// played twice in a row, as the program repeats it (the last notes ring into
// the next pass), on a synthesizer without that limit, counting the voices.
TEST(TrimmedSoundfont, EveryMidiFileFitsTheEnginesVoices)
{
    constexpr int unlimited = 1024;
    fluid_settings_t *settings = new_fluid_settings();
    fluid_settings_setint(settings, "synth.polyphony", unlimited);
    fluid_settings_setnum(settings, "synth.sample-rate", AudioEngine::sampleRate);
    fluid_settings_setint(settings, "synth.reverb.active", 0); // they sound no voices, and cost time
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_synth_t *synth = new_fluid_synth(settings);
    ASSERT_NE(fluid_synth_sfload(synth, QFile::encodeName(fullSoundfont).constData(), 1), FLUID_FAILED);
    std::vector<float> block(2 * blockFrames);
    for (const QString &file : midiFilesOfTree()) {
        fluid_player_t *player = new_fluid_player(synth);
        fluid_player_add(player, QFile::encodeName(file).constData());
        fluid_player_set_loop(player, 2);
        fluid_player_play(player);
        int most = 0;
        while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING) {
            fluid_synth_write_float(synth, blockFrames, block.data(), 0, 2, block.data(), 1, 2);
            most = std::max(most, fluid_synth_get_active_voice_count(synth));
        }
        delete_fluid_player(player);
        fluid_synth_system_reset(synth);
        EXPECT_LE(most, engine::voicesPerSynth) << file.toStdString() << " sounds " << most << " voices at once";
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <asset tree> <full soundfont>\n", argv[0]);
        return 2;
    }
    appDir = QString::fromLocal8Bit(argv[1]);
    fullSoundfont = QString::fromLocal8Bit(argv[2]);
    return RUN_ALL_TESTS();
}
