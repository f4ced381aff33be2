#pragma once

#include "ListScreen.h"
#include "Session.h"

namespace liedolo {

// A list page of ten song titles; a title opens the page's player page.
class ListPage : public ListScreen {
    Q_OBJECT
public:
    ListPage(ScreenId id, Navigator &navigator, Session &session);

private:
    void chooseTitle(const SongEntry &entry) override;
    void toggleMusic() override;
    void pressInfo() override;

    Session &m_session;
};

} // namespace liedolo
