#pragma once

#include "Screen.h"
#include "Session.h"

namespace liedolo {

// A list page of ten titles; everything it shows comes from its catalogue page.
class ListPage : public Screen {
    Q_OBJECT
public:
    ListPage(ScreenId id, Navigator &navigator, Session &session);
    void load() override;
    const CataloguePage &page() const { return m_page; }

private:
    void chooseTitle(const SongNumber &number);
    void openPlayer();
    void openNextPage();
    void openInfo();

    Session &m_session;
    const CataloguePage &m_page;
    PictureBox *m_imgLiedolo;
};

} // namespace liedolo
