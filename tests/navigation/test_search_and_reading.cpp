// The search screen and the information, agreement and help screens, driven
// through the real screens on recording players, with a small song index
// written into the asset tree.
#include "Fixture.h"
#include "ReadingScreen.h"
#include "SearchScreen.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>

using namespace liedolo;
using namespace liedolo::testing;

namespace {

// Rows of the index the search tests read, in Windows-1252.
enum Row {
    Kortjakje, // code 1
    Bosch,     // code 7
    Bolletjes, // code 20
    DoReMi,    // code 17
    Een,       // "Één...", accented first letter, marks "JA" and empty
    Vreemd,    // empty part, code 13
    Kapot,     // empty part, code 4
    Winter,    // code 13
    Onbekend,  // code 99: no page has it
    ZonderCode // empty code
};
const QByteArray indexBytes = "Altijd is Kortjakje ziek.|4 tot 10 jaar|1|ja|ja|ja|ja\r\n"
                              "Dat gaat naar Den Bosch toe.|10 tot 100 jaar|7|ja|neen|ja|neen\r\n"
                              "De bolletjes.|leuke deuntjes|20|neen|neen|ja|neen\r\n"
                              "Do re mi.|leuke deuntjes|17|neen|neen|ja|neen\r\n"
                              "\xC9\xC9n, twee, drie.|Feest en spel|11|JA||ja|neen\r\n"
                              "Een vreemd liedje.||13|ja|ja|ja|ja\r\n"
                              "Een kapot liedje.||4|neen|neen|neen|neen\r\n"
                              "Midden in de winternacht.|Sint en kerst|13|ja|neen|ja|neen\r\n"
                              "Onbekend liedje.|Ergens|99|ja|ja|ja|ja\r\n"
                              "Zonder code.|Ergens||ja|ja|ja|ja\r\n";

const QString emptyPartText = "Sorry vriendje !  Er is blijkbaar iets niet in orde ! Klik even op de knop 'HELP MIJ' "
                              "om te kijken wat het probleem kan zijn ! ";
const QString volume2Caption = "Sorry ! Een ander programma nodig. Lees even !";
const QString volume2Text = "Hiervoor moet je naar het programma Liedolo 2.\r\n\r\nJe gebruikt nu het programma "
                            "Liedolo 1.\r\n\r\nAls je Liedolo 2 nog niet op je pc hebt, haal je het\r\nbest even af "
                            "op onze website. Dank je.";

const QColor startRed = parseColour("&H000000FF&");
const QColor jaBlue = parseColour("&H00800000&");
const QColor neenRed = parseColour("&H008080FF&");

QColor textColour(QWidget *box) { return box->palette().color(QPalette::Text); }

// A run on the start screen whose asset tree holds the index above.
class SearchRun : public StartedRun {
protected:
    void SetUp() override
    {
        writeIndex(indexBytes);
        StartedRun::SetUp();
    }
    void writeIndex(const QByteArray &bytes)
    {
        QDir(tree.root()).mkpath("Data");
        QFile file(tree.root() + "/Data/Lijst1.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // The menu's "&Zoeken": a new copy of the search screen.
    SearchScreen *openSearch()
    {
        run.press("cmdMenu1");
        run.press("cmdInfo");
        return search();
    }
    SearchScreen *search()
    {
        auto *screen = qobject_cast<SearchScreen *>(run.current());
        EXPECT_NE(screen, nullptr) << "the search screen is in front";
        return screen;
    }
    template <class W = QWidget>
    W *element(const char *name) const
    {
        return run.current()->findChild<W *>(QString::fromLatin1(name));
    }
    bool shown(const char *name) const
    {
        QWidget *widget = element(name);
        return widget && widget->isVisible();
    }
    QString text(const char *name) const { return element<QLineEdit>(name)->text(); }
    void clickTitle(int row)
    {
        QListWidget *list = search()->chooser()->list();
        const QRect place = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
        QCoreApplication::processEvents();
    }
    void typeInField(const QString &letters)
    {
        QTest::keyClicks(search()->chooser()->field(), letters);
        QCoreApplication::processEvents();
    }
    void key(Qt::Key key)
    {
        QTest::keyClick(search()->chooser()->field(), key);
        QCoreApplication::processEvents();
    }
    bool startLook() const
    {
        return shown("Image1") && shown("Image2") && !shown("txtZoek1") && !shown("lblZoek5") && !shown("lblZoek") &&
               !shown("cmdZoek") && !element("cmdZoek")->isEnabled();
    }
};

using SearchScreenRun = SearchRun;
using ReadingScreens = StartedRun;

} // namespace

TEST_F(SearchScreenRun, OpensInTheStartLookWithEveryTitleInFileOrder)
{
    SearchScreen *screen = openSearch();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->caption(), "LIEDOLO   1");
    QListWidget *list = screen->chooser()->list();
    ASSERT_EQ(list->count(), 10);
    EXPECT_EQ(list->item(Bosch)->text(), "Dat gaat naar Den Bosch toe.");
    EXPECT_EQ(list->item(Een)->text(), QString::fromUtf8("ÉÉn, twee, drie.")) << "decoded as Windows-1252";
    EXPECT_TRUE(startLook());
    EXPECT_EQ(screen->chooser()->text(), "");
    EXPECT_EQ(screen->chooser()->chosenRow(), -1);
    EXPECT_EQ(run.nav.current()->focusProxy(), screen->chooser()) << "the child can type at once";
}

TEST_F(SearchScreenRun, ChoosingShowsTheResultOrTheMessages)
{
    const struct {
        Row row;
        QStringList captions, texts;
        bool resultLook, verderShown;
    } cases[] = {
        {Bosch, {}, {}, true, true},
        {Winter, {volume2Caption}, {volume2Text}, true, false},
        {Kapot, {"Liedolo1"}, {emptyPartText}, false, false},
        // After the empty-part message the steps go on to the volume-2 message.
        {Vreemd, {"Liedolo1", volume2Caption}, {emptyPartText, volume2Text}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.row));
        run.backToStart();
        SearchScreen *screen = openSearch();
        ASSERT_NE(screen, nullptr);
        MessageBoxAnswerer ok(QMessageBox::Ok);
        clickTitle(c.row);
        ok.stop();
        EXPECT_EQ(ok.titles, c.captions);
        EXPECT_EQ(ok.texts, c.texts);
        EXPECT_EQ(!startLook(), c.resultLook);
        EXPECT_EQ(shown("cmdZoek"), c.verderShown);
        EXPECT_EQ(shown("lblZoek"), c.verderShown);
        EXPECT_EQ(shown("lblZoek2"), c.verderShown);
        if (c.resultLook) {
            EXPECT_TRUE(element("cmdZoek")->isEnabled()) << "hidden for volume 2, but still enabled";
            EXPECT_EQ(screen->chooser()->text(), screen->index().entry(c.row).title);
            EXPECT_EQ(text("txtZoek1"), screen->index().entry(c.row).part);
        } else {
            EXPECT_EQ(screen->chooser()->text(), "") << "the field is emptied";
            EXPECT_EQ(run.nav.host()->focusWidget(), screen->chooser()->field()) << "and has the focus";
        }
    }
}

