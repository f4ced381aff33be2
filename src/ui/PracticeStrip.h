#pragma once

#include "Layout.h"

#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

namespace liedolo {

class Button;
class TextLabel;

// What a teacher practises a song with: slower or faster, lower or higher,
// and the song on paper. Its button opens it over the foot of the lyrics;
// closed, the page plays everything at the song's own tempo and key.
class PracticeStrip : public QObject {
    Q_OBJECT
public:
    // The strip's parts, placed by the page from its layout.
    struct Parts {
        Button *open = nullptr;
        QWidget *panel = nullptr;
        Button *slower = nullptr;
        TextLabel *tempo = nullptr;
        Button *faster = nullptr;
        Button *lower = nullptr;
        TextLabel *key = nullptr;
        Button *higher = nullptr;
        Button *print = nullptr;
    };
    // The tempos and keys it offers come from the layout's numbers.
    PracticeStrip(const Parts &parts, const ScreenLayout &layout, QObject *parent);

    // Pages without words to print leave the print button out.
    void setPrintable(bool printable);
    // Closed, at the song's own tempo and key (says so when that changes).
    void reset();

    bool isOpen() const { return m_open; }
    int tempoPercent() const { return m_tempos[m_tempoStep]; }
    int semitones() const { return m_semitones; }

signals:
    // The tempo or key changed: what plays takes it at once.
    void practiceChanged(int tempoPercent, int semitones);
    void printRequested();

private:
    void setOpen(bool open);
    void backToTheSongsOwn();
    void stepTempo(int steps);
    void stepKey(int steps);
    void show();
    void announceIfChanged(int tempoBefore, int semitonesBefore);

    Parts m_parts;
    std::vector<int> m_tempos; // slowest first; the last is the song's own
    int m_lowestKey;
    int m_highestKey;
    QString m_tempoShown;
    QString m_tempoName;
    QString m_keyName;
    size_t m_tempoStep;
    int m_semitones = 0;
    bool m_printable = true;
    bool m_open = false;
};

} // namespace liedolo
