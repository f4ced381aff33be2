#include "PracticeStrip.h"

#include "Widgets.h"

#include <algorithm>

namespace liedolo {

namespace {
// The tempos the layout lists as practice.tempo.0, .1, ... in order.
std::vector<int> tempoSteps(const ScreenLayout &layout)
{
    std::vector<int> tempos;
    for (const QString prefix = QStringLiteral("practice.tempo.");;) {
        const auto it = layout.numbers.find(prefix + QString::number(tempos.size()));
        if (it == layout.numbers.end())
            break;
        tempos.push_back(it->second);
    }
    if (tempos.empty())
        tempos.push_back(100);
    return tempos;
}

// A key as a singer reads it: 0 for the song's own, else signed ("+2", "−3").
QString keyShown(int semitones)
{
    if (semitones > 0)
        return QStringLiteral("+%1").arg(semitones);
    if (semitones < 0)
        return QStringLiteral("\u2212%1").arg(-semitones);
    return QStringLiteral("0");
}

} // namespace

PracticeStrip::PracticeStrip(const Parts &parts, const ScreenLayout &layout, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
    , m_tempos(tempoSteps(layout))
    , m_lowestKey(layout.number(QStringLiteral("practice.lowestKey")))
    , m_highestKey(layout.number(QStringLiteral("practice.highestKey")))
    , m_tempoShown(layout.text(QStringLiteral("practice.tempoShown")))
    , m_tempoName(layout.text(QStringLiteral("practice.tempoName")))
    , m_keyName(layout.text(QStringLiteral("practice.keyName")))
    , m_tempoStep(m_tempos.size() - 1)
{
    m_parts.panel->setAccessibleName(layout.text(QStringLiteral("practice.stripName")));
    for (TextLabel *label : {m_parts.tempo, m_parts.key})
        label->setAlignment(Qt::AlignCenter);
    connect(m_parts.open, &QPushButton::clicked, this, [this] { setOpen(!isOpen()); });
    connect(m_parts.slower, &QPushButton::clicked, this, [this] { stepTempo(-1); });
    connect(m_parts.faster, &QPushButton::clicked, this, [this] { stepTempo(1); });
    connect(m_parts.lower, &QPushButton::clicked, this, [this] { stepKey(-1); });
    connect(m_parts.higher, &QPushButton::clicked, this, [this] { stepKey(1); });
    connect(m_parts.print, &QPushButton::clicked, this, &PracticeStrip::printRequested);
    setOpen(false);
}

void PracticeStrip::setPrintable(bool printable)
{
    m_printable = printable;
    setShown(m_parts.print, m_open && m_printable);
}

void PracticeStrip::reset() { setOpen(false); }

// Closing the strip is leaving practice: the song goes on at its own tempo
// and key, so a closed strip never leaves the page playing otherwise.
void PracticeStrip::setOpen(bool open)
{
    m_open = open;
    if (!open)
        backToTheSongsOwn();
    for (QWidget *part : {m_parts.panel, static_cast<QWidget *>(m_parts.slower), static_cast<QWidget *>(m_parts.tempo),
                          static_cast<QWidget *>(m_parts.faster), static_cast<QWidget *>(m_parts.lower),
                          static_cast<QWidget *>(m_parts.key), static_cast<QWidget *>(m_parts.higher)}) {
        part->setVisible(open);
        part->raise();
    }
    setShown(m_parts.print, open && m_printable);
    m_parts.print->raise();
    show();
}

void PracticeStrip::backToTheSongsOwn()
{
    const int tempoBefore = tempoPercent();
    const int semitonesBefore = m_semitones;
    m_tempoStep = m_tempos.size() - 1;
    m_semitones = 0;
    announceIfChanged(tempoBefore, semitonesBefore);
}

void PracticeStrip::stepTempo(int steps)
{
    const int tempoBefore = tempoPercent();
    m_tempoStep = size_t(std::clamp(int(m_tempoStep) + steps, 0, int(m_tempos.size()) - 1));
    show();
    announceIfChanged(tempoBefore, m_semitones);
}

void PracticeStrip::stepKey(int steps)
{
    const int semitonesBefore = m_semitones;
    m_semitones = std::clamp(m_semitones + steps, m_lowestKey, m_highestKey);
    show();
    announceIfChanged(tempoPercent(), semitonesBefore);
}

// Shows the tempo and key, and offers only the steps that are left.
void PracticeStrip::show()
{
    m_parts.tempo->setText(m_tempoShown.arg(tempoPercent()));
    m_parts.tempo->setAccessibleName(m_tempoName + QLatin1Char(' ') + m_parts.tempo->text());
    m_parts.key->setText(keyShown(m_semitones));
    m_parts.key->setAccessibleName(m_keyName + QLatin1Char(' ') + m_parts.key->text());
    const bool open = m_open;
    m_parts.slower->setEnabled(open && m_tempoStep > 0);
    m_parts.faster->setEnabled(open && m_tempoStep + 1 < m_tempos.size());
    m_parts.lower->setEnabled(open && m_semitones > m_lowestKey);
    m_parts.higher->setEnabled(open && m_semitones < m_highestKey);
}

void PracticeStrip::announceIfChanged(int tempoBefore, int semitonesBefore)
{
    if (tempoPercent() != tempoBefore || m_semitones != semitonesBefore)
        emit practiceChanged(tempoPercent(), m_semitones);
}

} // namespace liedolo
