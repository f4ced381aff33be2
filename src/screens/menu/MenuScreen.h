#pragma once

#include "Screen.h"
#include "Session.h"

namespace liedolo {

// The hub between the start screen and the sections.
class MenuScreen : public Screen {
    Q_OBJECT
public:
    MenuScreen(Navigator &navigator, Session &); // the menu leaves the run state and the music alone
    void load() override;

private:
    void addSectionButton(const QString &name);
    void openSection(ScreenId firstPage);
    PictureBox *m_imgLiedolo;
};

} // namespace liedolo
