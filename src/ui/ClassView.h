#pragma once

#include "SingAlong.h"

#include <QImage>
#include <QWidget>

namespace liedolo {

class ReadingBox;
class ScrollingPicture;

// The lyrics or the sheet music filling the whole window, for a class that
// sings from the board: the lyrics in type the back row can read, lit as on
// the page; the sheet music as wide as the window. A double click or Escape
// closes it, and the page is as it was; the sound goes on throughout.
class ClassView : public QWidget {
    Q_OBJECT
public:
    // Over the whole of the page's window, at once visible and focused; it
    // closes when the page goes.
    static ClassView *showLyrics(QWidget *page, const QString &text, const QColor &background);
    static ClassView *showSheet(QWidget *page, const QImage &sheet);

    // The lyrics light with the version that plays, as on the page.
    void follow(const TimedLyrics &words, SingAlong::Position position, const QColor &lineColour);

    // Lines of lyrics the window's height holds, which sets their type size.
    static constexpr int linesPerWindow = 9;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ClassView(QWidget *page);
    void cover(QWidget *content);
    void fitContent();

    ReadingBox *m_lyrics = nullptr;
    ScrollingPicture *m_sheet = nullptr;
    SingAlong *m_singAlong = nullptr;
    QWidget *m_page;
};

} // namespace liedolo
