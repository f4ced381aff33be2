#include "SingAlong.h"

#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>
#include <cmath>
#include <limits>

namespace liedolo {

namespace {

// The blocks of the box that hold text, in order: the timed words' lines are
// the lyrics' lines without the empty ones between verses.
std::vector<int> textBlocks(const QPlainTextEdit &box)
{
    std::vector<int> out;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        if (!block.text().trimmed().isEmpty())
            out.push_back(block.blockNumber());
    return out;
}

QTextEdit::ExtraSelection selectionOf(const QTextBlock &block, int from, int to, const QTextCharFormat &format)
{
    QTextEdit::ExtraSelection selection;
    selection.cursor = QTextCursor(block);
    selection.cursor.setPosition(block.position() + from);
    selection.cursor.setPosition(block.position() + to, QTextCursor::KeepAnchor);
    selection.format = format;
    return selection;
}

// What has been sung of the line is marked as with a highlighter, whatever
// the song's colour: the line's own colour stays readable on it.
const QColor sungMarker(255, 236, 140);

} // namespace

SingAlong::SingAlong(QPlainTextEdit *box, QObject *parent)
    : QObject(parent), m_box(box), m_scroll(new QPropertyAnimation(box->verticalScrollBar(), "value", this))
{
    m_scroll->setDuration(400);
    m_scroll->setEasingCurve(QEasingCurve::InOutQuad);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SingAlong::tick);
}

void SingAlong::follow(const TimedLyrics &words, Position position, const QColor &lineColour)
{
    stop();
    m_words = words;
    m_position = std::move(position);
    m_lineColour = lineColour;
    m_blockOfLine = textBlocks(*m_box);
    if (m_words.isEmpty() || !m_position)
        return;
    m_heard = false;
    m_sinceFollow.start();
    m_timer.start(tickMs);
}

void SingAlong::stop()
{
    m_timer.stop();
    m_scroll->stop();
    light(-1, -1);
    playBar(-1);
}

void SingAlong::playBar(int bar)
{
    if (bar == m_bar)
        return;
    m_bar = bar;
    emit barChanged(bar);
}

std::pair<int, int> SingAlong::sungAt(double seconds) const
{
    const std::vector<TimedLine> &lines = m_words.lines();
    const int line = m_words.lineAt(seconds);
    const int next = line + 1;
    const bool betweenLines = line < 0 || seconds >= lines[size_t(line)].end;
    // Before a verse nothing is lit, until its first line a beat ahead.
    if (betweenLines && next < int(lines.size()) && lines[size_t(next)].opensStanza)
        return {lines[size_t(next)].start - seconds <= verseLeadSeconds ? next : -1, -1};
    return {line, m_words.syllableAt(line, seconds)};
}

// The moment after 'seconds' when the light is next to change: a syllable,
// the end of a line, a verse's first line a beat ahead; infinity for none.
double SingAlong::nextChangeAfter(double seconds) const
{
    double next = std::numeric_limits<double>::infinity();
    const auto consider = [&](double moment) {
        if (moment > seconds && moment < next)
            next = moment;
    };
    for (const TimedLine &line : m_words.lines()) {
        if (line.opensStanza)
            consider(line.start - verseLeadSeconds);
        for (const TimedSyllable &syllable : line.syllables)
            consider(syllable.start);
        consider(line.end);
    }
    return next;
}

// Looks again every tick, or sooner where a syllable is due sooner, so that
// it lights when it is heard rather than up to a tick later.
void SingAlong::tick()
{
    const std::optional<double> seconds = m_position();
    if (!seconds) {
        // A version takes a moment to start; once it has played, no position
        // means it has stopped.
        if (m_heard || m_sinceFollow.elapsed() > startWaitMs)
            stop();
        else
            m_timer.start(tickMs);
        return;
    }
    m_heard = true;
    const double dueMs = std::ceil((nextChangeAfter(*seconds) - *seconds) * 1000.0);
    m_timer.start(int(std::clamp(dueMs, 1.0, double(tickMs))));
    playBar(m_words.barAt(*seconds));
    const auto [line, syllable] = sungAt(*seconds);
    if (line != m_litLine && line >= 0)
        scrollTo(line);
    light(line, syllable);
}

void SingAlong::light(int line, int syllable)
{
    if (line == m_litLine && syllable == m_litSyllable)
        return;
    m_litLine = line;
    m_litSyllable = syllable;
    QList<QTextEdit::ExtraSelection> selections;
    if (line >= 0 && line < int(m_blockOfLine.size()) && line < int(m_words.lines().size())) {
        const QTextBlock block = m_box->document()->findBlockByNumber(m_blockOfLine[size_t(line)]);
        const QString text = block.text();
        int start = 0; // the words begin after any blanks
        while (start < text.size() && text[start].isSpace())
            ++start;
        QTextCharFormat lineFormat;
        lineFormat.setFontWeight(QFont::Bold);
        lineFormat.setForeground(m_lineColour);
        selections << selectionOf(block, 0, int(text.size()), lineFormat);
        if (syllable >= 0) {
            int sungTo = start;
            const std::vector<TimedSyllable> &syllables = m_words.lines()[size_t(line)].syllables;
            for (int s = 0; s <= syllable && s < int(syllables.size()); ++s)
                sungTo += int(syllables[size_t(s)].text.size());
            QTextCharFormat sung = lineFormat;
            sung.setBackground(sungMarker);
            selections << selectionOf(block, start, std::min(sungTo, int(text.size())), sung);
        }
    }
    m_box->setExtraSelections(selections);
    emit lit(line, syllable);
}

// The line goes to the upper third of the box, smoothly; a child who scrolled
// away by hand is brought back at the next line.
void SingAlong::scrollTo(int line)
{
    if (line >= int(m_blockOfLine.size()))
        return;
    const QTextBlock block = m_box->document()->findBlockByNumber(m_blockOfLine[size_t(line)]);
    QScrollBar *bar = m_box->verticalScrollBar();
    // A plain text box scrolls by lines of text: find the first line that
    // puts this one a third of the way down.
    const int visibleLines = std::max(1, m_box->viewport()->height() / std::max(1, m_box->fontMetrics().lineSpacing()));
    int firstLine = 0;
    for (QTextBlock b = m_box->document()->begin(); b.isValid() && b != block; b = b.next())
        firstLine += b.lineCount();
    const int target = std::clamp(firstLine - visibleLines / 3, bar->minimum(), bar->maximum());
    if (target == bar->value())
        return;
    m_scroll->stop();
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(target);
    m_scroll->start();
}

} // namespace liedolo
