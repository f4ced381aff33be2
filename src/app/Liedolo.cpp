#include "Liedolo.h"

#include "Layout.h"
#include "TitleBar.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

namespace liedolo {

Timings programTimings()
{
    return {screenLayout(QStringLiteral("intro")).number(QStringLiteral("showStartAfterMs")),
            screenLayout(QStringLiteral("goodbye")).number(QStringLiteral("endAfterMs"))};
}

Program::Program(AudioEngine &engine, Timings timings)
    : m_session(engine, timings)
    , m_registry(programScreens())
    , m_navigator([this](ScreenId id, Navigator &navigator) { return m_registry.create(id, navigator, m_session); })
{
    // Screens are left by their own buttons only.
    keepTitleBarPlain(*m_navigator.host());
    applyMusicIntents();
}

// The music follows the screens: each kind's intent is applied as a screen
// of it is built (before its load steps) and as one is closed.
void Program::applyMusicIntents()
{
    QObject::connect(&m_navigator, &Navigator::loading, &m_navigator, [this](Screen *screen) {
        const Screen *before = m_navigator.current();
        m_session.music().arrive(m_registry.musicIntent(screen->id()), before && before->id() == ScreenId::frmMenu);
    });
    QObject::connect(&m_navigator, &Navigator::closed, &m_navigator,
                     [this](ScreenId id) { m_session.music().leave(m_registry.musicIntent(id)); });
}

void Program::begin() { m_navigator.show(m_navigator.newCopy(ScreenId::frmIntro)); }

void prepareApplication(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Belgium));
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setApplicationName(QStringLiteral("Liedolo1"));
    // No display name: the toolkit would append it to every window title,
    // and a screen's title is its caption, exactly.
    // The launcher entry the desktop groups the windows under (packaging/).
    app.setDesktopFileName(QStringLiteral("org.example.Liedolo"));
    // The toolkit's own texts (message-box buttons, context menus) in Dutch.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalogue : {"qtbase_nl", "qt_nl"}) {
        auto *translator = new QTranslator(&app);
        if (translator->load(QString::fromLatin1(catalogue), folder) ||
            translator->load(QString::fromLatin1(catalogue),
                             QCoreApplication::applicationDirPath() + QStringLiteral("/translations")))
            app.installTranslator(translator);
        else
            delete translator;
    }
}

} // namespace liedolo
