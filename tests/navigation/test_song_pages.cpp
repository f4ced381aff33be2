// The main menu, the list pages and the player pages of the first two
// sections, driven by clicks on recording players.
#include "Fixture.h"
#include "PlayerPage.h"

#include <QLabel>
#include <QPlainTextEdit>

using namespace liedolo;
using namespace liedolo::testing;

using MusicOnPages = StartedRun;
using PlayerPages = StartedRun;
using Sections = StartedRun;
using SharedCopies = StartedRun;

namespace {

QString titleShown(ProgramRun &run) { return run.current()->findChild<QLabel *>("lblTitel")->text(); }

bool visible(ProgramRun &run, const char *name)
{
    auto *widget = run.current()->findChild<QWidget *>(name);
    return widget && widget->isVisible() && widget->isEnabled();
}

} // namespace

TEST_F(Sections, VerderChainEndsInTheMenu)
{
    for (const char *section : {"cmdMenu1", "cmdMenu2"}) {
        run.press("cmdMenu1");
        run.press(section);
        int pages = 1;
        while (run.current()->findChild<QPushButton *>("cmdEinde")->text() == "&Verder") {
            run.press("cmdEinde");
            ++pages;
        }
        EXPECT_EQ(pages, QString::fromLatin1(section) == "cmdMenu1" ? 5 : 4);
        run.press("cmdEinde");
        EXPECT_EQ(run.currentId(), ScreenId::frmMenu);
        run.press("cmdEinde");
        ASSERT_EQ(run.currentId(), ScreenId::frmStart);
    }
}

TEST_F(Sections, TitlesOpenTheirOwnSongWhateverTheRow)
{
    const struct {
        ScreenId page;
        int row;
        QString title;
    } cases[] = {
        {ScreenId::frm1Graad, 1, "Vader Jacob."},
        {ScreenId::frm1Graad, 10, "Drie maal drie is negen."}, // "10" is never "1"
        {ScreenId::frm1Graad2, 4, "Zeg, ken jij de mosselman ?"},
        {ScreenId::frm1Graad2, 7, "1-2-3-4 Hoedje van papier."},
        {ScreenId::frm1Graad4, 1, "Zo gaat de molen."},
        {ScreenId::frm1Graad4, 3, "Oze wieze woze. "},
        {ScreenId::frm1Graad5, 2, "Advocaatje."},
        {ScreenId::frm2Graad, 9, "Wie gaat er mee ?"},
    };
    for (const auto &c : cases) {
        run.openListPage(c.page);
        run.clickRow(c.row);
        ASSERT_EQ(SongCatalogue::instance().pageByScreen(run.currentId())->listPage, c.page);
        EXPECT_EQ(titleShown(run), c.title);
        const SongEntry *song = static_cast<PlayerPage *>(run.current())->song();
        EXPECT_EQ(run.current()->findChild<QPlainTextEdit *>("txtTekst")->toPlainText(),
                  QString(song->lyrics()).replace("\r\n", "\n"));
        run.press("cmdEinde");
        EXPECT_EQ(run.currentId(), c.page);
        run.press(c.page == ScreenId::frm1Graad5 || c.page == ScreenId::frm2Graad4 ? "cmdEinde" : "cmdMediaPlayer");
        while (run.currentId() != ScreenId::frmStart && run.currentId() != ScreenId::frmMenu)
            run.press("cmdEinde");
        if (run.currentId() == ScreenId::frmMenu)
            run.press("cmdEinde");
    }
}

