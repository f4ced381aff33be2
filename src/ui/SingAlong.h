#pragma once

#include "TimedLyrics.h"

#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

class QPlainTextEdit;
class QPropertyAnimation;

namespace liedolo {

// Lights the words of a lyrics box as they are sung: the line being sung in
// bold and the song's colour, the syllables sung so far of it marked, the box
// scrolled smoothly so that line stays in its upper third. Between verses the
// next verse's first line lights a beat before it is sung. When the music
// stops the light goes and the text stays where it is. It ticks only while
// it follows something that plays.
class SingAlong : public QObject {
    Q_OBJECT
public:
    // Where the listener is in the version that plays, in seconds; none while
    // nothing plays.
    using Position = std::function<std::optional<double>()>;

    SingAlong(QPlainTextEdit *box, QObject *parent = nullptr);

    // Follows a version from now on; its words are those of the box's text.
    void follow(const TimedLyrics &words, Position position, const QColor &lineColour);
    // Lets go: the light goes, the text stays.
    void stop();

    // The line lit (an index into the timed words), -1 for none; for tests.
    int litLine() const { return m_litLine; }
    int litSyllable() const { return m_litSyllable; }
    // The bar being played, an index into the timed words' bars; -1 for none.
    int bar() const { return m_bar; }

    // How long the next verse's first line lights before it is sung, and
    // how long a version may take to start before following gives up.
    static constexpr double verseLeadSeconds = 0.6;
    static constexpr int startWaitMs = 3000;
    // At most this long between looks at the position; a look is made sooner
    // where a syllable or line is due sooner.
    static constexpr int tickMs = 40;

signals:
    // The bar being played changed; -1 when the music stopped.
    void barChanged(int bar);
    // Another line or syllable lit; -1 for none.
    void lit(int line, int syllable);

private:
    void tick();
    void light(int line, int syllable);
    void playBar(int bar);
    void scrollTo(int line);
    std::pair<int, int> sungAt(double seconds) const;
    double nextChangeAfter(double seconds) const;

    QPlainTextEdit *m_box;
    QPropertyAnimation *m_scroll;
    QTimer m_timer;
    QElapsedTimer m_sinceFollow;
    TimedLyrics m_words;
    Position m_position;
    QColor m_lineColour;
    std::vector<int> m_blockOfLine; // the box's text block each timed line is
    bool m_heard = false;           // the version has been heard playing
    int m_litLine = -1;
    int m_litSyllable = -1;
    int m_bar = -1;
};

} // namespace liedolo
