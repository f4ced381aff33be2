// Timed words as the build writes them beside a version's sound: reading
// Enhanced LRC, the checks against the lyrics a page shows, and finding the
// line and syllable being sung.
#include "TimedLyrics.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace liedolo;

namespace {

const QString twoLines = QStringLiteral("[ti:Vader Jacob]\n"
                                        "[bars:2.40 4.90 7.40]\n"
                                        "[00:02.40]<00:02.40>Va<00:03.09>der <00:03.65>Ja<00:04.31>cob,<00:04.90>\n"
                                        "\n"
                                        "[00:04.90]<00:04.90>slaapt <00:05.50>gij <00:06.10>nog?<00:07.00>\n");
const QString lyrics = QStringLiteral("Vader Jacob,\r\n\r\nslaapt gij nog?\r\n\r\nAlle klokken luiden.\r\n");

TimedLyrics parsed(const QString &text)
{
    QString error;
    const std::optional<TimedLyrics> timed = TimedLyrics::parse(text, &error);
    EXPECT_TRUE(timed) << qPrintable(error);
    return timed.value_or(TimedLyrics{});
}

} // namespace

TEST(TimedLyrics, ReadsLinesSyllablesStanzasAndTags)
{
    const TimedLyrics timed = parsed(twoLines);
    ASSERT_EQ(timed.lines().size(), 2u);
    const TimedLine &first = timed.lines()[0];
    EXPECT_DOUBLE_EQ(first.start, 2.4);
    EXPECT_DOUBLE_EQ(first.end, 4.9);
    ASSERT_EQ(first.syllables.size(), 4u);
    EXPECT_EQ(first.syllables[1].text, QStringLiteral("der "));
    EXPECT_DOUBLE_EQ(first.syllables[3].start, 4.31);
    EXPECT_EQ(first.text(), QStringLiteral("Vader Jacob,"));
    EXPECT_TRUE(timed.lines()[1].opensStanza);
    // A plain LRC line is one piece of text from its stamp on.
    const TimedLyrics plain = parsed(QStringLiteral("[01:05.5]Alle klokken luiden."));
    ASSERT_EQ(plain.lines().size(), 1u);
    EXPECT_DOUBLE_EQ(plain.lines()[0].start, 65.5);
    EXPECT_EQ(plain.lines()[0].text(), QStringLiteral("Alle klokken luiden."));
}

TEST(TimedLyrics, ReadsWhenEachBarBegins)
{
    const TimedLyrics timed = parsed(twoLines);
    EXPECT_EQ(timed.barStarts(), (std::vector<double>{2.4, 4.9, 7.4}));
    const struct {
        double seconds;
        int bar;
    } cases[] = {{0.0, -1}, {2.4, 0}, {4.89, 0}, {5.0, 1}, {99.0, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(timed.barAt(c.seconds), c.bar) << c.seconds;
    QString error;
    EXPECT_FALSE(TimedLyrics::parse(QStringLiteral("[bars:2.40 vier]\n"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("vier"))) << qPrintable(error);
    const TimedLyrics backwards = parsed(QStringLiteral("[bars:4.0 2.0]\n[00:01.00]Vader Jacob,"));
    EXPECT_EQ(backwards.problemsAgainst(QStringLiteral("Vader Jacob,"), false),
              QStringList{QStringLiteral("the bars' times go back")});
}

TEST(SheetBars, ReadsOneBoxPerBarAndRefusesOthers)
{
    QTemporaryDir dir;
    const auto write = [&](const QByteArray &text) {
        QFile file(dir.filePath(QStringLiteral("lied2.bars")));
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return file.fileName();
    };
    const auto bars = readSheetBars(write("93 34 263 50\n356 34 273 50\n"));
    ASSERT_TRUE(bars);
    EXPECT_EQ(*bars, (std::vector<QRect>{QRect(93, 34, 263, 50), QRect(356, 34, 273, 50)}));
    for (const QByteArray &wrong : {QByteArray("93 34 263\n"), QByteArray("93 34 0 50\n"), QByteArray("a b c d\n")}) {
        QString error;
        EXPECT_FALSE(readSheetBars(write(wrong), &error)) << wrong.constData();
        EXPECT_TRUE(error.contains(QLatin1String("line 1"))) << qPrintable(error);
    }
    EXPECT_FALSE(readSheetBars(dir.filePath(QStringLiteral("geen.bars"))));
    EXPECT_EQ(sheetBarsFile({QStringLiteral("Beeld2"), QStringLiteral("jacob2.gif ")}).name,
              QStringLiteral("jacob2.bars"));
}

TEST(TimedLyrics, RefusesWhatIsNotTimedWords)
{
    const struct {
        const char *text;
        const char *reason;
    } cases[] = {
        {"Vader Jacob", "no time at the start"},
        {"[00:02.40]<0x:03>Va", "not a time"},
        {"[00:02.40]<00:02.40>", "a line without words"},
        {"<00:02.40>Va", "must start with"},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(TimedLyrics::parse(QString::fromUtf8(c.text), &error)) << c.text;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.text << ": " << qPrintable(error);
    }
}

TEST(TimedLyrics, ChecksItsLinesAgainstTheLyricsShown)
{
    const TimedLyrics timed = parsed(twoLines);
    EXPECT_TRUE(timed.problemsAgainst(lyrics, false).isEmpty());
    EXPECT_EQ(timed.problemsAgainst(lyrics, true),
              QStringList{QStringLiteral("only 2 of the 3 lyrics lines are timed")});
    EXPECT_TRUE(timed.problemsAgainst(QStringLiteral("Vader Jacob,\nslaapt gij niet?\n"), false)
                    .join(QString())
                    .contains(QStringLiteral("timed line 2 is \"slaapt gij nog?\"")));
    const TimedLyrics backwards =
        parsed(QStringLiteral("[00:05.00]<00:05.00>Va<00:04.00>der <00:06.00>Ja<00:06.50>cob,<00:07.00>"));
    EXPECT_EQ(backwards.problemsAgainst(QStringLiteral("Vader Jacob,"), false),
              QStringList{QStringLiteral("the times go back in timed line 1")});
}

TEST(TimedLyrics, FindsTheLineAndSyllableBeingSung)
{
    const TimedLyrics timed = parsed(twoLines);
    const struct {
        double seconds;
        int line, syllable;
    } cases[] = {{0.0, -1, -1}, {2.4, 0, 0}, {3.1, 0, 1}, {4.89, 0, 3}, {4.9, 1, 0}, {30.0, 1, 2}};
    for (const auto &c : cases) {
        EXPECT_EQ(timed.lineAt(c.seconds), c.line) << c.seconds;
        EXPECT_EQ(timed.syllableAt(timed.lineAt(c.seconds), c.seconds), c.syllable) << c.seconds;
    }
}