TEST_F(Sections, AClickBesideTheTitlesDoesNothing)
{
    run.openListPage(ScreenId::frm1Graad);
    Screen *page = run.current();
    for (const char *name : {"imgLiedolo", "Label1", "lblReken"})
        QTest::mouseClick(page->findChild<QWidget *>(name), Qt::LeftButton, {}, QPoint(3, 3));
    QWidget *title = page->findChild<QWidget *>("lbl01");
    QTest::mouseClick(page, Qt::LeftButton, {}, title->geometry().topRight() + QPoint(40, 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(run.current(), page);
    EXPECT_TRUE(run.state().txtLied.isEmpty());
}

TEST_F(PlayerPages, SoundButtonsFollowTheSongsFiles)
{
    const struct {
        ScreenId page;
        int row;
        std::vector<const char *> shown, hidden;
    } cases[] = {
        {ScreenId::frm1Graad, 4, {"cmdLang", "cmdZang", "cmdNoten"}, {"cmdKort"}},
        {ScreenId::frm1Graad, 5, {"cmdKort", "cmdZang"}, {"cmdLang"}},
        {ScreenId::frm1Graad4, 1, {"cmdKort", "cmdZang"}, {}},
        {ScreenId::frm1Graad4, 2, {"cmdZang"}, {"cmdKort"}},
        {ScreenId::frm1Graad5, 2, {"cmdLang"}, {"cmdZang", "cmdKort"}},
        {ScreenId::frm1Graad5, 9, {"cmdKort", "cmdLang", "cmdZang"}, {}},
        {ScreenId::frm2Graad2, 9, {"cmdKort", "cmdNoten"}, {"cmdLang", "cmdZang"}},
        {ScreenId::frm2Graad2, 10, {"cmdLang"}, {"cmdKort", "cmdZang"}},
        {ScreenId::frm2Graad3, 1, {"cmdZang"}, {"cmdKort", "cmdLang", "cmdNoten"}},
        {ScreenId::frm2Graad4, 3, {"cmdKort"}, {"cmdLang", "cmdZang", "Label2"}},
    };
    for (const auto &c : cases) {
        run.openListPage(c.page);
        run.clickRow(c.row);
        for (const char *name : c.shown)
            EXPECT_TRUE(visible(run, name)) << name << " row " << c.row << " of " << qPrintable(screenName(c.page));
        for (const char *name : c.hidden)
            EXPECT_FALSE(visible(run, name)) << name << " row " << c.row << " of " << qPrintable(screenName(c.page));
        run.press("cmdEinde");
        run.backToStart();
    }
}

TEST_F(PlayerPages, EachSoundButtonHandsItsFileToTheSongPlayer)
{
    const struct {
        ScreenId page;
        int row;
        const char *button;
        QString file; // under the current folder
    } cases[] = {
        {ScreenId::frm1Graad, 1, "cmdKort", "Geluid/jacob.mid"},
        {ScreenId::frm1Graad, 1, "cmdLang", "Geluid2/jacob2.mid"},
        {ScreenId::frm1Graad, 1, "cmdZang", "Geluid3/jacob.mp3"},
        {ScreenId::frm2Graad4, 1, "cmdKort", "Geluid2/island2.mid"},
        {ScreenId::frm2Graad4, 2, "cmdKort", "Geluid/4weverkens.mid"},
    };
    for (const auto &c : cases) {
        run.openListPage(c.page);
        run.clickRow(c.row);
        run.engine.songs().calls.clear();
        run.press(c.button);
        const QString path = QDir::toNativeSeparators(tree.root() + "/" + c.file);
        EXPECT_EQ(run.engine.songs().calls, QStringList({"stop", "file " + path, "play"}));
        run.press("cmdEinde");
        EXPECT_EQ(run.engine.songs().calls.last(), "stop") << "closing the page stops the song";
        run.backToStart();
    }
}

TEST_F(PlayerPages, SheetMusicAndLyricsSwapWithoutTouchingTheSound)
{
    run.openListPage(ScreenId::frm1Graad);
    run.clickRow(2);
    run.press("cmdKort");
    const QStringList calls = run.engine.songs().calls;
    run.press("cmdNoten");
    EXPECT_TRUE(visible(run, "imgNoten"));
    EXPECT_FALSE(visible(run, "txtTekst"));
    EXPECT_TRUE(visible(run, "cmdTekst"));
    EXPECT_FALSE(visible(run, "cmdNoten"));
    run.press("cmdTekst");
    EXPECT_FALSE(visible(run, "imgNoten"));
    EXPECT_TRUE(visible(run, "txtTekst"));
    EXPECT_TRUE(visible(run, "cmdNoten"));
    EXPECT_EQ(run.engine.songs().calls, calls);
    EXPECT_EQ(run.engine.songs().state, Playing);
}

TEST_F(MusicOnPages, OffWhileAPlayerPageIsOpenAndOnAfterItCloses)
{
    run.openListPage(ScreenId::frm1Graad);
    RecordingPlayer &music = run.engine.background();
    for (bool switchedOffFirst : {false, true}) {
        if (switchedOffFirst)
            run.press("cmdMediaPlayer");
        EXPECT_EQ(music.state, switchedOffFirst ? Stopped : Playing);
        run.clickRow(3);
        EXPECT_EQ(music.state, Stopped) << "off while the song page is open";
        run.press("cmdEinde");
        EXPECT_EQ(music.state, Playing) << "on again after it closes";
    }
    run.press("cmdMediaPlayer");
    run.press("cmdMediaPlayer");
    EXPECT_EQ(music.state, Playing) << "pressed twice restores the state";
}

TEST_F(SharedCopies, SectionTwoAndTheInformationReturns)
{
    run.openListPage(ScreenId::frm2Graad);
    Screen *first = run.current();
    run.clickRow(1);
    run.press("cmdEinde");
    Screen *sharedFirst = run.current();
    EXPECT_EQ(run.currentId(), ScreenId::frm2Graad);
    EXPECT_NE(sharedFirst, first) << "the menu's new copy is not the shared copy";
    run.clickRow(2);
    run.press("cmdEinde");
    EXPECT_EQ(run.current(), sharedFirst) << "the hidden shared copy comes back";

    run.press("cmdEinde");
    Screen *second = run.current();
    EXPECT_EQ(run.nav.shared(ScreenId::frm2Graad2), second) << "\"&Verder\" of the first page shows the shared copy";

    for (ScreenId page : {ScreenId::frm1Graad, ScreenId::frm2Graad}) {
        run.backToStart();
        run.openListPage(page);
        Screen *opened = run.current();
        run.press("cmdInfo");
        EXPECT_EQ(run.state().txtInfo, page == ScreenId::frm1Graad ? "3" : "4");
        run.press("cmdEinde");
        EXPECT_EQ(run.currentId(), page);
        EXPECT_EQ(run.current(), run.nav.shared(page));
        if (page == ScreenId::frm1Graad) {
            EXPECT_NE(run.current(), opened);
        }
        Screen *shared = run.current();
        run.press("cmdInfo");
        run.press("cmdEinde");
        EXPECT_EQ(run.current(), shared) << "opened from the shared copy, back to it unchanged";
    }
}

TEST_F(Sections, EveryTitleFitsItsClickableWidth)
{
    // The widths were made for Arial; a font with other metrics would cut
    // captions off or leave parts of them unclickable.
    run.nav.host()->showNormal();
    run.nav.host()->setFixedSize(1024, 768);
    for (const CatalogueSection &section : SongCatalogue::instance().sections())
        for (const CataloguePage &page : section.pages) {
            if (section.number > 2)
                continue;
            Screen *list = run.nav.newCopy(page.listPage);
            run.nav.move(run.current(), list, Fate::Hide);
            QCoreApplication::processEvents();
            for (const SongEntry &entry : page.entries) {
                auto *label = list->findChild<QLabel *>(entry.label);
                EXPECT_LE(label->fontMetrics().horizontalAdvance(entry.caption.trimmed()), label->width())
                    << qPrintable(entry.caption);
            }
        }
}
