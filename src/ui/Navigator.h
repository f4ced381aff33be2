#pragma once

#include "Screen.h"

#include <QPointer>
#include <QStackedLayout>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace liedolo {

enum class Fate { Close, Hide };

// Owns every screen and makes every move between them: new copies and shared
// copies, showing (which runs a screen's load steps once per build), hiding
// and closing, and the screen switch that all handlers use.
class Navigator : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<Screen *(ScreenId, Navigator &)>;

    explicit Navigator(Factory factory);
    ~Navigator() override;

    Screen *newCopy(ScreenId id);
    Screen *shared(ScreenId id);
    void show(Screen *screen);
    void hide(Screen *screen);
    void close(Screen *screen);

    // The screen switch: Eenform := target, show it, run 'between', then close
    // or hide the source. Steps before and after stay with the caller.
    void move(Screen *source, Screen *target, Fate fate, const std::function<void()> &between = {});

    // Shows the shared copy named by a return code, without touching Eenform.
    void returnTo(Screen *source, ScreenId target);

    Screen *eenform() const { return m_eenform; }
    Screen *current() const;
    // The shared copy of a kind if it exists now; builds nothing.
    Screen *existingShared(ScreenId id) const;
    QWidget *host() const { return m_host.get(); }
    int screenCount() const { return int(m_screens.size()); }

    // Ends the run: every screen goes at once and no further handler runs.
    void endProgram(int status);
    bool ended() const { return m_ended; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // A screen built for this show is about to run its load steps; the
    // screen in front is still the one before it.
    void loading(liedolo::Screen *screen);
    void shown(liedolo::Screen *screen);
    // A screen has been closed (not hidden); it is gone once the running
    // handler ends.
    void closed(liedolo::ScreenId id);
    void programEnded(int status);

private:
    // The window system asks to close the window in front; the screen in
    // front answers (see Screen::closeRequested), and the window stays until
    // the screen moves.
    void requestClose();
    Screen *build(ScreenId id);
    void release(Screen *screen);
    void showInHost(Screen *screen);
    void showOwnWindow(Screen *screen);

    Factory m_factory;
    std::unique_ptr<QWidget> m_host;
    QStackedLayout *m_stack = nullptr;
    std::map<ScreenId, QPointer<Screen>> m_shared;
    std::vector<QPointer<Screen>> m_screens;
    std::set<Screen *> m_loaded;
    QPointer<Screen> m_eenform;
    bool m_ended = false;
};

} // namespace liedolo
