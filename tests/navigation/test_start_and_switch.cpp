// Start-up, the start screen, goodbye, the screen switch and the background
// music toggle, driven through the real screens on recording players.
#include "Fixture.h"
#include "GoodbyeScreen.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <functional>
#include <unistd.h>

using namespace liedolo;
using namespace liedolo::testing;

using AccessKeys = StartedRun;
using Navigation = StartedRun;
using StartScreenRun = StartedRun;

namespace {

void typeName(ProgramRun &run, const QString &name)
{
    auto *box = run.current()->findChild<QLineEdit *>("txtNaam");
    ASSERT_NE(box, nullptr);
    box->clear();
    QTest::keyClicks(box, name);
}

// As root, runs as the user "nobody" while it lives, so that file
// permissions count.
class AsNobody {
public:
    // The real user changes too (what access() asks about); root stays the
    // saved one, so that it can come back.
    explicit AsNobody(bool wanted) : m_changed(wanted && ::geteuid() == 0 && ::setresuid(65534, 65534, 0) == 0) {}
    ~AsNobody()
    {
        if (m_changed && ::setresuid(0, 0, 0) != 0)
            std::abort(); // the tests after this one would run as nobody
    }

private:
    bool m_changed;
};

GoodbyeScreen *stopAnswering(ProgramRun &run, MessageBoxAnswerer &answerer)
{
    run.press("cmdEinde");
    answerer.stop();
    return qobject_cast<GoodbyeScreen *>(run.current());
}

} // namespace

TEST(StartUp, TheIntroShowsThreeSecondsAndTheGoodbyeThreeAndAHalf)
{
    const Timings timings = programTimings();
    EXPECT_EQ(timings.introMs, 3000);
    EXPECT_EQ(timings.goodbyeMs, 3500);
}

