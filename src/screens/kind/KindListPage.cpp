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
    Music &music = m_session.music();
    m_session.runState().txtLied = entry.number;
    // A plain play, so that the player page's toggle finds the music playing
    // and switches it off, whatever the child had chosen.
    music.mediaPlayer1().play();
    nav().move(this, nav().newCopy(*page().playerPage), Fate::Hide);
    music.mediaPlayer1().stop();
}

void KindListPage::playInPlace()
{
    Music &music = m_session.music();
    music.mediaPlayer1().stop();
    hideMarkers();
    music.playSong(pathOf(m_txtLied, AssetKind::KindTune));
    showMarker(m_txtLied);
}

void KindListPage::pressLast()
{
    Music &music = m_session.music();
    nav().move(this, lastButtonTarget(), Fate::Close);
    music.mediaPlayer2().stop();
    music.mediaPlayer1().play();
}

void KindListPage::toggleMusic() { m_session.music().toggleBackgroundMusic(); }

} // namespace liedolo
