#pragma once

#include "Screen.h"
#include "Session.h"

#include <QTimer>

namespace liedolo {

// The small window the run opens with; after three seconds it gives way to
// the start screen.
class IntroScreen : public Screen {
    Q_OBJECT
public:
    IntroScreen(Navigator &navigator, Session &session);
    void load() override;
    bool ownWindow() const override { return true; }

private:
    void showStart();
    QTimer m_timer1;
};

} // namespace liedolo
