// The tune pages and the kind voor kind pages, driven through the real
// screens on recording players.
#include "Fixture.h"
#include "KindListPage.h"
#include "TunesPage.h"

#include <QLabel>
#include <QPlainTextEdit>

using namespace liedolo;
using namespace liedolo::testing;

using TunePages = StartedRun;
using KindPages = StartedRun;

namespace {

bool markerShown(const ProgramRun &run, const char *name)
{
    auto *marker = run.current()->findChild<QWidget *>(QString::fromLatin1(name));
    return marker && marker->isVisible();
}

QStringList shownMarkers(const ProgramRun &run)
{
    QStringList shown;
    for (int n = 1; n <= 10; ++n) {
        const QString name = QStringLiteral("img%1").arg(n, 2, 10, QLatin1Char('0'));
        if (markerShown(run, qPrintable(name)))
            shown << name;
    }
    return shown;
}

QString fileOf(ScreenId listPage, const SongNumber &number, AssetKind kind)
{
    const SongEntry *entry = SongCatalogue::instance().pageByScreen(listPage)->entry(number);
    return assetPath(kind, *entry->file(kind));
}

QStringList playing(const QString &path) { return {"stop", "file " + path, "play"}; }

} // namespace

TEST_F(TunePages, ATitlePlaysItsTuneFromTheStartAndMarksOnlyItself)
{
    const struct {
        int first, second;
    } cases[] = {
        {7, 3}, // another title: tune 7 stops, tune 3 starts, its marker alone shows
        {3, 3}, // the same title again starts it from its beginning
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        run.backToStart();
        run.openListPage(ScreenId::frmDeuntje1);
        run.clickRow(c.first);
        run.engine.songs().calls.clear();
        run.clickRow(c.second);
        const SongNumber second = QString::number(c.second);
        EXPECT_EQ(run.engine.songs().calls, playing(fileOf(ScreenId::frmDeuntje1, second, AssetKind::Tune)));
        EXPECT_EQ(shownMarkers(run), QStringList{QStringLiteral("img%1").arg(c.second, 2, 10, QLatin1Char('0'))});
        EXPECT_EQ(qobject_cast<TunesPage *>(run.current())->txtLied(), second);
        EXPECT_TRUE(run.state().txtLied.isEmpty()) << "tune pages keep their number to themselves";
    }
}

TEST_F(TunePages, MarkersStandBesideTheirTitles)
{
    run.openListPage(ScreenId::frmDeuntje4);
    const CataloguePage &page = *SongCatalogue::instance().pageByScreen(ScreenId::frmDeuntje4);
    const ScreenLayout &list = screenLayout(QStringLiteral("list"));
    for (const SongEntry &entry : page.entries) {
        auto *title = run.current()->findChild<QWidget *>(entry.label);
        auto *marker = qobject_cast<PictureBox *>(
            run.current()->findChild<QWidget *>(QStringLiteral("img") + entry.label.right(2)));
        ASSERT_NE(marker, nullptr) << qPrintable(entry.label);
        const TwipRect t = run.current()->placedRect(title), m = run.current()->placedRect(marker);
        EXPECT_EQ(m.left, t.left + t.width + list.number(QStringLiteral("markerGap")));
        EXPECT_EQ(m.top, t.top - list.number(QStringLiteral("markerRise")));
        EXPECT_EQ(QSize(m.width, m.height), page.markerSize);
        EXPECT_FALSE(marker->image().isNull()) << "every marker carries the page's note picture";
    }
    // The last title's marker, as the page was drawn.
    const TwipRect last = run.current()->placedRect(run.current()->findChild<QWidget *>("img10"));
    EXPECT_EQ(std::pair(last.left, last.top), std::pair(6840, 6600));
}

TEST_F(TunePages, VerderStopsTheTuneAndTheNextPageShowsNoMarker)
{
    run.openListPage(ScreenId::frmDeuntje1);
    run.clickRow(5);
    run.press("cmdEinde");
    ASSERT_EQ(run.currentId(), ScreenId::frmDeuntje2);
    EXPECT_EQ(run.engine.songs().state, Stopped);
    EXPECT_TRUE(shownMarkers(run).isEmpty());
}

TEST_F(TunePages, FromTheMenuTheBackgroundMusicIsOffAndTheLastPageTurnsItOn)
{
    run.openListPage(ScreenId::frmDeuntje4);
    EXPECT_EQ(run.engine.background().state, Stopped);
    run.clickRow(1);
    run.press("cmdEinde");
    EXPECT_EQ(run.currentId(), ScreenId::frmMenu);
    EXPECT_EQ(run.engine.songs().state, Stopped);
    EXPECT_EQ(run.engine.background().state, Playing);
}

