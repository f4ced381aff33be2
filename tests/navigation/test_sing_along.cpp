// The words of a player page light up as the version that plays sings them,
// driven through the real page by a recording player that says where it is.
#include "Fixture.h"
#include "PlayerPage.h"
#include "ClassView.h"
#include "SingAlong.h"
#include "TimedLyrics.h"
#include "Widgets.h"

#include <QPlainTextEdit>
#include <QScrollBar>

using namespace liedolo;
using namespace liedolo::testing;

using SingAlongPages = StartedRun;

namespace {

// Timed words for a song's lyrics: line k sung from 2k to 2k + 1.5 s, each
// word a syllable, as the build writes them.
QString timedWordsFor(const QString &lyrics)
{
    QString out = QStringLiteral("[ti:test]\n[bars:0.00 1.00 2.00 3.00]\n");
    int line = 0;
    auto stamp = [](double t) {
        return QStringLiteral("%1:%2")
            .arg(int(t) / 60, 2, 10, QLatin1Char('0'))
            .arg(t - 60 * (int(t) / 60), 5, 'f', 2, QLatin1Char('0'));
    };
    for (const QString &raw : lyrics.split(QStringLiteral("\r\n"))) {
        const QString text = raw.trimmed();
        if (text.isEmpty()) {
            out += QLatin1Char('\n');
            continue;
        }
        const double start = 2.0 * line++;
        const QStringList words = text.split(QLatin1Char(' '));
        out += QLatin1Char('[') + stamp(start) + QLatin1Char(']');
        for (int w = 0; w < words.size(); ++w)
            out += QLatin1Char('<') + stamp(start + 1.5 * w / words.size()) + QLatin1Char('>') + words[w] +
                   (w + 1 < words.size() ? QStringLiteral(" ") : QString());
        out += QLatin1Char('<') + stamp(start + 1.5) + QStringLiteral(">\n");
    }
    return out;
}

// The first song of the first section's first page whose lyrics have two verses.
const SongEntry &songWithVerses()
{
    for (const SongEntry &entry : SongCatalogue::instance().pageByScreen(ScreenId::frm1Graad)->entries)
        if (entry.lyrics().contains(QStringLiteral("\r\n\r\n")) && entry.has(AssetKind::SungVersion))
            return entry;
    throw std::runtime_error("no song with verses");
}

// Two bars on the song's sheet music.
const std::vector<QRect> sheetBars{QRect(10, 20, 100, 40), QRect(110, 20, 90, 40)};

void writeSheetBars(const AssetTree &tree, const SongEntry &entry)
{
    const AssetFile bars = sheetBarsFile(*entry.file(AssetKind::SheetMusic));
    QFile out(tree.root() + "/" + bars.folder + "/" + bars.name);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    for (const QRect &r : sheetBars)
        out.write(QStringLiteral("%1 %2 %3 %4\n").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toUtf8());
}

void writeTimedWords(const AssetTree &tree, const SongEntry &entry, AssetKind kind)
{
    const AssetFile lrc = timedWordsFile(*entry.file(kind));
    QFile out(tree.root() + "/" + lrc.folder + "/" + lrc.name);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(timedWordsFor(entry.lyrics()).toUtf8());
}

} // namespace

