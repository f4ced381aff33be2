#include "TunesPage.h"

#include "Navigator.h"

namespace liedolo {

TunesPage::TunesPage(ScreenId id, Navigator &navigator, Session &session)
    : ListScreen(id, navigator), m_session(session)
{
    // A tune has no words to print; it plays slower or lower like a song.
    PracticeStrip *practice = addPracticeStrip();
    practice->setPrintable(false);
    connect(practice, &PracticeStrip::practiceChanged, this,
            [this](int tempoPercent, int semitones) { m_session.music().practise(tempoPercent, semitones); });
}

void TunesPage::chooseTitle(const SongEntry &entry)
{
    m_txtLied = entry.number;
    playTune();
}

void TunesPage::playTune()
{
    hideMarkers();
    m_session.music().playSong(pathOf(m_txtLied, AssetKind::Tune));
    showMarker(m_txtLied);
}

MusicIntent TunesPage::musicIntent(ScreenId id)
{
    MusicIntent intent;
    intent.arrival = MusicIntent::Arrival::BackgroundOffFromMenu;
    // Back on the menu the background music comes back (or, when the tunes
    // played over it, stops).
    const bool backToMenu = SongCatalogue::instance().pageByScreen(id)->last.target == ScreenId::frmMenu;
    intent.leaving = backToMenu ? MusicIntent::Leaving::StopSongAndToggleBackground : MusicIntent::Leaving::StopSong;
    return intent;
}

void TunesPage::pressInfo()
{
    // The tune plays on while the information screen shows.
    nav().move(this, nav().newCopy(ScreenId::frmInfo), Fate::Hide,
               [this] { m_session.runState().txtInfo = page().infoCode; });
}

} // namespace liedolo
