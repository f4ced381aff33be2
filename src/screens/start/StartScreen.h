#pragma once

#include "Player.h"
#include "Screen.h"

#include <memory>

namespace liedolo {

// The values that screens hand to each other, kept by the start screen.
struct RunState {
    QString txtLied; // SongNumber of the title last clicked on a list page
    QString txtInfo; // where the information screen returns to
    QString txtHelp; // where the help screen returns to
};

// Built once when the intro gives way to it, and alive until the child stops:
// it keeps the child's name, the run state and both players.
class StartScreen : public Screen {
    Q_OBJECT
public:
    StartScreen(Navigator &navigator);
    ~StartScreen() override;
    void load() override;

    RunState &runState() { return m_state; }
    QString name() const;
    Player &mediaPlayer1() { return *m_mediaPlayer1; } // background music
    Player &mediaPlayer2() { return *m_mediaPlayer2; } // songs and tunes

private:
    void openMenu();
    void openInfo();
    void openAgreement();
    void askToStop();

    RunState m_state;
    std::unique_ptr<Player> m_mediaPlayer1;
    std::unique_ptr<Player> m_mediaPlayer2;
    TextBox *m_txtNaam;
    PictureBox *m_imgLiedolo;
};

} // namespace liedolo
