#include "ListPage.h"

#include "Navigator.h"

namespace liedolo {

ListPage::ListPage(ScreenId id, Navigator &navigator, Session &session) : ListScreen(id, navigator), m_session(session)
{}

void ListPage::chooseTitle(const SongEntry &entry)
{
    if (!page().playerPage)
        return;
    m_session.runState().txtLied = entry.number;
    nav().move(this, nav().newCopy(*page().playerPage), Fate::Hide);
}

void ListPage::toggleMusic() { m_session.music().toggleBackgroundMusic(); }

void ListPage::pressInfo()
{
    nav().move(this, nav().newCopy(ScreenId::frmInfo), Fate::Hide,
               [this] { m_session.runState().txtInfo = page().infoCode; });
}

} // namespace liedolo
