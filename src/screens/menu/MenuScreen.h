#pragma once

#include "Screen.h"
#include "Session.h"

namespace liedolo {

// The hub between the start screen and the sections.
class MenuScreen : public Screen {
    Q_OBJECT
public:
    MenuScreen(Navigator &navigator, Session &session);
    void load() override;

private:
    void addSectionButton(const QString &name);
    void openSection(ScreenId firstPage);
    Session &m_session;
    PictureBox *m_imgLiedolo;
};

} // namespace liedolo
