// Renders the screens a child sees to PNG files, headless, with the
// generated assets: liedolo-screenshots <app folder> <output folder> [--every-page | --sheet-at WxH | --print]
// (--every-page adds each list page and one song of each player page;
// --sheet-at grabs only the sheet music of the song with the most verses on
// the first list page, on a screen of 1920x1080 or a multiple of it that
// shows every pixel that many times, as a desktop on a 3840x2160 screen does;
// --print only prints "Vader Jacob." to a PDF file and renders its pages with
// pdftoppm, print-page1.png and on)
#include "RecordingAudio.h"
#include "Liedolo.h"
#include "Catalogue.h"
#include "SearchScreen.h"
#include "SingAlong.h"
#include "PrintedSong.h"
#include "StartScreen.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace liedolo;

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void grab(Navigator &nav, const QString &file)
{
    settle();
    nav.host()->grab().save(file);
    std::printf("%s\n", qPrintable(file));
}

void press(Navigator &nav, const char *button)
{
    nav.current()->findChild<QPushButton *>(QString::fromLatin1(button))->click();
    settle();
}

// The search screen in its start look and with a chosen song, then the
// three reading screens, each opened over the screen in front.
void grabSearchAndReading(Navigator &nav, const QString &out, const QString &suffix)
{
    nav.move(nav.current(), nav.newCopy(ScreenId::frmLijst1), Fate::Hide);
    grab(nav, out + "/search-start" + suffix);
    QLineEdit *field = qobject_cast<SearchScreen *>(nav.current())->chooser()->field();
    QTest::keyClicks(field, QStringLiteral("Dat g"));
    QTest::keyClick(field, Qt::Key_Down); // chooses the title the letters brought into view
    grab(nav, out + "/search-result" + suffix);
    const struct {
        ScreenId screen;
        const char *name;
    } readings[] = {{ScreenId::frmInfo, "info"}, {ScreenId::frmGebruik, "agreement"}, {ScreenId::frmHelp, "help"}};
    for (const auto &reading : readings) {
        nav.move(nav.current(), nav.newCopy(reading.screen), Fate::Hide);
        grab(nav, out + "/" + reading.name + suffix);
    }
}

// Shows the lyrics or the sheet music to the class (a double click), grabs
// the window and goes back (Escape).
void grabForTheClass(Navigator &nav, const char *area, const QString &file)
{
    auto *scroll = nav.current()->findChild<QAbstractScrollArea *>(QString::fromLatin1(area));
    QTest::mouseDClick(scroll->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::qWait(3 * SingAlong::tickMs);
    grab(nav, file);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
}

// The practice strip open, a little slower and lower, then shut again.
void grabPractice(Navigator &nav, const QString &file)
{
    for (const char *button : {"cmdOefenen", "cmdLangzamer", "cmdLager", "cmdLager"})
        press(nav, button);
    grab(nav, file);
    press(nav, "cmdOefenen");
}

// The sung version playing with its words lit, a little into the song, then
// (on a large screen) the lyrics as the class sees them; stops it again.
void grabSingAlong(Navigator &nav, testing::RecordingPlayer &songs, const QString &out, const QString &suffix,
                   bool forTheClass)
{
    songs.heard = 12.0;
    press(nav, "cmdZang");
    QTest::qWait(3 * SingAlong::tickMs);
    grab(nav, out + "/player-lit" + suffix);
    grabPractice(nav, out + "/player-practice" + suffix);
    if (forTheClass)
        grabForTheClass(nav, "txtTekst", out + "/class-lyrics" + suffix);
    songs.stop();
    QTest::qWait(3 * SingAlong::tickMs);
}

// A tune page with a tune playing and its marker shown, the last kind voor
// kind page and one of its player pages; from the song player page in front.
void grabTunesAndKind(Navigator &nav, const QString &out, const QString &suffix)
{
    nav.move(nav.current(), nav.newCopy(ScreenId::frmDeuntje2), Fate::Close);
    QTest::mouseClick(nav.current()->findChild<QWidget *>(QStringLiteral("lbl03")), Qt::LeftButton, {}, QPoint(5, 5));
    grab(nav, out + "/tunes" + suffix);
    nav.move(nav.current(), nav.newCopy(ScreenId::frmKinderen2), Fate::Close);
    grab(nav, out + "/kind-list" + suffix);
    QTest::mouseClick(nav.current()->findChild<QWidget *>(QStringLiteral("lbl06")), Qt::LeftButton, {}, QPoint(5, 5));
    grab(nav, out + "/kind-player" + suffix);
}

void grabEveryPage(const QString &out)
{
    testing::RecordingEngine engine;
    Program program(engine);
    Navigator &nav = program.navigator();
    nav.show(nav.shared(ScreenId::frmStart));
    nav.host()->showNormal();
    nav.host()->setFixedSize(1024, 768);
    for (const CatalogueSection &section : SongCatalogue::instance().sections())
        for (const CataloguePage &page : section.pages) {
            if (!page.playerPage || page.player.playsOnOpen)
                continue;
            Screen *list = nav.newCopy(page.listPage);
            nav.move(nav.current(), list, Fate::Hide);
            grab(nav, out + "/" + screenName(page.listPage) + ".png");
            // The longest lyrics of the page show how the box scrolls.
            const SongEntry *longest = &page.entries.front();
            for (const SongEntry &entry : page.entries)
                if (entry.lyrics().size() > longest->lyrics().size())
                    longest = &entry;
            QTest::mouseClick(list->findChild<QWidget *>(longest->label), Qt::LeftButton, {}, QPoint(5, 5));
            grab(nav, out + "/" + screenName(*page.playerPage) + ".png");
        }
}

// The sheet music of the first list page's song with the longest lyrics
// (the most verses below its notes), from the start screen.
void grabSheetMusic(Navigator &nav, const QString &file)
{
    nav.current()->findChild<QLineEdit *>(QStringLiteral("txtNaam"))->setText(QStringLiteral("Lotte"));
    press(nav, "cmdMenu1");
    press(nav, "cmdMenu1");
    const CataloguePage &page = SongCatalogue::instance().sections().front().pages.front();
    const SongEntry *longest = &page.entries.front();
    for (const SongEntry &entry : page.entries)
        if (entry.has(AssetKind::SheetMusic) && entry.lyrics().size() > longest->lyrics().size())
            longest = &entry;
    QTest::mouseClick(nav.current()->findChild<QWidget *>(longest->label), Qt::LeftButton, {}, QPoint(5, 5));
    press(nav, "cmdNoten");
    grab(nav, file);
}

// "Vader Jacob." on paper: printed to a PDF file as the print dialog prints
// to one, each page rendered at a modest resolution.
int printPages(const QString &out)
{
    const SongEntry *jacob = testing::songByStem(QStringLiteral("jacob"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("jacob.pdf"));
    const int pages = jacob ? testing::printToPdf(*jacob, pdf).pages : 0;
    for (int page = 1; page <= pages; ++page) {
        const QString number = QString::number(page), file = out + QStringLiteral("/print-page") + number;
        if (QProcess::execute(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), QStringLiteral("-f"),
                               number, QStringLiteral("-l"), number, QStringLiteral("-singlefile"), pdf, file}) != 0)
            return 1;
        std::printf("%s.png\n", qPrintable(file));
    }
    return pages > 0 ? 0 : 1;
}

