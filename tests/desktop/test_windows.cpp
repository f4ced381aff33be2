// The program's windows as the X server sees them (run under a virtual
// display): every title exactly its caption, a title bar without buttons, and
// what a window manager's close request does on each screen.
#include "Fixture.h"
#include "SearchScreen.h"

#include <QListWidget>
#include <QProcess>
#include <QSignalSpy>
#include <xcb/xcb.h>

using namespace liedolo;
using namespace liedolo::testing;

namespace {

// One property of a window, as xprop prints it ("NAME(TYPE) = value").
QString windowProperty(WId window, const QString &property)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), property});
    if (!xprop.waitForFinished(5000))
        return QStringLiteral("<xprop did not answer>");
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const int equals = out.indexOf(QStringLiteral(" = "));
    return equals < 0 ? QStringLiteral("<not set: %1>").arg(out) : out.mid(equals + 3);
}

// The title a window manager shows: _NET_WM_NAME, unquoted.
QString realTitle(const QWidget *window)
{
    QString value = windowProperty(window->winId(), QStringLiteral("_NET_WM_NAME"));
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2).replace(QStringLiteral("\\\""), QStringLiteral("\""));
    return value;
}

// Waits until the X server holds the expected title (the toolkit sends it
// from its event loop), and says what it holds.
QString settledTitle(const QWidget *window, const QString &expected)
{
    QString title;
    waitFor([&] { return (title = realTitle(window)) == expected; }, 3000);
    return title;
}

// What a window manager sends for its close button, Alt+F4 or a task-bar
// menu: WM_PROTOCOLS with WM_DELETE_WINDOW.
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return value;
}

void sendCloseRequest(const QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr) << "not on X11";
    xcb_connection_t *connection = x11->connection();
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = atom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

QMessageBox *openMessageBox() { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); }

// The song index the search screen reads: a song of this volume, and one
// whose part is empty, which the screen answers with a message.
const QByteArray songIndex = "Altijd is Kortjakje ziek.|4 tot 10 jaar|1|ja|ja|ja|ja\r\n"
                             "Een kapot liedje.||4|neen|neen|neen|neen\r\n";

class Windows : public StartedRun {
protected:
    void SetUp() override
    {
        QDir(tree.root()).mkpath("Data");
        QFile index(tree.root() + "/Data/Lijst1.txt");
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write(songIndex);
        index.close();
        StartedRun::SetUp();
    }
    QWidget *host() const { return run.nav.host(); }
    // The title of the host window matches the screen in front's caption.
    void expectTitleOfScreenInFront(const char *where)
    {
        ASSERT_NE(run.current(), nullptr) << where;
        const QString caption = run.current()->caption();
        EXPECT_EQ(settledTitle(host(), caption), caption) << where;
    }
};

} // namespace

TEST_F(Windows, EveryScreenTitleIsExactlyItsCaption)
{
    EXPECT_EQ(settledTitle(host(), "LIEDOLO   1"), "LIEDOLO   1") << "the start screen";
    run.press("cmdMenu1");
    expectTitleOfScreenInFront("the menu");
    run.press("cmdEinde");
    run.press("cmdInfo");
    expectTitleOfScreenInFront("the information screen");
    run.press("cmdEinde");
    run.press("cmdBrenvik");
    expectTitleOfScreenInFront("the agreement screen");
    run.press("cmdSluit");
    run.openListPage(ScreenId::frm1Graad);
    expectTitleOfScreenInFront("a list page");
    run.clickRow(1);
    ASSERT_EQ(run.currentId(), ScreenId::frm1Luister);
    expectTitleOfScreenInFront("a player page");
    run.press("cmdEinde");
    run.backToStart();
    run.press("cmdMenu1");
    run.press("cmdInfo");
    expectTitleOfScreenInFront("the search screen");
    run.press("cmdHelp");
    expectTitleOfScreenInFront("the help screen");
    run.backToStart();
    MessageBoxAnswerer yes(QMessageBox::Yes);
    run.press("cmdEinde");
    ASSERT_EQ(run.currentId(), ScreenId::frmEinde);
    expectTitleOfScreenInFront("the goodbye screen");
}

TEST(WindowTitles, TheIntroWindowIsTitledByItsCaption)
{
    AssetTree tree;
    ProgramRun run;
    run.program.begin();
    ASSERT_EQ(run.currentId(), ScreenId::frmIntro);
    EXPECT_EQ(settledTitle(run.current(), run.current()->caption()), "LIEDOLO   1");
}

TEST_F(Windows, TheStopQuestionIsTitledExactly)
{
    QString title;
    QTimer::singleShot(0, [&] {
        waitFor([] { return openMessageBox() && openMessageBox()->isVisible(); });
        title = settledTitle(openMessageBox(), "Spijtig - berichtje");
        openMessageBox()->button(QMessageBox::No)->click();
    });
    run.press("cmdEinde");
    EXPECT_EQ(title, "Spijtig - berichtje");
    EXPECT_EQ(run.currentId(), ScreenId::frmStart);
}

