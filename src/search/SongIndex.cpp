#include "SongIndex.h"

#include <QFile>
#include <QStringDecoder>

namespace liedolo {

namespace {

const char *const codecName = "windows-1252";

QString field(const QStringList &fields, int position) { return fields.value(position); }

// Some editors put a UTF-8 byte-order mark before the text; it is no part
// of the first title.
QByteArrayView withoutByteOrderMark(QByteArrayView bytes)
{
    static constexpr char mark[] = {'\xEF', '\xBB', '\xBF'};
    if (bytes.startsWith(QByteArrayView(mark, sizeof mark)))
        return bytes.sliced(sizeof mark);
    return bytes;
}

// The file's lines without their line ends. A line end is CR LF or a bare LF;
// a single line end after the last line adds no line.
QStringList linesOf(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

QString at(const QStringList &column, int row) { return row >= 0 && row < column.size() ? column[row] : QString(); }

} // namespace

void SongIndexTable::append(const QStringList &fields)
{
    m_titles << field(fields, 0);
    m_parts << field(fields, 1);
    m_pageCodes << field(fields, 2);
    m_textMarks << field(fields, 3);
    m_notesMarks << field(fields, 4);
    m_musicMarks << field(fields, 5);
    m_singingMarks << field(fields, 6);
}

SongIndexEntry SongIndexTable::entry(int row) const
{
    return {at(m_titles, row),     at(m_parts, row),      at(m_pageCodes, row),   at(m_textMarks, row),
            at(m_notesMarks, row), at(m_musicMarks, row), at(m_singingMarks, row)};
}

bool windows1252Available() { return QStringDecoder(codecName).isValid(); }

SongIndexTable parseSongIndex(const QByteArray &bytes)
{
    QStringDecoder decoder(codecName);
    const QString text = decoder.decode(withoutByteOrderMark(bytes));
    SongIndexTable table;
    if (text.isEmpty())
        return table;
    for (const QString &line : linesOf(text))
        table.append(line.split(QLatin1Char('|')));
    return table;
}

QString songIndexPath()
{
    return assetPath(AssetKind::SongIndex, {QStringLiteral("Data"), QStringLiteral("Lijst1.txt")});
}

SongIndexLoad loadSongIndex()
{
    SongIndexLoad load;
    load.path = songIndexPath();
    if (!windows1252Available()) {
        load.status = SongIndexStatus::NoDecoder;
        return load;
    }
    QFile file(load.path);
    if (!file.open(QIODevice::ReadOnly))
        return load; // Missing
    load.table = parseSongIndex(file.readAll());
    load.status = SongIndexStatus::Loaded;
    return load;
}

} // namespace liedolo
