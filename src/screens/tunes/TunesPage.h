#pragma once

#include "ListScreen.h"
#include "Session.h"

namespace liedolo {

// A page of ten tunes: a click plays the tune at once on the song player and
// marks its title with the page's note picture.
class TunesPage : public ListScreen {
    Q_OBJECT
public:
    TunesPage(ScreenId id, Navigator &navigator, Session &session);

    // What the screen wants from the music while it is in front.
    static MusicIntent musicIntent(ScreenId id);

    // The page's own number of the tune last clicked; empty until a click.
    const SongNumber &txtLied() const { return m_txtLied; }

private:
    void chooseTitle(const SongEntry &entry) override;
    void pressInfo() override;
    void playTune();

    Session &m_session;
    SongNumber m_txtLied;
};

} // namespace liedolo