TEST_F(Windows, TheSearchScreensEmptyPartMessageIsTitledExactly)
{
    run.press("cmdMenu1");
    run.press("cmdInfo");
    auto *search = qobject_cast<SearchScreen *>(run.current());
    ASSERT_NE(search, nullptr);
    QString title;
    QTimer::singleShot(0, [&] {
        waitFor([] { return openMessageBox() && openMessageBox()->isVisible(); });
        title = settledTitle(openMessageBox(), "Liedolo1");
        openMessageBox()->button(QMessageBox::Ok)->click();
    });
    QListWidget *list = search->chooser()->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(title, "Liedolo1");
}

// Motif hints, as window managers read them: flags, functions, decorations.
TEST_F(Windows, TheTitleBarHasNoMinimiseMaximiseOrCloseButton)
{
    const QStringList hints = windowProperty(host()->winId(), QStringLiteral("_MOTIF_WM_HINTS")).split(", ");
    ASSERT_GE(hints.size(), 3) << hints.join(", ").toStdString();
    bool ok = true;
    const uint flags = hints[0].toUInt(&ok, 0), functions = hints[1].toUInt(&ok, 0),
               decorations = hints[2].toUInt(&ok, 0);
    constexpr uint functionsGiven = 1, decorationsGiven = 2;
    constexpr uint minimise = 8, maximise = 16, close = 32;                        // functions
    constexpr uint title = 8, menu = 16, minimiseButton = 32, maximiseButton = 64; // decorations
    ASSERT_TRUE(flags & functionsGiven) << "without functions the window manager allows all";
    ASSERT_TRUE(flags & decorationsGiven) << "without decorations the window manager draws all";
    EXPECT_EQ(functions & (minimise | maximise | close), 0u) << hints.join(", ").toStdString();
    EXPECT_EQ(decorations & (menu | minimiseButton | maximiseButton), 0u) << hints.join(", ").toStdString();
    EXPECT_TRUE(decorations & title) << "the caption is shown";
}

TEST_F(Windows, ACloseRequestOnTheStartScreenAsksTheStopQuestion)
{
    {
        MessageBoxAnswerer no(QMessageBox::No);
        sendCloseRequest(host());
        ASSERT_TRUE(waitFor([&] { return !no.titles.isEmpty(); })) << "no question was asked";
        EXPECT_EQ(no.titles, QStringList{"Spijtig - berichtje"});
        EXPECT_EQ(no.texts, QStringList{run.startScreen()->layout().text("stopQuestion")});
    }
    EXPECT_EQ(run.currentId(), ScreenId::frmStart) << "\"Nee\" keeps the start screen";
    EXPECT_TRUE(host()->isVisible());

    MessageBoxAnswerer yes(QMessageBox::Yes);
    QSignalSpy ended(&run.nav, &Navigator::programEnded);
    sendCloseRequest(host());
    ASSERT_TRUE(waitFor([&] { return run.startScreen() == nullptr; })) << "\"Ja\" ends the run";
    EXPECT_EQ(run.currentId(), ScreenId::frmEinde) << "through the goodbye screen";
    ASSERT_TRUE(waitFor([&] { return !ended.isEmpty(); }));
    EXPECT_EQ(ended.first().first().toInt(), 0);
}

TEST_F(Windows, ACloseRequestElsewhereIsRefused)
{
    struct Case {
        const char *where;
        std::function<void(ProgramRun &)> reach;
    };
    const Case cases[] = {
        {"the menu", [](ProgramRun &r) { r.press("cmdMenu1"); }},
        {"the information screen", [](ProgramRun &r) { r.press("cmdInfo"); }},
        {"a list page", [](ProgramRun &r) { r.openListPage(ScreenId::frm2Graad); }},
        {"a player page",
         [](ProgramRun &r) {
             r.openListPage(ScreenId::frm1Graad);
             r.clickRow(2);
         }},
        {"a tune page", [](ProgramRun &r) { r.openListPage(ScreenId::frmDeuntje1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        c.reach(run);
        Screen *before = run.current();
        ASSERT_NE(before, nullptr);
        ASSERT_NE(before, run.startScreen());
        MessageBoxAnswerer anything(QMessageBox::Yes);
        sendCloseRequest(host());
        QTest::qWait(300);
        EXPECT_TRUE(anything.titles.isEmpty()) << "nothing is asked";
        EXPECT_EQ(run.current(), before) << "the screen stays";
        EXPECT_TRUE(host()->isVisible());
        anything.stop();
        run.backToStart();
    }
}

TEST(WindowTitles, ACloseRequestOnTheIntroIsRefused)
{
    AssetTree tree;
    ProgramRun run(Timings{1500, 300});
    run.program.begin();
    Screen *intro = run.current();
    ASSERT_EQ(intro->id(), ScreenId::frmIntro);
    ASSERT_TRUE(waitFor([&] { return intro->isVisible(); }));
    sendCloseRequest(intro);
    QTest::qWait(300);
    EXPECT_EQ(run.currentId(), ScreenId::frmIntro);
    EXPECT_TRUE(intro->isVisible());
    ASSERT_TRUE(waitFor([&] { return run.startScreen() != nullptr; })) << "the intro still gives way";
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    prepareApplication(app);
    ::testing::InitGoogleTest(&argc, argv);
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        std::fprintf(stderr, "needs an X display (QT_QPA_PLATFORM=xcb)\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