TEST(StartUp, IntroGivesWayToStartScreenWhenItsTimeIsUp)
{
    AssetTree tree;
    ProgramRun run;
    QElapsedTimer clock;
    clock.start();
    run.program.begin();
    ASSERT_EQ(run.currentId(), ScreenId::frmIntro);
    EXPECT_EQ(run.startScreen(), nullptr) << "nothing else is built while the intro shows";
    ASSERT_TRUE(waitFor([&] { return run.startScreen() != nullptr; }));
    EXPECT_GE(clock.elapsed(), quickTimings.introMs - 10);
    EXPECT_EQ(run.currentId(), ScreenId::frmStart);
    // The window system activates the new window asynchronously.
    ASSERT_TRUE(waitFor([] { return QApplication::focusWidget() != nullptr; }));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "txtNaam") << "the child can type a name at once";
    EXPECT_EQ(run.engine.background().calls,
              QStringList({"file " + assetPath(AssetKind::BackgroundMusic, {"Geluid", "lovemedo.mid"}), "play"}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(waitFor([&] { return run.nav.screenCount() == 1; })) << "the intro is closed";
}

TEST_F(StartScreenRun, GoodbyeShowsTheNameSilencesThePlayersAndEndsTheProgramInTime)
{
    typeName(run, "Lotte");
    run.press("cmdMenu1");
    ASSERT_EQ(run.currentId(), ScreenId::frmMenu);
    run.press("cmdEinde");
    ASSERT_EQ(run.currentId(), ScreenId::frmStart);

    QSignalSpy ended(&run.nav, &Navigator::programEnded);
    QPointer<StartScreen> start = run.startScreen();
    MessageBoxAnswerer box(QMessageBox::Yes);
    QElapsedTimer clock;
    clock.start();
    GoodbyeScreen *goodbye = stopAnswering(run, box);
    ASSERT_NE(goodbye, nullptr);
    EXPECT_EQ(goodbye->shownName(), "Lotte");
    EXPECT_EQ(box.titles.value(0), "Spijtig - berichtje");
    EXPECT_EQ(box.texts.value(0), "Ben je zeker dat je wil stoppen ?");
    EXPECT_EQ(box.buttonTexts, QStringList({"&Ja", "&Nee"})) << "the toolkit speaks Dutch";
    EXPECT_EQ(box.defaultButton, "&Ja");
    EXPECT_TRUE(waitFor([&] { return start.isNull(); })) << "the start screen is gone";
    EXPECT_EQ(run.engine.background().state, Stopped) << "all sound ends with the start screen";
    EXPECT_EQ(run.engine.songs().state, Stopped);

    ASSERT_TRUE(waitFor([&] { return ended.count() == 1; }));
    EXPECT_GE(clock.elapsed(), quickTimings.goodbyeMs - 10);
    EXPECT_EQ(ended.at(0).at(0).toInt(), 0);
}

TEST(StartUp, NamesOnTheGoodbyeScreen)
{
    const struct {
        QString typed, shown;
    } cases[] = {
        {"", "vriendje"},
        {"   ", "   "},                            // only blanks is not empty
        {"Annemieke-Josefien", "Annemieke-Josef"}, // the box takes 15 characters
    };
    for (const auto &c : cases) {
        AssetTree tree;
        ProgramRun run;
        run.toStartScreen();
        typeName(run, c.typed);
        MessageBoxAnswerer yes(QMessageBox::Yes);
        GoodbyeScreen *goodbye = stopAnswering(run, yes);
        ASSERT_NE(goodbye, nullptr);
        EXPECT_EQ(goodbye->shownName(), c.shown) << qPrintable(c.typed);
    }
}

TEST(StartUp, TheNameBoxCountsCharactersAsAPersonDoes)
{
    // Each typed as one key press, as an emoji picker or an input method
    // hands it over; sixteen of each, of which the box keeps fifteen whole.
    const struct {
        const char *what;
        QString character;
    } cases[] = {
        {"emoji (two UTF-16 units)", QStringLiteral("\U0001F600")},
        {"a letter with a combining accent", QStringLiteral("e\u0301")},
        {"a family joined by zero-width joiners", QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467")},
        {"a flag (two regional indicators)", QStringLiteral("\U0001F1F3\U0001F1F1")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        AssetTree tree;
        ProgramRun run;
        run.toStartScreen();
        auto *box = run.current()->findChild<QLineEdit *>("txtNaam");
        ASSERT_NE(box, nullptr);
        for (int i = 0; i < 16; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, c.character);
            QApplication::sendEvent(box, &press);
        }
        MessageBoxAnswerer yes(QMessageBox::Yes);
        GoodbyeScreen *goodbye = stopAnswering(run, yes);
        ASSERT_NE(goodbye, nullptr);
        EXPECT_EQ(goodbye->shownName(), c.character.repeated(15));
    }
}

TEST_F(StartScreenRun, AnsweringNoLeavesEverythingAsItWas)
{
    typeName(run, "Bram");
    MessageBoxAnswerer no(QMessageBox::No);
    stopAnswering(run, no);
    EXPECT_EQ(run.currentId(), ScreenId::frmStart);
    EXPECT_EQ(run.startScreen()->name(), "Bram");
    EXPECT_EQ(run.engine.background().state, Playing);
}

TEST_F(StartScreenRun, NameSurvivesVisitsToInfoAndAgreement)
{
    typeName(run, "Mila");
    StartScreen *start = run.startScreen();
    run.press("cmdInfo");
    ASSERT_EQ(run.currentId(), ScreenId::frmInfo);
    EXPECT_EQ(run.state().txtInfo, "1");
    run.press("cmdEinde");
    ASSERT_EQ(run.current(), start);
    run.press("cmdBrenvik");
    ASSERT_EQ(run.currentId(), ScreenId::frmGebruik);
    run.press("cmdSluit");
    ASSERT_EQ(run.current(), start);
    EXPECT_EQ(run.startScreen()->name(), "Mila");
}

TEST(ScreenSwitch, NewAndSharedCopiesAndTheirLoadSteps)
{
    AssetTree tree;
    int loads = 0;
    struct Counting : Screen {
        Counting(ScreenId id, Navigator &nav, int &counter) : Screen(id, nav, "menu"), loads(counter) {}
        void load() override { ++loads; }
        int &loads;
    };
    Navigator nav([&](ScreenId id, Navigator &n) -> Screen * { return new Counting(id, n, loads); });

    Screen *a = nav.newCopy(ScreenId::frmMenu);
    Screen *b = nav.newCopy(ScreenId::frmMenu);
    EXPECT_NE(a, b);
    Screen *shared = nav.shared(ScreenId::frm2Graad);
    EXPECT_EQ(nav.shared(ScreenId::frm2Graad), shared);
    EXPECT_EQ(loads, 0) << "building is not loading";

    nav.show(shared);
    nav.show(shared);
    EXPECT_EQ(loads, 1) << "load steps run once per build";
    nav.move(shared, a, Fate::Hide);
    nav.move(a, shared, Fate::Close);
    EXPECT_EQ(loads, 2) << "a hidden shared copy comes back unchanged";
    EXPECT_EQ(nav.current(), shared);

    nav.move(shared, b, Fate::Close);
    QPointer<Screen> closed = shared;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    Screen *rebuilt = nav.shared(ScreenId::frm2Graad);
    nav.move(b, rebuilt, Fate::Close);
    EXPECT_EQ(loads, 4) << "a closed shared copy is built and loaded afresh";
    EXPECT_EQ(nav.eenform(), rebuilt);
}

TEST_F(Navigation, HiddenNewCopiesAreReleasedSoMemoryDoesNotGrow)
{
    run.openListPage(ScreenId::frm1Graad);
    int afterFirstRound = 0;
    for (int round = 0; round < 5; ++round) {
        run.clickRow(1);
        ASSERT_EQ(run.currentId(), ScreenId::frm1Luister);
        run.press("cmdEinde");
        ASSERT_EQ(run.currentId(), ScreenId::frm1Graad);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (round == 0)
            afterFirstRound = run.nav.screenCount();
    }
    EXPECT_EQ(run.nav.screenCount(), afterFirstRound);
    EXPECT_EQ(run.nav.screenCount(), 2) << "the start screen and the page in front";
}

TEST(ErrorReport, MissingStartPictureIsReportedByNameAndEndsWithFailure)
{
    AssetTree tree;
    tree.remove("Beeld3", "zingen.gif");
    ProgramRun run;
    MessageBoxAnswerer answerer(QMessageBox::Ok);
    QObject::connect(&run.nav, &Navigator::programEnded, qApp, [](int status) { QCoreApplication::exit(status); });
    QTimer::singleShot(0, [&] { run.toStartScreen(); });
    const int status = QCoreApplication::exec();
    EXPECT_NE(status, 0);
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts[0].contains("zingen.gif")) << qPrintable(answerer.texts[0]);
    EXPECT_EQ(run.engine.background().state, Playing) << "the music started before the picture failed";
}

TEST(ErrorReport, AStartPictureThatCannotBeReadIsNotCalledMissing)
{
    const struct {
        const char *what;
        std::function<void(const QString &picture)> spoil;
        bool asNobody; // root reads whatever the permissions say
        const char *reason;
    } cases[] = {
        {"a folder in its place", [](const QString &p) { QFile::remove(p), QDir().mkdir(p); }, false,
         "het bestand kan niet geopend worden"},
        {"a file no one may read", [](const QString &p) { QFile::setPermissions(p, {}); }, true,
         "geen toegang, het bestand mag niet gelezen worden"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        AssetTree tree;
        QFile::setPermissions(tree.root(), QFile::permissions(tree.root()) | QFile::ReadGroup | QFile::ExeGroup |
                                               QFile::ReadOther | QFile::ExeOther);
        c.spoil(tree.root() + "/Beeld3/zingen.gif");
        MessageBoxAnswerer answerer(QMessageBox::Ok);
        {
            const AsNobody nobody(c.asNobody);
            ProgramRun run;
            QObject::connect(&run.nav, &Navigator::programEnded, qApp,
                             [](int status) { QCoreApplication::exit(status); });
            QTimer::singleShot(0, [&] { run.toStartScreen(); });
            QCoreApplication::exec();
        }
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_TRUE(answerer.texts[0].contains(c.reason)) << qPrintable(answerer.texts[0]);
    }
}

TEST_F(AccessKeys, AltWithTheMarkedLetterPressesTheButton)
{
    QApplication::setActiveWindow(run.nav.host());
    run.press("cmdMenu1");
    ASSERT_EQ(run.currentId(), ScreenId::frmMenu);
    ASSERT_TRUE(
        waitFor([&] { return QApplication::activeWindow() == run.nav.host(); })); // keys go to the active window
    QTest::keyClick(run.nav.host()->windowHandle(), Qt::Key_S, Qt::AltModifier);  // "&Sluiten"
    QTest::qWait(300); // an access key presses its button visibly, then clicks
    EXPECT_EQ(run.currentId(), ScreenId::frmStart);
    auto *info = run.current()->findChild<QPushButton *>("cmdInfo");
    EXPECT_EQ(info->accessibleName(), "INFO LIEDOLO") << "screen readers say the caption without the mark";
}

TEST_F(Navigation, PagesScaleUniformlyFrom800x600To4K)
{
    run.openListPage(ScreenId::frm1Graad);
    run.clickRow(1);
    Screen *page = run.current();
    QWidget *host = run.nav.host();
    host->showNormal();
    for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1920, 1080), QSize(3840, 2160)}) {
        host->setFixedSize(size);
        QCoreApplication::processEvents();
        const double scale = page->scale();
        const QSize design = page->layout().design;
        EXPECT_NEAR(scale, std::min(size.width() / (design.width() / 15.0), size.height() / (design.height() / 15.0)),
                    1e-9);
        for (QWidget *element : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!element->isVisible())
                continue;
            EXPECT_TRUE(page->rect().contains(element->geometry())) << qPrintable(element->objectName());
            const TwipRect twips = page->placedRect(element);
            EXPECT_NEAR(element->width(), twips.width / 15.0 * scale, 1.5) << qPrintable(element->objectName());
            EXPECT_NEAR(element->height(), twips.height / 15.0 * scale, 1.5) << qPrintable(element->objectName());
        }
        auto *title = page->findChild<QLabel *>("lblTitel");
        EXPECT_LE(title->sizeHint().width(), title->width()) << "the title fits its bar at " << size.width();
    }
}
