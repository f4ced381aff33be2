// A whole run of the program on its real asset tree and the live sound
// engine, from the intro to the goodbye screen, through every section, a
// player page with each of its buttons, the search and the information
// screens. The write-nothing test runs it under strace in a read-only
// current folder with a read-only home.
//
// Pictures come from the folder named by LIEDOLO_PROGRAM_FOLDER (the
// program's folder in the real program), sounds from the current folder.
#include "AudioEngine.h"
#include "Catalogue.h"
#include "Liedolo.h"
#include "Waiting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>

using namespace liedolo;
using liedolo::testing::waitFor;

namespace {

int failures = 0;

void failure(const QString &what)
{
    std::fprintf(stderr, "FAIL: %s\n", qPrintable(what));
    ++failures;
}

class Journey {
public:
    explicit Journey(AudioEngine &engine) : m_program(engine, Timings{1000, 1500}), m_nav(m_program.navigator()) {}

    int run()
    {
        QObject::connect(&m_nav, &Navigator::programEnded, [this](int status) { m_endStatus = status; });
        m_program.begin();
        if (!waitFor([this] { return at(ScreenId::frmStart); }, 10000))
            return fail("the start screen never came up");
        typeName("Anouk");
        press("cmdMenu1");
        for (int section : {1, 2, 4, 3})
            throughSection(section);
        press("cmdInfo"); // "&Zoeken"
        press("cmdEinde");
        press("cmdEinde"); // the menu back to the start screen
        press("cmdInfo");  // " INFO &LIEDOLO"
        press("cmdEinde");
        stop();
        if (!waitFor([this] { return m_endStatus >= 0; }, 10000))
            return fail("the goodbye screen never ended the run");
        return failures == 0 && m_endStatus == 0 ? 0 : 1;
    }

private:
    bool at(ScreenId id) const { return m_nav.current() && m_nav.current()->id() == id; }
    int fail(const QString &what)
    {
        failure(what);
        return 1;
    }

    void typeName(const QString &name)
    {
        if (auto *box = m_nav.current()->findChild<QLineEdit *>(QStringLiteral("txtNaam")))
            QTest::keyClicks(box, name);
        else
            failure(QStringLiteral("no name box"));
    }

    // Presses a button of the screen in front; false when it is not there.
    bool press(const QString &name)
    {
        Screen *front = m_nav.current();
        auto *button = front ? front->findChild<QPushButton *>(name) : nullptr;
        if (!button || !button->isVisible() || !button->isEnabled()) {
            failure(
                QStringLiteral("no button %1 on %2").arg(name, front ? screenName(front->id()) : QStringLiteral("-")));
            return false;
        }
        button->click();
        QTest::qWait(150); // let the sound engine load and play
        return true;
    }

    void clickTitle(const SongEntry &entry)
    {
        if (QWidget *label = m_nav.current()->findChild<QWidget *>(entry.label))
            QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::qWait(150);
    }

    // From the menu: every page of a section, the first song of each page
    // opened with every button of its player page, back to the menu.
    void throughSection(int number)
    {
        const CatalogueSection *section = nullptr;
        for (const CatalogueSection &s : SongCatalogue::instance().sections())
            if (s.number == number)
                section = &s;
        if (!section)
            return failure(QStringLiteral("no section %1").arg(number));
        press(menuButtonOf(number));
        for (const CataloguePage &page : section->pages) {
            if (!at(page.listPage))
                return failure(QStringLiteral("not on %1").arg(screenName(page.listPage)));
            const SongEntry &first = page.entries.front();
            clickTitle(first);
            if (page.playerPage && at(*page.playerPage)) {
                for (const char *button : {"cmdKort", "cmdLang", "cmdZang", "cmdNoten", "cmdTekst"})
                    if (auto *b = m_nav.current()->findChild<QPushButton *>(QLatin1String(button)); b && b->isVisible())
                        press(QLatin1String(button));
                press("cmdEinde");
            }
            if (m_nav.current()->findChild<QPushButton *>(QStringLiteral("cmdMediaPlayer"))) {
                press("cmdMediaPlayer");
                press("cmdMediaPlayer");
            }
            press("cmdEinde"); // "&Verder", or "&Sluiten" on the last page
        }
        if (!at(ScreenId::frmMenu))
            failure(QStringLiteral("section %1 did not end on the menu").arg(number));
    }

    static QString menuButtonOf(int section)
    {
        for (const auto &[name, value] : screenLayout(QStringLiteral("menu")).numbers)
            if (name.startsWith(QStringLiteral("sectionOf.")) && value == section)
                return name.mid(int(qstrlen("sectionOf.")));
        return {};
    }

    void stop()
    {
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Yes)->click();
        });
        answer.start(50);
        press("cmdEinde"); // "&Stoppen"
    }

    Program m_program;
    Navigator &m_nav;
    int m_endStatus = -1;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    prepareApplication(app);
    const QString programFolder = qEnvironmentVariable("LIEDOLO_PROGRAM_FOLDER");
    if (programFolder.isEmpty()) {
        std::fprintf(stderr, "set LIEDOLO_PROGRAM_FOLDER to the folder holding the picture folders\n");
        return 2;
    }
    AssetRoots::pinForTests(programFolder, QDir::currentPath());
    auto engine = AudioEngine::createLive(AudioEngine::defaultSoundfont());
    const int status = Journey(*engine).run();
    std::printf("journey %s\n", status == 0 ? "completed" : "failed");
    return status;
}
