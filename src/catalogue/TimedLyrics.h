#pragma once

#include "AssetPath.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace liedolo {

// The words of one version of a song with the moments they are sung, read
// from the Enhanced LRC file the build writes beside the version's sound:
//
//   [00:02.40]<00:02.40>Va<00:03.09>der <00:03.65>Ja<00:04.31>cob,<00:04.90>
//
// one line per line of the song's lyrics, as far as the version sings them,
// each syllable's start before its text and the line's end after it. Times
// are seconds from the start of the version's first pass.
struct TimedSyllable {
    double start = 0;
    QString text; // with the blank or punctuation that follows it
};

struct TimedLine {
    double start = 0;
    double end = 0;
    std::vector<TimedSyllable> syllables;
    bool opensStanza = false; // an empty line came before it in the file

    QString text() const;
};

// The timed words of a version lie beside its sound, under its name with .lrc.
AssetFile timedWordsFile(const AssetFile &sound);

// The bars of a sheet of music lie beside it, under its name with .bars: one
// line "x y width height" per bar of the song, in the sheet's own pixels.
AssetFile sheetBarsFile(const AssetFile &sheet);
std::optional<std::vector<QRect>> readSheetBars(const QString &path, QString *error = nullptr);
// The same sheet for paper lies beside it, under its name with .print.png:
// drawn at print resolution for the print layout's sheet area.
AssetFile printSheetFile(const AssetFile &sheet);

class TimedLyrics {
public:
    // Reads Enhanced LRC text; a line that is neither a tag nor a timed line,
    // or a stamp that cannot be read, makes it fail with the reason.
    static std::optional<TimedLyrics> parse(const QString &text, QString *error = nullptr);
    static std::optional<TimedLyrics> read(const QString &path, QString *error = nullptr);

    const std::vector<TimedLine> &lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.empty(); }

    // What is wrong with these timed words for the lyrics a page shows (CR LF
    // or LF lines, stanzas separated by empty lines): their lines must be the
    // lyrics' lines in order from the first, the whole of them where
    // 'wholeText', and the times must never go back.
    QStringList problemsAgainst(const QString &lyrics, bool wholeText) const;

    // The line being sung at 'seconds' (the last that started), -1 before
    // the first.
    int lineAt(double seconds) const;
    // The syllable of that line being sung, -1 before its first.
    int syllableAt(int line, double seconds) const;

    // When each bar of the tune begins, pass after pass, from the file's
    // "[bars:2.40 4.90 ...]" tag (seconds); empty where it has none.
    const std::vector<double> &barStarts() const { return m_barStarts; }
    // The bar being played (an index into barStarts()), -1 before the first.
    int barAt(double seconds) const;

private:
    bool readBars(const QString &times, QString *error);

    std::vector<TimedLine> m_lines;
    std::vector<double> m_barStarts;
};

} // namespace liedolo