TEST_F(SearchScreenRun, MarksAreColouredByTheirExactText)
{
    SearchScreen *screen = openSearch();
    ASSERT_NE(screen, nullptr);
    auto *tekst = element("txtZoek2"), *noten = element("txtZoek3"), *muziek = element("txtZoek4"),
         *zang = element("txtZoek5");
    EXPECT_EQ(textColour(tekst), startRed);
    EXPECT_EQ(textColour(muziek), neenRed) << "the music mark starts light red";

    clickTitle(Kortjakje); // ja ja ja ja
    EXPECT_EQ(QStringList({text("txtZoek2"), text("txtZoek3"), text("txtZoek4"), text("txtZoek5")}),
              QStringList({"ja", "ja", "ja", "ja"}));
    for (QWidget *mark : {tekst, noten, muziek, zang})
        EXPECT_EQ(textColour(mark), jaBlue) << qPrintable(mark->objectName());

    clickTitle(Bolletjes); // neen neen ja neen
    EXPECT_EQ(textColour(tekst), neenRed);
    EXPECT_EQ(textColour(muziek), jaBlue);

    MessageBoxAnswerer ok(QMessageBox::Ok); // the volume-2 message
    clickTitle(Een);                        // "JA", "", "ja", "neen": other texts keep the last colour
    ok.stop();
    EXPECT_EQ(text("txtZoek2"), "JA");
    EXPECT_EQ(textColour(tekst), neenRed);
    EXPECT_EQ(text("txtZoek3"), "");
    EXPECT_EQ(textColour(noten), neenRed);
    EXPECT_EQ(textColour(muziek), jaBlue);
    EXPECT_EQ(textColour(zang), neenRed);
}

