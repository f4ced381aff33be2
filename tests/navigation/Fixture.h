#pragma once

#include "Catalogue.h"
#include "ErrorReport.h"
#include "Liedolo.h"
#include "RecordingAudio.h"
#include "Waiting.h"
#include "StartScreen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace liedolo::testing {

// The smallest valid GIF: one pixel.
inline const QByteArray tinyGif =
    QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");

// A program folder holding every file the catalogue names (pictures as tiny
// GIFs, sounds as empty files), pinned as both program and current folder.
class AssetTree {
public:
    AssetTree()
    {
        for (const CatalogueSection &section : SongCatalogue::instance().sections())
            for (const CataloguePage &page : section.pages) {
                write(AssetKind::Decoration, page.decoration);
                for (const SongEntry &entry : page.entries)
                    for (const auto &[kind, file] : entry.files)
                        write(kind, file);
            }
        write(AssetKind::Decoration, SongCatalogue::startPicture());
        write(AssetKind::BackgroundMusic, SongCatalogue::backgroundMusic());
        AssetRoots::pinForTests(m_dir.path(), m_dir.path());
    }
    ~AssetTree() { AssetRoots::unpin(); }
    QString root() const { return m_dir.path(); }
    void remove(const QString &folder, const QString &name) { QFile::remove(m_dir.path() + "/" + folder + "/" + name); }

private:
    void write(AssetKind kind, const AssetFile &file)
    {
        QDir(m_dir.path()).mkpath(file.folder);
        QFile out(m_dir.path() + "/" + file.folder + "/" + file.name.trimmed());
        out.open(QIODevice::WriteOnly);
        if (isPictureKind(kind))
            out.write(tinyGif);
    }
    QTemporaryDir m_dir;
};

// Answers the next modal message box with the given button and keeps its text.
class MessageBoxAnswerer : public QObject {
public:
    explicit MessageBoxAnswerer(QMessageBox::StandardButton answer) : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts << box->text();
            titles << box->windowTitle();
            buttonTexts.clear();
            for (QAbstractButton *button : box->buttons())
                buttonTexts << button->text();
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            if (QAbstractButton *button = box->button(m_answer))
                button->click();
            else if (!box->buttons().isEmpty())
                box->buttons().first()->click();
        });
        m_timer.start(20);
    }
    void stop() { m_timer.stop(); }
    QStringList texts, titles, buttonTexts;
    QString defaultButton;

private:
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

// Short stand-ins for the intro's and the goodbye screen's lengths, so the
// tests do not wait on the clock.
inline constexpr Timings quickTimings{200, 300};

// A run of the program on recording players, with helpers to press buttons
// and click titles of the screen in front. A missing button, label or
// screen fails the test at once, naming what was looked for.
class ProgramRun {
public:
    explicit ProgramRun(Timings timings = quickTimings) : program(engine, timings), nav(program.navigator())
    {
        ErrorReport::resetForTests();
    }

    // Skips the intro: the start screen as the intro's timer would show it.
    void toStartScreen()
    {
        nav.show(nav.shared(ScreenId::frmStart));
        nav.host()->resize(1024, 768);
    }
    Screen *current() const { return nav.current(); }
    ScreenId currentId() const
    {
        if (Screen *screen = current())
            return screen->id();
        ADD_FAILURE() << "no screen in front";
        return ScreenId::frmIntro;
    }
    // The start screen, or none while the intro shows or after the run.
    StartScreen *startScreen() const { return qobject_cast<StartScreen *>(nav.existingShared(ScreenId::frmStart)); }
    RunState &state() { return program.session().runState(); }
    void press(const QString &button)
    {
        ASSERT_NE(current(), nullptr) << "no screen in front to press " << qPrintable(button);
        auto *target = current()->findChild<QPushButton *>(button);
        ASSERT_NE(target, nullptr) << qPrintable(button) << " on " << qPrintable(screenName(currentId()));
        ASSERT_TRUE(target->isVisible() && target->isEnabled()) << qPrintable(button);
        target->click();
        QCoreApplication::processEvents();
    }
    // Clicks the title label standing in the given row of a list page.
    void clickRow(int row)
    {
        const CataloguePage *page = SongCatalogue::instance().pageByScreen(currentId());
        ASSERT_NE(page, nullptr);
        for (const SongEntry &entry : page->entries)
            if (entry.row == row) {
                QWidget *label = current()->findChild<QWidget *>(entry.label);
                ASSERT_NE(label, nullptr);
                QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
                QCoreApplication::processEvents();
                return;
            }
        FAIL() << "no row " << row;
    }
    // Back to the start screen from a player page, a list page or the menu.
    void backToStart()
    {
        for (int step = 0; step < screenCount && currentId() != ScreenId::frmStart; ++step) {
            press("cmdEinde");
            if (::testing::Test::HasFatalFailure())
                return;
        }
        ASSERT_EQ(currentId(), ScreenId::frmStart) << "no way back to the start screen";
    }
    // Opens a list page from the start screen: the menu, the button of its
    // section, then "&Verder" until the page is in front.
    void openListPage(ScreenId id)
    {
        press("cmdMenu1");
        for (const CatalogueSection &section : SongCatalogue::instance().sections())
            for (const CataloguePage &page : section.pages)
                if (page.listPage == id) {
                    press(menuButtonOf(section.number));
                    for (std::size_t step = 0; step < section.pages.size() && currentId() != id; ++step) {
                        press("cmdEinde");
                        if (::testing::Test::HasFatalFailure())
                            return;
                    }
                    ASSERT_EQ(currentId(), id) << "\"&Verder\" never reached " << qPrintable(screenName(id));
                    return;
                }
        FAIL() << "no list page " << qPrintable(screenName(id));
    }

    // The menu button that opens a catalogue section.
    static QString menuButtonOf(int section)
    {
        for (const auto &[name, number] : screenLayout(QStringLiteral("menu")).numbers)
            if (name.startsWith(QStringLiteral("sectionOf.")) && number == section)
                return name.mid(int(qstrlen("sectionOf.")));
        return {};
    }

    RecordingEngine engine;
    Program program;
    Navigator &nav;
};

// A run on a complete asset tree, standing on the start screen.
class StartedRun : public ::testing::Test {
protected:
    void SetUp() override { run.toStartScreen(); }
    AssetTree tree;
    ProgramRun run;
};

} // namespace liedolo::testing

// Readable failure messages for Qt strings.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << "{ " << list.join(QStringLiteral(" | ")).toStdString() << " }";
}
QT_END_NAMESPACE
