#pragma once

#include "Screen.h"
#include "Session.h"
#include "SingAlong.h"

#include <map>

namespace liedolo {

// Shows one song of its page pair (title, lyrics, picture, sheet music) and
// plays the versions the song has.
class PlayerPage : public Screen {
    Q_OBJECT
public:
    PlayerPage(ScreenId id, Navigator &navigator, Session &session);

    // What the screen wants from the music while it is in front.
    static MusicIntent musicIntent(ScreenId id);
    void load() override;

    const SongEntry *song() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addPlaceButtons();
    Button *addPlaceButton(const QString &name, int place);
    void applyAvailability();
    void playVersion(AssetKind kind);
    void singAlongWith(AssetKind kind, const AssetFile &sound);
    SingAlong::Position heardPosition();
    void showSheetMusic(bool sheet);
    void markBar(int bar);
    void showForTheClass(bool sheet);
    void leave();
    void printSong();

    Session &m_session;
    const CataloguePage &m_page;
    QString m_txtLied;
    TextLabel *m_lblTitel;
    PictureBox *m_imgPrent;
    ReadingBox *m_txtTekst;
    SingAlong *m_singAlong;
    std::optional<TimedLyrics> m_wordsPlaying; // of the version that plays, where it has them
    std::vector<QRect> m_sheetBars;            // where each bar lies on the sheet music
    ScrollingPicture *m_imgNoten = nullptr;
    Button *m_cmdNoten = nullptr;
    Button *m_cmdTekst = nullptr;
    std::map<AssetKind, Button *> m_soundButtons;
    PracticeStrip *m_practice;
};

} // namespace liedolo