TEST_F(SearchScreenRun, VerderOpensTheListPageByItsCode)
{
    const struct {
        Row row;
        ScreenId opens;
    } cases[] = {
        {Kortjakje, ScreenId::frm1Graad},
        {Bosch, ScreenId::frm2Graad2},
        {DoReMi, ScreenId::frmDeuntje1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.row));
        run.backToStart();
        QPointer<SearchScreen> screen = openSearch();
        clickTitle(c.row);
        EXPECT_EQ(element("cmdZoek")->accessibleName(), "VERDER");
        run.press("cmdZoek");
        EXPECT_EQ(run.currentId(), c.opens);
        EXPECT_EQ(run.nav.eenform(), run.current());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(screen.isNull()) << "the search screen is closed";
    }
}

TEST_F(SearchScreenRun, ACodeWithoutAPageKeepsTheChildOnTheSearchScreen)
{
    for (Row row : {Onbekend, ZonderCode}) {
        SCOPED_TRACE(int(row));
        run.backToStart();
        SearchScreen *screen = openSearch();
        clickTitle(row);
        ASSERT_TRUE(shown("cmdZoek"));
        MessageBoxAnswerer ok(QMessageBox::Ok);
        run.press("cmdZoek");
        ok.stop();
        EXPECT_EQ(ok.titles, QStringList({"Liedolo1"}));
        EXPECT_EQ(ok.texts, QStringList({"Sorry vriendje ! Dit liedje kun je hier niet openen."}));
        EXPECT_EQ(run.current(), screen) << "no stale screen is shown";
    }
}

TEST_F(SearchScreenRun, ATunePageOpenedFromTheSearchLeavesTheMusicAsItIs)
{
    RecordingPlayer &music = run.engine.background();
    ASSERT_EQ(music.state, Playing);
    openSearch();
    clickTitle(Bolletjes);
    run.press("cmdZoek");
    ASSERT_EQ(run.currentId(), ScreenId::frmDeuntje4);
    EXPECT_EQ(music.state, Playing) << "\"&VERDER\" does not touch the music";
    run.press("cmdEinde");
    EXPECT_EQ(run.currentId(), ScreenId::frmMenu);
    EXPECT_EQ(music.state, Stopped) << "page 4's \"&Sluiten\" toggles it off";
}

TEST_F(SearchScreenRun, TypingBringsTheFirstMatchingTitleIntoViewAndTheStartLookBack)
{
    SearchScreen *screen = openSearch();
    ASSERT_NE(screen, nullptr);
    clickTitle(Bosch);
    ASSERT_FALSE(startLook());
    const struct {
        const char *typed;
        int inView;
    } cases[] = {
        {"m", Winter},     {"E", Een}, // accents and case aside: "ÉÉn" before "Een vreemd"
        {"een V", Vreemd}, {"dO", DoReMi}, {"x", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        screen->chooser()->field()->clear();
        typeInField(QString::fromLatin1(c.typed));
        EXPECT_EQ(screen->chooser()->rowInView(), c.inView);
        EXPECT_EQ(screen->chooser()->chosenRow(), -1) << "typing chooses nothing";
        EXPECT_TRUE(startLook());
    }
    screen->chooser()->field()->clear();
    typeInField("mid");
    QListWidget *list = screen->chooser()->list();
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(Winter)).topLeft()));
    key(Qt::Key_Escape);
    EXPECT_EQ(screen->chooser()->text(), "") << "Escape empties the field";
}

TEST_F(SearchScreenRun, ArrowAndPageKeysChooseEveryTitlePassedOver)
{
    writeIndex("Altijd is Kortjakje ziek.|4 tot 10 jaar|1|ja|ja|ja|ja\r\n"
               "Berend Botje.|10 tot 100 jaar|6|ja|ja|ja|neen\r\n"
               "Dat gaat naar Den Bosch toe.|10 tot 100 jaar|7|ja|neen|ja|neen\r\n"
               "De bolletjes.|leuke deuntjes|20|neen|neen|ja|neen\r\n");
    SearchScreen *screen = openSearch();
    ASSERT_NE(screen, nullptr);
    QStringList partsShown;
    QObject::connect(screen->chooser(), &TitleChooser::chosen, screen,
                     [&] { partsShown << screen->findChild<QLineEdit *>("txtZoek1")->text(); });
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Down);
    key(Qt::Key_Down); // at the last title: nothing more to choose
    EXPECT_EQ(partsShown, QStringList({"4 tot 10 jaar", "10 tot 100 jaar", "10 tot 100 jaar", "leuke deuntjes"}));
    EXPECT_EQ(screen->chooser()->text(), "De bolletjes.");
    key(Qt::Key_Up);
    EXPECT_EQ(screen->chooser()->chosenRow(), 2);
    key(Qt::Key_PageUp);
    EXPECT_EQ(screen->chooser()->chosenRow(), 0);
    key(Qt::Key_PageDown);
    EXPECT_EQ(screen->chooser()->chosenRow(), 3);
    EXPECT_FALSE(startLook());
}

