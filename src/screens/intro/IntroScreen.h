#pragma once

#include "Screen.h"

#include <QTimer>

namespace liedolo {

// The small window the run opens with; after three seconds it gives way to
// the start screen.
class IntroScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int showStartAfterMs = 3000;
    static constexpr QSize design{7665, 6270};
    explicit IntroScreen(Navigator &navigator);
    void load() override;

private:
    void showStart();
    QTimer m_timer1;
};

} // namespace liedolo
