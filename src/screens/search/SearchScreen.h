#pragma once

#include "Screen.h"
#include "Session.h"
#include "SongIndex.h"
#include "TitleChooser.h"

#include <array>

namespace liedolo {

// The search screen: every title of the song index in a list under an entry
// field; choosing a title shows in which part the song stands and whether
// its text, notes, music and singing exist, and "&VERDER" opens the list
// page that holds it. Two looks: the start look (pictures) and the result
// look (the result panel).
class SearchScreen : public Screen {
    Q_OBJECT
public:
    SearchScreen(Navigator &navigator, Session &session);
    // Reads the index afresh: each build of the screen has its own.
    void load() override;

    const SongIndexTable &index() const { return m_index; }
    TitleChooser *chooser() const { return m_cboZoek; }
    bool showsResult() const;

private:
    void addResultPanel();
    void showStartLook();
    void showResultLook();
    void choose(int row);
    void colourMarks();
    bool isVolume2(const PageCode &code) const;
    void openListPage();
    void openHelp();
    void message(const QString &captionName, const QString &textName);

    Session &m_session;
    SongIndexTable m_index;
    TitleChooser *m_cboZoek;
    PictureBox *m_image1;
    PictureBox *m_image2;
    TextBox *m_txtZoek1;
    std::array<TextBox *, 4> m_marks{}; // txtZoek2..txtZoek5: text, notes, music, singing
    std::vector<TextLabel *> m_resultLabels;
    TextLabel *m_lblZoek;
    TextLabel *m_lblZoek2;
    Button *m_cmdZoek;
    PageCode m_txtLijst; // the chosen song's page code, never shown
};

} // namespace liedolo
