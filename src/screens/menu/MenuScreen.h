#pragma once

#include "Screen.h"

namespace liedolo {

// The hub between the start screen and the sections.
class MenuScreen : public Screen {
    Q_OBJECT
public:
    explicit MenuScreen(Navigator &navigator);
    void load() override;

private:
    void openSection(ScreenId firstPage);
    PictureBox *m_imgLiedolo;
};

} // namespace liedolo
