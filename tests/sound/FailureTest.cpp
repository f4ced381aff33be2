// Sound files that are missing or broken: never fatal, the player stays
// stopped and one warning names the file and the reason.
#include "SoundTestSupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace liedolo;
using namespace liedolo::test;

namespace {

QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray bytes(size, '\0');
    for (char &c : bytes)
        c = char(gen.generate() & 0xff);
    return bytes;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct BrokenFile {
    const char *name;       // file name, which also picks the format
    QByteArray contents;    // none: the file does not exist
    const char *reasonPart; // a word the warning must contain
};

std::vector<BrokenFile> brokenFiles()
{
    const QByteArray midi = shortMidi(0.1, 0.25);
    return {
        {"ontbreekt.mid", {}, "not found"},
        {"ontbreekt.mp3", {}, "not found"},
        {"rommel.mid", randomBytes(20000, 1), "not a MIDI file"},
        {"rommel.mp3", randomBytes(20000, 2), "MP3"},
        {"afgebroken.mid", midi.left(midi.size() - 7), "truncated"},
        {"leeg.mp3", QByteArray(""), "MP3"},
        {"tekst.wav", QByteArray("geen geluid\n"), "neither"},
    };
}

class BrokenFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const BrokenFile &f : brokenFiles())
            if (!f.contents.isNull())
                writeFile(dir.filePath(QLatin1String(f.name)), f.contents);
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(BrokenFiles, LeaveThePlayerStoppedWithOneWarningNamingFileAndReason)
{
    for (const BrokenFile &f : brokenFiles()) {
        SCOPED_TRACE(f.name);
        const QString path = dir.filePath(QLatin1String(f.name));
        WarningCatcher warnings;
        auto engine = AudioEngine::createOffline(testSoundfont());
        auto player = engine->createPlayer();
        player->setFileName(path);
        player->play();
        const auto audio = render(*engine, 0.3);
        EXPECT_EQ(player->playState(), Stopped);
        EXPECT_LT(peak(audio), 1e-3f);
        ASSERT_EQ(warnings.messages().size(), 1) << warnings.messages().join(" | ").toStdString();
        EXPECT_TRUE(warnings.messages()[0].contains(f.name));
        EXPECT_TRUE(warnings.messages()[0].contains(QLatin1String(f.reasonPart)))
            << warnings.messages()[0].toStdString();

        // Switched on again and again (as the background music is), the same
        // file does not repeat its warning; a good file afterwards plays.
        player->play();
        render(*engine, 0.05);
        EXPECT_EQ(warnings.messages().size(), 1);
        player->setFileName(QStringLiteral(LIEDOLO_SINE_MP3));
        player->play();
        EXPECT_GT(peak(render(*engine, 0.1)), 0.1f);
        EXPECT_EQ(player->playState(), Playing);
    }
}

// The libraries underneath print nothing of their own: stderr gets exactly
// the one line of the default warning.
TEST_F(BrokenFiles, PrintExactlyOneLineOnStderr)
{
    for (const char *name : {"rommel.mid", "rommel.mp3", "afgebroken.mid", "ontbreekt.mp3"}) {
        SCOPED_TRACE(name);
        auto engine = AudioEngine::createOffline(testSoundfont());
        auto player = engine->createPlayer();
        player->setFileName(dir.filePath(QLatin1String(name)));
        testing::internal::CaptureStderr();
        player->play();
        render(*engine, 0.1);
        const QString printed = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_EQ(printed.count(QLatin1Char('\n')), 1) << printed.toStdString();
        EXPECT_TRUE(printed.contains(QLatin1String(name)));
    }
}

TEST(CutShortMp3, PlaysWhatThereIsAndStops)
{
    QTemporaryDir dir;
    const QByteArray whole = fileBytes(QStringLiteral(LIEDOLO_SINE_MP3));
    ASSERT_GT(whole.size(), 4000);
    const QString path = dir.filePath(QStringLiteral("half.mp3"));
    writeFile(path, whole.left(whole.size() / 2));

    WarningCatcher warnings;
    auto engine = AudioEngine::createOffline(testSoundfont());
    auto player = engine->createPlayer();
    player->setFileName(path);
    player->play();
    EXPECT_GT(peak(render(*engine, 0.1)), 0.1f);
    EXPECT_EQ(player->playState(), Playing);
    render(*engine, 10 * 0.5);
    EXPECT_EQ(player->playState(), Stopped);
    EXPECT_TRUE(warnings.messages().isEmpty());
}

TEST(NoFileName, PlayWarnsOnceAndStaysStopped)
{
    WarningCatcher warnings;
    auto engine = AudioEngine::createOffline(testSoundfont());
    auto player = engine->createPlayer();
    player->play();
    render(*engine, 0.05);
    EXPECT_EQ(player->playState(), Stopped);
    EXPECT_EQ(warnings.messages().size(), 1);
}
