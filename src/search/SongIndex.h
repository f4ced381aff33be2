#pragma once

#include "Catalogue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace liedolo {

// One line of the song index: the title, the part of the series that holds
// it, the list page's code and whether text, notes, music and singing exist
// ("ja" / "neen", though any text may stand there).
struct SongIndexEntry {
    QString title;
    QString part;
    PageCode pageCode;
    QString textMark;
    QString notesMark;
    QString musicMark;
    QString singingMark;
    bool operator==(const SongIndexEntry &) const = default;
};

// The index as the search screen holds it: the titles and six columns beside
// them, one row per line of the file, in file order and never sorted, so a
// row of the title list is a row of every column.
class SongIndexTable {
public:
    // The fields of a line that are used; any after them are ignored.
    static constexpr int usedFields = 7;

    // Appends one line's fields: the first seven, the missing ones empty.
    void append(const QStringList &fields);

    int size() const { return int(m_titles.size()); }
    const QStringList &titles() const { return m_titles; }
    // The seven fields of a row; every field empty for -1 ("no row") and for
    // any row the table does not have.
    SongIndexEntry entry(int row) const;

private:
    QStringList m_titles;
    QStringList m_parts;     // the search list's second column
    QStringList m_textMarks; // third to sixth: the four marks
    QStringList m_notesMarks;
    QStringList m_musicMarks;
    QStringList m_singingMarks;
    QStringList m_pageCodes; // seventh: the page code, though it is field 2
};

// Reads the bytes of a whole index: Windows-1252 text (a leading UTF-8
// byte-order mark is skipped), lines ending in CR LF or a bare LF, fields
// cut at every "|" and taken exactly as they stand. Any bytes give a table.
// Precondition: windows1252Available().
SongIndexTable parseSongIndex(const QByteArray &bytes);

// Whether this Qt can decode Windows-1252 (through ICU on Linux).
bool windows1252Available();

enum class SongIndexStatus {
    Loaded,
    Missing,   // no Data folder, no file, or a file that cannot be opened
    NoDecoder, // the toolkit has no Windows-1252 codec
};

struct SongIndexLoad {
    SongIndexStatus status = SongIndexStatus::Missing;
    QString path; // the file that was looked for
    SongIndexTable table;
};

// The index file: Data/Lijst1.txt under the current folder.
QString songIndexPath();
// Reads the whole index afresh; a missing file gives an empty table.
SongIndexLoad loadSongIndex();

} // namespace liedolo
