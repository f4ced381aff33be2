#pragma once

#include "Screen.h"
#include "Session.h"

namespace liedolo {

// Built once when the intro gives way to it, and alive until the child stops:
// the child types a name here, and stopping here ends the run.
class StartScreen : public Screen {
    Q_OBJECT
public:
    StartScreen(Navigator &navigator, Session &session);

    // What the screen wants from the music while it is in front.
    static MusicIntent musicIntent(ScreenId id);
    void load() override;
    // Closing the window from outside asks the same question as "&Stoppen".
    void closeRequested() override;

    QString name() const;

    // Decodes the pictures this screen shows ahead of its build, while the
    // intro stands, so that it comes up as soon as the intro gives way.
    static void decodePicturesAhead();

private:
    void openMenu();
    void openInfo();
    void openAgreement();
    void askToStop();

    bool m_asking = false; // the stop question is open
    Session &m_session;
    TextBox *m_txtNaam;
    PictureBox *m_imgLiedolo;
};

} // namespace liedolo
