#pragma once

#include "Screen.h"
#include "Session.h"

#include <QTimer>

namespace liedolo {

// Thanks the child by name and ends the program 3500 ms after it comes up.
class GoodbyeScreen : public Screen {
    Q_OBJECT
public:
    GoodbyeScreen(Navigator &navigator, Session &session);
    void load() override;
    QString shownName() const;

private:
    void showName(const QString &name);

    Session &m_session;
    PictureBox *m_imgLiedolo;
    TextBox *m_txtNaam2;
    QTimer m_timer1;
};

} // namespace liedolo
