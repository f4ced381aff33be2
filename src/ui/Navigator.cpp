#include "Navigator.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace liedolo {

namespace {
// The window every maximised screen is shown in. Its title bar has no
// minimise, maximise or close button; where the window manager closes it
// anyway, the window stays and the screen in front decides what happens.
class HostWindow : public QWidget {
public:
    HostWindow() : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(QStringLiteral("hostWindow"));
        setMinimumSize(320, 240);
    }
};
} // namespace

Navigator::Navigator(Factory factory) : m_factory(std::move(factory)), m_host(std::make_unique<HostWindow>())
{
    m_host->installEventFilter(this); // its close requests go to the screen in front
    m_stack = new QStackedLayout(m_host.get());
    m_stack->setContentsMargins(0, 0, 0, 0);
}

Navigator::~Navigator()
{
    m_ended = true;
    for (auto &screen : m_screens)
        delete screen.data();
}

Screen *Navigator::build(ScreenId id)
{
    Screen *screen = m_factory(id, *this);
    m_screens.emplace_back(screen);
    return screen;
}

Screen *Navigator::newCopy(ScreenId id) { return build(id); }

Screen *Navigator::shared(ScreenId id)
{
    QPointer<Screen> &copy = m_shared[id];
    if (!copy)
        copy = build(id);
    return copy;
}

void Navigator::show(Screen *screen)
{
    if (!screen || m_ended)
        return;
    if (!m_loaded.count(screen)) {
        m_loaded.insert(screen);
        emit loading(screen);
        screen->load();
        if (m_ended)
            return;
    }
    if (screen->ownWindow())
        showOwnWindow(screen);
    else
        showInHost(screen);
    emit shown(screen);
}

void Navigator::showOwnWindow(Screen *screen)
{
    screen->setWindowTitle(screen->caption());
    // Its close requests come here, as the host window's do.
    screen->installEventFilter(this);
    screen->show();
}

bool Navigator::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && (watched == m_host.get() || qobject_cast<Screen *>(watched))) {
        event->ignore();
        requestClose();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void Navigator::requestClose()
{
    if (Screen *front = m_ended ? nullptr : current())
        front->closeRequested();
}

void Navigator::showInHost(Screen *screen)
{
    if (m_stack->indexOf(screen) < 0)
        m_stack->addWidget(screen);
    m_stack->setCurrentWidget(screen);
    m_host->setWindowTitle(screen->caption());
    if (!m_host->isVisible()) {
        // Without a window manager maximising does nothing: cover the screen.
        if (QScreen *display = QGuiApplication::primaryScreen())
            m_host->setGeometry(display->availableGeometry());
        m_host->showMaximized();
    }
    // Keyboard input follows the screen in front, so its access keys and
    // tab order work at once.
    // (A screen's focus proxy, such as the name box, takes it in its place.)
    if (!screen->isAncestorOf(QApplication::focusWidget()))
        screen->setFocus(Qt::OtherFocusReason);
}

void Navigator::hide(Screen *screen)
{
    if (!screen)
        return;
    screen->hide();
    // A hidden new copy is never shown again: every way back builds a new
    // copy or takes a shared one. Release it once the running handler ends.
    const bool isShared = m_shared.count(screen->id()) && m_shared[screen->id()] == screen;
    if (!isShared)
        release(screen);
}

void Navigator::close(Screen *screen)
{
    if (!screen)
        return;
    screen->hide();
    auto it = m_shared.find(screen->id());
    if (it != m_shared.end() && it->second == screen)
        m_shared.erase(it);
    release(screen);
    emit closed(screen->id());
}

void Navigator::release(Screen *screen)
{
    m_loaded.erase(screen);
    m_stack->removeWidget(screen);
    std::erase_if(m_screens, [screen](const QPointer<Screen> &s) { return !s || s == screen; });
    screen->deleteLater();
}

void Navigator::move(Screen *source, Screen *target, Fate fate, const std::function<void()> &between)
{
    m_eenform = target;
    show(m_eenform);
    if (between)
        between();
    if (fate == Fate::Close)
        close(source);
    else
        hide(source);
}

void Navigator::returnTo(Screen *source, ScreenId target)
{
    show(shared(target));
    close(source);
}

Screen *Navigator::current() const
{
    for (const auto &screen : m_screens)
        if (screen && screen->ownWindow() && screen->isVisible())
            return screen;
    return qobject_cast<Screen *>(m_stack->currentWidget());
}

Screen *Navigator::existingShared(ScreenId id) const
{
    auto it = m_shared.find(id);
    return it == m_shared.end() ? nullptr : it->second.data();
}

void Navigator::endProgram(int status)
{
    if (m_ended)
        return;
    m_ended = true;
    for (auto &screen : m_screens)
        if (screen)
            screen->hide();
    m_host->hide();
    emit programEnded(status);
}

} // namespace liedolo
