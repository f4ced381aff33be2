// The practice strip of the player pages, through the real pages on
// recording players: it changes what plays at once, shuts back to the song's
// own tempo and key, and nothing of it outlives the page.
#include "Fixture.h"
#include "Widgets.h"

using namespace liedolo;
using namespace liedolo::testing;

using PracticeStripPages = StartedRun;

namespace {
const QStringList stripParts{"fraOefenen", "cmdLangzamer", "lblTempo", "cmdSneller",
                             "cmdLager",   "lblToon",      "cmdHoger", "cmdAfdrukken"};

QString shownText(ProgramRun &run, const char *label)
{
    auto *widget = run.current()->findChild<QLabel *>(label);
    return widget ? widget->text() : QStringLiteral("<no %1>").arg(label);
}

bool stripShown(ProgramRun &run)
{
    for (const QString &part : stripParts)
        if (!run.current()->findChild<QWidget *>(part)->isVisible())
            return false;
    return true;
}

void openFirstSong(ProgramRun &run)
{
    run.openListPage(ScreenId::frm1Graad);
    run.clickRow(SongCatalogue::instance().pageByScreen(ScreenId::frm1Graad)->entries.front().row);
}
} // namespace

TEST_F(PracticeStripPages, OpensChangesWhatPlaysAndShutsBackToTheSongsOwn)
{
    openFirstSong(run);
    RecordingPlayer &songs = run.engine.songs();
    for (const QString &part : stripParts)
        EXPECT_FALSE(run.current()->findChild<QWidget *>(part)->isVisible()) << qPrintable(part) << " while shut";

    run.press("cmdOefenen");
    ASSERT_TRUE(stripShown(run));
    EXPECT_EQ(shownText(run, "lblTempo"), "100 %");
    EXPECT_EQ(shownText(run, "lblToon"), "0");
    EXPECT_FALSE(run.current()->findChild<QPushButton *>("cmdSneller")->isEnabled()) << "100 % is the fastest";

    run.press("cmdKort");
    const QStringList callsBefore = songs.calls;
    for (const char *button : {"cmdLangzamer", "cmdLangzamer", "cmdLager", "cmdLager"})
        run.press(button);
    EXPECT_EQ(songs.tempoPercent, 75);
    EXPECT_EQ(songs.transpose, -2);
    EXPECT_EQ(songs.calls, callsBefore) << "the song goes on from where it is";
    EXPECT_EQ(shownText(run, "lblTempo"), "75 %");
    EXPECT_EQ(shownText(run, "lblToon"), QString::fromUtf8("\u22122"));

    // Each end of a range is a button that no longer works.
    for (int step = 0; step < 8; ++step) {
        run.current()->findChild<QPushButton *>("cmdLangzamer")->click();
        run.current()->findChild<QPushButton *>("cmdHoger")->click();
    }
    EXPECT_EQ(songs.tempoPercent, 60);
    EXPECT_EQ(songs.transpose, 4);
    EXPECT_FALSE(run.current()->findChild<QPushButton *>("cmdLangzamer")->isEnabled());
    EXPECT_FALSE(run.current()->findChild<QPushButton *>("cmdHoger")->isEnabled());

    run.press("cmdOefenen");
    EXPECT_FALSE(stripShown(run));
    EXPECT_EQ(songs.tempoPercent, 100) << "shut, the page plays as it always did";
    EXPECT_EQ(songs.transpose, 0);
}

TEST_F(PracticeStripPages, LeavingThePageForgetsThePractice)
{
    openFirstSong(run);
    RecordingPlayer &songs = run.engine.songs();
    run.press("cmdOefenen");
    run.press("cmdLangzamer");
    run.press("cmdHoger");
    run.press("cmdEinde");
    EXPECT_EQ(songs.tempoPercent, 100);
    EXPECT_EQ(songs.transpose, 0);

    run.clickRow(SongCatalogue::instance().pageByScreen(ScreenId::frm1Graad)->entries.front().row);
    EXPECT_FALSE(stripShown(run));
    run.press("cmdOefenen");
    EXPECT_EQ(shownText(run, "lblTempo"), "100 %");
    EXPECT_EQ(shownText(run, "lblToon"), "0");
}

TEST_F(PracticeStripPages, EveryPartIsNamedAndBigEnoughForAChild)
{
    openFirstSong(run);
    run.nav.host()->showNormal();
    run.nav.host()->setFixedSize(1024, 768);
    run.press("cmdOefenen");
    for (const QString &name : stripParts + QStringList{"cmdOefenen"}) {
        auto *part = run.current()->findChild<QWidget *>(name);
        ASSERT_NE(part, nullptr) << qPrintable(name);
        EXPECT_FALSE(part->accessibleName().isEmpty()) << qPrintable(name);
        EXPECT_GE(part->height(), 48) << qPrintable(name) << " at 1024x768";
        if (auto *button = qobject_cast<Button *>(part)) {
            EXPECT_TRUE(button->caption().contains('&')) << qPrintable(name) << " has an access key";
        }
    }
}

TEST_F(PracticeStripPages, ATunePlaysSlowerAndLowerButHasNoWordsToPrint)
{
    run.openListPage(ScreenId::frmDeuntje1);
    run.clickRow(1);
    run.press("cmdOefenen");
    EXPECT_FALSE(run.current()->findChild<QWidget *>("cmdAfdrukken")->isVisible());
    run.press("cmdLangzamer");
    run.press("cmdHoger");
    EXPECT_EQ(run.engine.songs().tempoPercent, 90);
    EXPECT_EQ(run.engine.songs().transpose, 1);
    run.press("cmdEinde"); // "&Verder": the next page of tunes starts over
    EXPECT_EQ(run.engine.songs().tempoPercent, 100);
    EXPECT_EQ(run.engine.songs().transpose, 0);
}
