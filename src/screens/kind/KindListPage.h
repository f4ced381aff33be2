#pragma once

#include "ListScreen.h"
#include "Session.h"

namespace liedolo {

// The last page of "kind voor kind": most titles open the section's player
// page, the titles without one play on the page itself, beside a marker.
class KindListPage : public ListScreen {
    Q_OBJECT
public:
    KindListPage(ScreenId id, Navigator &navigator, Session &session);

    // What the screen wants from the music while it is in front.
    static MusicIntent musicIntent(ScreenId id);

    // The page's own number of the song last played on the page; empty until then.
    const SongNumber &txtLied() const { return m_txtLied; }

private:
    void chooseTitle(const SongEntry &entry) override;
    void toggleMusic() override;
    void openPlayer(const SongEntry &entry);
    void playInPlace();

    Session &m_session;
    SongNumber m_txtLied;
};

} // namespace liedolo
