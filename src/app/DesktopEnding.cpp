/*
 * Turns each of the desktop's ending requests into one queued navigator->endProgram(0). Signals
 * write a byte to a pipe that a QSocketNotifier watches on the event loop, while the session
 * manager's save request and an X11 destroy notice for the shown window call endRun directly. The
 * constructor sets up the pipe, the signal handlers and the native filter, and the destructor
 * restores default signal handling before it closes the pipe.
 */
#include "DesktopEnding.h"

#include "AudioEngine.h"
#include "Navigator.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <thread>

#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

#ifdef LIEDOLO_HAS_XCB
#include <xcb/xcb.h>
#endif

namespace liedolo {

void fadeOutBeforeExit(AudioEngine &engine)
{
    engine.fadeOut(endingFade);
    // Blocks the calling thread for the fade plus the margin, so that the exit cannot cut the fade
    // short while it is still in the server's buffer.
    std::this_thread::sleep_for(endingFade + endingFadeMargin);
}

#ifdef Q_OS_UNIX
namespace {
// A signal handler may only write to a pipe; the event loop reads it.
int signalPipe[2] = {-1, -1};

void onEndingSignal(int)
{
    const char byte = 1;
    // A failed write, such as on a full non-blocking pipe, only drops this byte, and a byte
    // already waiting still ends the run.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

void handleEndingSignals(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    // SIGHUP: the terminal that started the program has closed.
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        sigaction(number, &action, nullptr);
}
} // namespace
#endif

DesktopEnding::DesktopEnding(Navigator &navigator) : m_navigator(navigator)
{
#ifdef Q_OS_UNIX
    // If the pipe cannot be made, no handlers are installed and the signals keep their default
    // action.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_signals = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
        connect(m_signals, &QSocketNotifier::activated, this, [this] {
            char byte;
            while (::read(signalPipe[0], &byte, 1) > 0) {
            }
            endRun();
        });
        handleEndingSignals(onEndingSignal);
    }
#endif
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
#if QT_CONFIG(sessionmanager)
    // The desktop session is ending: nothing to save, the run just ends.
    connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { endRun(); });
#endif
    app->installNativeEventFilter(this);
}

DesktopEnding::~DesktopEnding()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
#ifdef Q_OS_UNIX
    if (m_signals) {
        // Default handling comes back before the pipe closes, so a late signal never writes to a
        // closed descriptor.
        handleEndingSignals(SIG_DFL);
        delete m_signals;
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
#endif
}

// Ends from the event loop, never inside a signal, a native event or the
// session manager's call.
void DesktopEnding::endRun()
{
    // The navigator is the timer's context, so if it is gone first the call is dropped.
    QTimer::singleShot(0, &m_navigator, [navigator = &m_navigator] { navigator->endProgram(0); });
}

bool DesktopEnding::isShownWindow(unsigned window) const
{
    if (m_navigator.ended())
        return false;
    Screen *front = m_navigator.current();
    // A screen with its own window is checked itself; otherwise the navigator's host window, which
    // shows it.
    const QWidget *shown = front && front->ownWindow() ? front : m_navigator.host();
    return shown && shown->isVisible() && shown->internalWinId() == WId(window);
}

bool DesktopEnding::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
#ifdef LIEDOLO_HAS_XCB
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // Masking 0x80 clears the sent-event bit, so a destroy notice sent by another client counts
    // too.
    if ((event->response_type & ~0x80) == XCB_DESTROY_NOTIFY &&
        isShownWindow(reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window))
        endRun();
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    // Always false, so the event still reaches the toolkit.
    return false;
}

} // namespace liedolo