TEST_F(SingAlongPages, LinesLightWithTheSoundFollowVersesAndGoAtStop)
{
    const SongEntry &entry = songWithVerses();
    writeTimedWords(tree, entry, AssetKind::SungVersion);
    writeTimedWords(tree, entry, AssetKind::NormalTune);
    run.openListPage(ScreenId::frm1Graad);
    RecordingPlayer &background = run.engine.background();
    background.heard = 3.0; // the background music never lights the words
    run.clickRow(entry.row);
    auto *singAlong = run.current()->findChild<SingAlong *>();
    auto *box = run.current()->findChild<QPlainTextEdit *>("txtTekst");
    ASSERT_NE(singAlong, nullptr);
    const auto lit = [&](int line) { return waitFor([&] { return singAlong->litLine() == line; }, 2000); };
    QTest::qWait(3 * SingAlong::tickMs);
    EXPECT_EQ(singAlong->litLine(), -1) << "nothing plays yet";

    RecordingPlayer &songs = run.engine.songs();
    songs.heard = 0.1;
    run.press("cmdZang");
    EXPECT_TRUE(lit(0));
    EXPECT_EQ(singAlong->litSyllable(), 0);
    EXPECT_FALSE(box->extraSelections().isEmpty());
    songs.heard = 2.9;
    EXPECT_TRUE(lit(1)) << "line by line";
    EXPECT_GT(singAlong->litSyllable(), 0);

    // The first line of the second verse lights a beat before it is sung.
    const int firstVerseLines = int(entry.lyrics().split("\r\n\r\n").first().split("\r\n").size());
    songs.heard = 2.0 * firstVerseLines - SingAlong::verseLeadSeconds / 2;
    EXPECT_TRUE(lit(firstVerseLines));
    EXPECT_EQ(singAlong->litSyllable(), -1);

    const int scrolled = box->verticalScrollBar()->value();
    songs.state = Stopped;
    EXPECT_TRUE(lit(-1)) << "the light goes when the music stops";
    EXPECT_TRUE(box->extraSelections().isEmpty());
    EXPECT_EQ(box->verticalScrollBar()->value(), scrolled) << "the text stays where it is";

    songs.heard = 0.2;
    run.press("cmdKort");
    EXPECT_TRUE(lit(0)) << "a new version lights from the top";
    run.press("cmdEinde");
    EXPECT_EQ(singAlong->litLine(), -1);
}

TEST_F(SingAlongPages, ADoubleClickShowsTheWordsToTheClassAndEscapeReturns)
{
    const SongEntry &entry = songWithVerses();
    writeTimedWords(tree, entry, AssetKind::SungVersion);
    run.openListPage(ScreenId::frm1Graad);
    run.clickRow(entry.row);
    RecordingPlayer &songs = run.engine.songs();
    songs.heard = 2.5;
    run.press("cmdZang");
    auto *box = run.current()->findChild<QPlainTextEdit *>("txtTekst");
    QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    auto *view = run.current()->window()->findChild<ClassView *>("klasScherm");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->size(), run.current()->window()->size()) << "it fills the window";
    auto *words = view->findChild<QPlainTextEdit *>("klasTekst");
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->toPlainText(), box->toPlainText());
    EXPECT_GT(words->font().pixelSize(), box->font().pointSize()) << "type a back row can read";
    auto *lit = view->findChild<SingAlong *>();
    ASSERT_NE(lit, nullptr);
    EXPECT_TRUE(waitFor([&] { return lit->litLine() == 1; }, 2000)) << "lit as on the page";

    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !run.current()->window()->findChild<ClassView *>("klasScherm"); }, 2000));
    EXPECT_EQ(songs.state, Playing) << "the sound goes on";
    EXPECT_TRUE(box->isVisible());
}

TEST_F(SingAlongPages, AQuietMarkerFollowsTheBarsOnTheSheetMusic)
{
    const SongEntry &entry = songWithVerses();
    ASSERT_TRUE(entry.has(AssetKind::SheetMusic));
    writeTimedWords(tree, entry, AssetKind::SungVersion);
    writeSheetBars(tree, entry);
    run.openListPage(ScreenId::frm1Graad);
    run.clickRow(entry.row);
    run.press("cmdNoten");
    auto *sheet = run.current()->findChild<ScrollingPicture *>("imgNoten");
    ASSERT_NE(sheet, nullptr);
    RecordingPlayer &songs = run.engine.songs();
    const auto marked = [&](const QRect &bar) { return waitFor([&] { return sheet->marker() == bar; }, 2000); };
    songs.heard = 1.5;
    run.press("cmdZang");
    EXPECT_TRUE(marked(sheetBars[1]));
    songs.heard = 2.5; // the tune again from its first bar
    EXPECT_TRUE(marked(sheetBars[0]));
    songs.state = Stopped;
    EXPECT_TRUE(marked(QRect())) << "the marker goes with the music";
}