TEST_F(SearchScreenRun, NothingIsChosenFromAnEmptyListOrBelowTheLastTitle)
{
    for (const QByteArray &bytes : {QByteArray(), indexBytes}) {
        SCOPED_TRACE(bytes.size());
        run.backToStart();
        writeIndex(bytes);
        SearchScreen *screen = openSearch();
        ASSERT_NE(screen, nullptr);
        int choices = 0;
        QObject::connect(screen->chooser(), &TitleChooser::chosen, screen, [&] { ++choices; });
        QListWidget *list = screen->chooser()->list();
        if (bytes.isEmpty()) {
            key(Qt::Key_Down);
            key(Qt::Key_PageDown);
        }
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, list->viewport()->height() - 3));
        EXPECT_EQ(choices, 0);
        EXPECT_TRUE(startLook());
    }
}

TEST_F(SearchScreenRun, AMissingIndexIsToldAndTheScreenOpensEmpty)
{
    QFile::remove(tree.root() + "/Data/Lijst1.txt");
    MessageBoxAnswerer ok(QMessageBox::Ok);
    SearchScreen *screen = openSearch();
    ok.stop();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(ok.titles, QStringList({"Liedolo1"}));
    EXPECT_EQ(ok.texts, QStringList({"Sorry vriendje ! De lijst met liedjes is niet gevonden. Vraag een grote mens "
                                     "om Liedolo opnieuw te installeren."}));
    EXPECT_EQ(screen->chooser()->list()->count(), 0);
    EXPECT_FALSE(ErrorReport::failed()) << "the program goes on";
    run.press("cmdEinde");
    EXPECT_EQ(run.currentId(), ScreenId::frmMenu);
}

TEST_F(SearchScreenRun, ScreenReadersMeetAnEditableComboBox)
{
    SearchScreen *screen = openSearch();
    ASSERT_NE(screen, nullptr);
    MessageBoxAnswerer ok(QMessageBox::Ok); // the volume-2 message
    clickTitle(Winter);
    ok.stop();
    QAccessibleInterface *combo = QAccessible::queryAccessibleInterface(screen->chooser());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->role(), QAccessible::ComboBox);
    EXPECT_EQ(combo->text(QAccessible::Name), "Midden in de winternacht.");
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(screen->chooser()->field());
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    EXPECT_EQ(field->text(QAccessible::Name), "Midden in de winternacht.");
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(screen->chooser()->list());
    ASSERT_NE(list, nullptr);
    int selected = 0;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *item = list->child(i);
        if (!item || item->role() != QAccessible::ListItem)
            continue;
        EXPECT_EQ(item->text(QAccessible::Name), screen->index().entry(i).title);
        if (item->state().selected) {
            ++selected;
            EXPECT_EQ(i, int(Winter));
        }
    }
    EXPECT_EQ(selected, 1);
}

TEST_F(SearchScreenRun, HelpReturnsToTheSharedSearchScreen)
{
    SearchScreen *opened = openSearch();
    typeInField("Be");
    run.press("cmdHelp");
    ASSERT_EQ(run.currentId(), ScreenId::frmHelp);
    EXPECT_EQ(run.state().txtHelp, "1");
    run.press("cmdEinde");
    SearchScreen *shared = search();
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(shared, opened);
    EXPECT_EQ(shared, run.nav.existingShared(ScreenId::frmLijst1)) << "the shared copy, built afresh";
    EXPECT_EQ(shared->chooser()->text(), "") << "what was typed on the new copy is not there";
    EXPECT_EQ(shared->chooser()->list()->count(), 10) << "its index is loaded";

    clickTitle(Bosch);
    run.press("cmdHelp");
    run.press("cmdEinde");
    EXPECT_EQ(run.current(), shared) << "opened from the shared copy, back to it unchanged";
    EXPECT_EQ(shared->chooser()->text(), "Dat gaat naar Den Bosch toe.");
    EXPECT_TRUE(shown("cmdZoek"));
}

TEST_F(SearchScreenRun, SluitenShowsANewMenuAndTheMusicButtonToggles)
{
    run.press("cmdMenu1");
    Screen *menu = run.current();
    run.press("cmdInfo");
    RecordingPlayer &music = run.engine.background();
    run.press("cmdMediaPlayer");
    EXPECT_EQ(music.state, Stopped);
    run.press("cmdMediaPlayer");
    EXPECT_EQ(music.state, Playing);
    run.press("cmdEinde");
    EXPECT_EQ(run.currentId(), ScreenId::frmMenu);
    EXPECT_NE(run.current(), menu) << "a new menu, not the hidden one";
}

