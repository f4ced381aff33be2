#include "Liedolo.h"

#include "FreedMemory.h"
#include "Layout.h"
#include "StartScreen.h"
#include "TitleBar.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>

namespace liedolo {

namespace {
// Runs 'then' once the widget's first frame has been painted and shown.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget *widget, std::function<void()> then) : QObject(widget), m_then(std::move(then))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: the frame is put on the screen after its paint events.
            QTimer::singleShot(0, this, [this] {
                m_then();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> m_then;
};
} // namespace

Timings programTimings()
{
    return {screenLayout(QStringLiteral("intro")).number(QStringLiteral("showStartAfterMs")),
            screenLayout(QStringLiteral("goodbye")).number(QStringLiteral("endAfterMs"))};
}

Program::Program(AudioEngine &engine, Timings timings)
    : m_session(engine, timings)
    , m_registry(programScreens())
    , m_navigator([this](ScreenId id, Navigator &navigator) { return build(id, navigator); })
{
    // Screens are left by their own buttons only.
    keepTitleBarPlain(*m_navigator.host());
    applyMusicIntents();
}

// A screen of the kind registered for 'id'; the memory it frees goes back to
// the system once it has gone.
Screen *Program::build(ScreenId id, Navigator &navigator)
{
    Screen *screen = m_registry.create(id, navigator, m_session);
    returnFreedMemoryWhenGone(screen);
    return screen;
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

void Program::begin(const std::function<void()> &behindFirstFrame)
{
    Screen *intro = m_navigator.newCopy(ScreenId::frmIntro);
    new FirstFrameWatch(intro, [behindFirstFrame] {
        if (behindFirstFrame)
            behindFirstFrame();
        StartScreen::decodePicturesAhead();
    });
    m_navigator.show(intro);
}

LiveProgram::LiveProgram()
    : m_engine([] { return AudioEngine::createLive(AudioEngine::programSoundfont()); }), m_program(m_engine)
{}

void LiveProgram::begin()
{
    m_program.begin([this] { m_engine.start(); });
}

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
