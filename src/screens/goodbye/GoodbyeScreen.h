#pragma once

#include "Screen.h"

#include <QTimer>

namespace liedolo {

// Thanks the child by name and ends the program 3500 ms after it comes up.
class GoodbyeScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int endAfterMs = 3500;
    explicit GoodbyeScreen(Navigator &navigator);
    void load() override;
    void setName(const QString &name);
    QString shownName() const;

private:
    PictureBox *m_imgLiedolo;
    TextBox *m_txtNaam2;
    QTimer m_timer1;
};

} // namespace liedolo
