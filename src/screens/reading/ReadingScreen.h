#pragma once

#include "Screen.h"
#include "Session.h"

#include <QPlainTextEdit>

namespace liedolo {

// The three reading screens: the information (frmInfo), the maker's
// agreement (frmGebruik) and the search help (frmHelp). Each is a fixed text
// in a large box with one button to leave; what each shows comes from its
// layout: the elements, the text file, the picture, whether the box can be
// typed in.
class ReadingScreen : public Screen {
    Q_OBJECT
public:
    ReadingScreen(ScreenId id, Navigator &navigator, Session &session);

    QPlainTextEdit *textBox() const { return m_box; }

private:
    void addElement(const ElementLayout &element);
    void addTextBox(const ElementLayout &element);
    void leave();

    Session &m_session;
    QPlainTextEdit *m_box = nullptr;
};

} // namespace liedolo