TEST_F(TunePages, InfoLeavesTheTunePlayingAndReturnsToAFreshSharedFirstPage)
{
    run.openListPage(ScreenId::frmDeuntje1);
    Screen *opened = run.current();
    run.clickRow(2);
    run.press("cmdInfo");
    ASSERT_EQ(run.currentId(), ScreenId::frmInfo);
    EXPECT_EQ(run.state().txtInfo, SongCatalogue::instance().pageByScreen(ScreenId::frmDeuntje1)->infoCode);
    EXPECT_EQ(run.engine.songs().state, Playing) << "the tune plays on";
    run.press("cmdEinde");
    ASSERT_EQ(run.currentId(), ScreenId::frmDeuntje1);
    EXPECT_NE(run.current(), opened) << "the shared copy, built afresh";
    EXPECT_TRUE(shownMarkers(run).isEmpty());
    EXPECT_EQ(run.engine.songs().state, Playing);
}

TEST_F(KindPages, RowsOfTheSecondPageOpenTheSongOfTheirLabel)
{
    const struct {
        int row;
        SongNumber number;
        QString title;
    } cases[] = {
        {2, "4", "Hij kan niet tegen zijn verlies."},
        {7, "2", "Zomaar....."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        run.backToStart();
        run.openListPage(ScreenId::frmKinderen2);
        run.clickRow(c.row);
        ASSERT_EQ(run.currentId(), ScreenId::frm4Luister2);
        EXPECT_EQ(run.state().txtLied, c.number);
        EXPECT_EQ(run.current()->findChild<QLabel *>("lblTitel")->text(), c.title);
        EXPECT_FALSE(run.current()->findChild<QPlainTextEdit *>("txtTekst")->toPlainText().isEmpty());
        EXPECT_FALSE(run.current()->findChild<PictureBox *>("imgPrent")->image().isNull());
        EXPECT_EQ(run.engine.songs().calls.mid(run.engine.songs().calls.size() - 3),
                  playing(fileOf(ScreenId::frmKinderen2, c.number, AssetKind::KindTune)))
            << "the song plays as the page opens";
        QStringList shownButtons;
        for (QPushButton *button : run.current()->findChildren<QPushButton *>())
            if (button->isVisible())
                shownButtons << button->objectName();
        EXPECT_EQ(shownButtons, QStringList({"cmdEinde", "cmdOefenen"})) << "only \"&Sluiten\", and practice";
    }
}

TEST_F(KindPages, TheTitlesWithoutAPlayerPagePlayOnThePage)
{
    run.openListPage(ScreenId::frmKinderen2);
    Screen *page = run.current();
    run.clickRow(9);
    EXPECT_EQ(run.current(), page) << "no screen change";
    EXPECT_EQ(run.engine.background().state, Stopped);
    EXPECT_EQ(run.engine.songs().calls.mid(run.engine.songs().calls.size() - 3),
              playing(fileOf(ScreenId::frmKinderen2, "9", AssetKind::KindTune)));
    EXPECT_EQ(shownMarkers(run), QStringList{"img09"});
    run.engine.songs().calls.clear();
    run.clickRow(10);
    EXPECT_EQ(run.engine.songs().calls, playing(fileOf(ScreenId::frmKinderen2, "10", AssetKind::KindTune)));
    EXPECT_EQ(shownMarkers(run), QStringList{"img10"});
    EXPECT_EQ(qobject_cast<KindListPage *>(page)->txtLied(), "10");

    // A title with a player page replaces the song played on the page.
    run.clickRow(1);
    ASSERT_EQ(run.currentId(), ScreenId::frm4Luister2);
    EXPECT_EQ(run.engine.songs().file, fileOf(ScreenId::frmKinderen2, "1", AssetKind::KindTune));
    EXPECT_EQ(run.engine.songs().state, Playing);
}

TEST_F(KindPages, ReturningFromThePlayerShowsTheSameSharedListPage)
{
    run.openListPage(ScreenId::frmKinderen2);
    Screen *opened = run.current();
    run.clickRow(3);
    run.press("cmdEinde");
    ASSERT_EQ(run.currentId(), ScreenId::frmKinderen2);
    Screen *shared = run.current();
    EXPECT_NE(shared, opened) << "the hidden new copy is not shown again";
    EXPECT_FALSE(shared->findChild<PictureBox *>("imgLiedolo")->image().isNull());
    run.clickRow(3);
    run.press("cmdEinde");
    EXPECT_EQ(run.current(), shared);
    EXPECT_EQ(run.engine.songs().state, Stopped);
}

TEST_F(KindPages, BackgroundMusicIsOffOnThePlayerPageAndOnAfterEitherClose)
{
    for (const bool musicOn : {true, false}) {
        SCOPED_TRACE(musicOn);
        run.backToStart();
        run.openListPage(ScreenId::frmKinderen2);
        if (!musicOn)
            run.press("cmdMediaPlayer");
        ASSERT_EQ(run.engine.background().state, musicOn ? Playing : Stopped);
        run.clickRow(4);
        EXPECT_EQ(run.engine.background().state, Stopped) << "off on the player page";
        run.press("cmdEinde");
        EXPECT_EQ(run.engine.background().state, Playing) << "on again on the list page";
        if (!musicOn)
            run.press("cmdMediaPlayer");
        run.press("cmdEinde");
        ASSERT_EQ(run.currentId(), ScreenId::frmMenu);
        EXPECT_EQ(run.engine.background().state, Playing) << "the menu always has its music";
        EXPECT_EQ(run.engine.songs().state, Stopped);
    }
}