bool hasOption(int argc, char **argv, const char *option) { return argc > 3 && QByteArray(argv[3]) == option; }

// The screen size of --sheet-at; empty when the option is not given or is
// not 1920x1080 or a whole multiple of it.
QSize sheetScreen(int argc, char **argv)
{
    if (!hasOption(argc, argv, "--sheet-at") || argc < 5)
        return {};
    const QList<QByteArray> parts = QByteArray(argv[4]).split('x');
    const QSize size = parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
    const int factor = size.width() / 1920;
    return factor >= 1 && size == QSize(1920, 1080) * factor ? size : QSize();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QSize sheetSize = sheetScreen(argc, argv);
    if (hasOption(argc, argv, "--sheet-at") && sheetSize.isEmpty()) {
        std::fprintf(stderr, "liedolo-screenshots: --sheet-at takes 1920x1080 or a multiple of it\n");
        return 2;
    }
    if (!sheetSize.isEmpty()) // read when the application starts
        qputenv("QT_SCALE_FACTOR", QByteArray::number(sheetSize.width() / 1920));
    QApplication app(argc, argv);
    prepareApplication(app);
    if (argc < 3) {
        std::fprintf(stderr, "usage: liedolo-screenshots <app folder> <output folder>\n");
        return 2;
    }
    const QString appDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString out = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    QDir().mkpath(out);
    AssetRoots::pinForTests(appDir, appDir);
    if (hasOption(argc, argv, "--print"))
        return printPages(out);
    if (!sheetSize.isEmpty()) {
        testing::RecordingEngine engine;
        Program program(engine);
        Navigator &nav = program.navigator();
        nav.show(nav.shared(ScreenId::frmStart));
        nav.host()->showNormal();
        nav.host()->setFixedSize(1920, 1080); // times the scale factor in device pixels
        grabSheetMusic(
            nav, out + QStringLiteral("/player-sheet-verses-%1x%2.png").arg(sheetSize.width()).arg(sheetSize.height()));
        return 0;
    }

    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        const QString suffix = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
        testing::RecordingEngine engine;
        Program program(engine);
        Navigator &nav = program.navigator();
        nav.show(nav.shared(ScreenId::frmStart));
        nav.host()->showNormal();
        nav.host()->setFixedSize(size);
        nav.current()->findChild<QLineEdit *>(QStringLiteral("txtNaam"))->setText(QStringLiteral("Lotte"));
        grab(nav, out + "/start" + suffix);
        press(nav, "cmdMenu1");
        grab(nav, out + "/menu" + suffix);
        press(nav, "cmdMenu1");
        grab(nav, out + "/list" + suffix);
        QWidget *title = nav.current()->findChild<QWidget *>(QStringLiteral("lbl02"));
        QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(5, 5));
        grab(nav, out + "/player-lyrics" + suffix);
        grabSingAlong(nav, engine.songs(), out, suffix, size.width() >= 1920);
        press(nav, "cmdNoten");
        grab(nav, out + "/player-sheet" + suffix);
        if (size.width() >= 1920)
            grabForTheClass(nav, "imgNoten", out + "/class-sheet" + suffix);
        grabTunesAndKind(nav, out, suffix);
        grabSearchAndReading(nav, out, suffix);
    }
    if (hasOption(argc, argv, "--every-page"))
        grabEveryPage(out);
    return 0;
}
