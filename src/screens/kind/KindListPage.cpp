#include "KindListPage.h"

#include "Navigator.h"

namespace liedolo {

KindListPage::KindListPage(ScreenId id, Navigator &navigator, Session &session)
    : ListScreen(id, navigator), m_session(session)
{}

void KindListPage::chooseTitle(const SongEntry &entry)
{
    if (entry.playsInPlace) {
        m_txtLied = entry.number;
        playInPlace();
    } else {
        openPlayer(entry);
    }
}

void KindListPage::openPlayer(const SongEntry &entry)
{
    if (!page().playerPage)
        return;
    m_session.runState().txtLied = entry.number;
    nav().move(this, nav().newCopy(*page().playerPage), Fate::Hide);
}

void KindListPage::playInPlace()
{
    hideMarkers();
    m_session.music().playSongAlone(pathOf(m_txtLied, AssetKind::KindTune));
    showMarker(m_txtLied);
}

void KindListPage::toggleMusic() { m_session.music().toggleBackgroundMusic(); }

MusicIntent KindListPage::musicIntent(ScreenId id)
{
    // Back to the menu the song played on the page ends and the background
    // music plays, whatever the child had chosen.
    MusicIntent intent;
    if (SongCatalogue::instance().pageByScreen(id)->last.target == ScreenId::frmMenu)
        intent.leaving = MusicIntent::Leaving::StopSongAndPlayBackground;
    return intent;
}

} // namespace liedolo
