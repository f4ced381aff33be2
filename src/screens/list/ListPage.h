#pragma once

#include "Screen.h"

namespace liedolo {

// A list page of ten titles; everything it shows comes from its catalogue page.
class ListPage : public Screen {
    Q_OBJECT
public:
    ListPage(ScreenId id, Navigator &navigator);
    void load() override;
    const CataloguePage &page() const { return m_page; }

private:
    void chooseTitle(const SongNumber &number);
    void openPlayer();
    void openNextPage();
    void openInfo();

    const CataloguePage &m_page;
    PictureBox *m_imgLiedolo;
};

} // namespace liedolo