TEST_F(ReadingScreens, EachShowsItsTextInItsBox)
{
    const struct {
        const char *button;
        ScreenId screen;
        const char *caption;
        bool editable;
        const char *leave;
    } cases[] = {
        {"cmdInfo", ScreenId::frmInfo, "Uitleg over het programma LIEDOLO   1", false, "cmdEinde"},
        {"cmdBrenvik", ScreenId::frmGebruik, "BRENVIK - Uw partner in educatieve software", false, "cmdSluit"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        run.press(c.button);
        ASSERT_EQ(run.currentId(), c.screen);
        auto *screen = qobject_cast<ReadingScreen *>(run.current());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->caption(), c.caption);
        EXPECT_EQ(run.nav.host()->windowTitle(), c.caption);
        EXPECT_EQ(screen->textBox()->isReadOnly(), !c.editable);
        EXPECT_GT(screen->textBox()->toPlainText().size(), 3000);
        EXPECT_EQ(screen->textBox()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        run.press(c.leave);
        ASSERT_EQ(run.currentId(), ScreenId::frmStart);
    }
}

TEST_F(ReadingScreens, TheAgreementNamesTheMakerWithExampleAddresses)
{
    run.press("cmdBrenvik");
    const QString text = qobject_cast<ReadingScreen *>(run.current())->textBox()->toPlainText();
    EXPECT_TRUE(text.contains("BRENVIK"));
    EXPECT_TRUE(text.contains("Belgische recht"));
    for (const char *label : {"Label5", "Label6"})
        EXPECT_TRUE(run.current()->findChild<QLabel *>(label)->text().endsWith(".example")) << label;
    EXPECT_TRUE(run.current()->findChild<QLabel *>("lblGebruik")->font().underline());
    EXPECT_EQ(run.current()->findChild<QPushButton *>("cmdEinde"), nullptr) << "accepting is the only way out";
}

TEST_F(ReadingScreens, TheHelpTextFitsItsBoxWithoutAScrollBar)
{
    run.press("cmdMenu1");
    MessageBoxAnswerer ok(QMessageBox::Ok); // the missing index is told
    run.press("cmdInfo");
    ok.stop();
    run.press("cmdHelp");
    auto *help = qobject_cast<ReadingScreen *>(run.current());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->caption(), "Hulp bij het gebruik van : OPZOEKEN - LIEDOLO   1");
    QPlainTextEdit *box = help->textBox();
    EXPECT_FALSE(box->isReadOnly()) << "the child may type in it";
    EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const QStringList lines = box->toPlainText().split('\n');
    EXPECT_EQ(lines.value(0), "ALS ER EEN SORRY-BERICHTJE VERSCHIJNT :");
    EXPECT_EQ(lines.value(1), "");
    EXPECT_EQ(lines.filter(QRegularExpression("^- ")).size(), 6);
    EXPECT_EQ(box->toPlainText().trimmed().split('\n').last(), "Veel succes !");
    run.nav.host()->showNormal();
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        run.nav.host()->setFixedSize(size);
        QCoreApplication::processEvents();
        EXPECT_LE(box->verticalScrollBar()->maximum(), 0) << "all of it shows at " << size.width();
    }
}

TEST_F(ReadingScreens, InformationReturnsByItsCodeAndTheAgreementToTheStart)
{
    auto *name = run.current()->findChild<QLineEdit *>("txtNaam");
    QTest::keyClicks(name, "Noor");
    StartScreen *start = run.startScreen();
    run.press("cmdInfo");
    run.press("cmdEinde");
    EXPECT_EQ(run.current(), start);
    EXPECT_EQ(start->name(), "Noor") << "the name is kept";

    run.openListPage(ScreenId::frm1Graad);
    Screen *opened = run.current();
    run.press("cmdInfo");
    EXPECT_EQ(run.state().txtInfo, "3");
    run.press("cmdEinde");
    EXPECT_EQ(run.current(), run.nav.existingShared(ScreenId::frm1Graad));
    EXPECT_NE(run.current(), opened) << "the shared copy, built and loaded now";
    EXPECT_FALSE(run.current()->findChild<PictureBox *>("imgLiedolo")->image().isNull()) << "its load steps ran";

    run.backToStart();
    run.press("cmdBrenvik");
    run.press("cmdSluit");
    EXPECT_EQ(run.current(), start);
    EXPECT_EQ(run.nav.eenform(), start);
}
