#pragma once

#include "AudioEngine.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <chrono>

class QSocketNotifier;

namespace liedolo {

class Navigator;

// How long the sound takes to fade out when the run ends, and how long to
// wait after it so that the faded block has left the sound server's buffer:
// it is heard about a buffer's length after it was mixed.
inline constexpr std::chrono::milliseconds endingFade{120};
inline constexpr std::chrono::milliseconds endingFadeMargin{AudioEngine::outputBufferMs + 30};

// Fades the engine's output to silence and waits until it has been heard;
// called once the event loop has ended, before the engine goes.
void fadeOutBeforeExit(AudioEngine &engine);

// The desktop's ways of ending the run, all ended alike: every screen goes
// and the program ends with status 0 (the sound fades as it ends). They are
// SIGTERM, SIGINT and SIGHUP (the terminal that started it closing), a
// logout (the session manager's request to save), and the window in front
// destroyed from outside (a window manager or a tool that destroys the
// window instead of asking it to close), after which the program would
// otherwise run on without a window.
class DesktopEnding : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit DesktopEnding(Navigator &navigator);
    ~DesktopEnding() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void endRun();
    bool isShownWindow(unsigned window) const;

    Navigator &m_navigator;
    QSocketNotifier *m_signals = nullptr;
};

} // namespace liedolo
