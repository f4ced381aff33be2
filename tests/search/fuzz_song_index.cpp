// libFuzzer target: any bytes as the index file. The reader must give a table
// whose columns stay parallel, and never crash or hang.
#include "SongIndex.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace liedolo;
    const SongIndexTable table =
        parseSongIndex(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (table.titles().size() != table.size())
        std::abort();
    for (int row = -1; row <= table.size(); ++row) {
        const SongIndexEntry entry = table.entry(row);
        const bool inside = row >= 0 && row < table.size();
        if (inside && entry.title != table.titles()[row])
            std::abort();
        if (!inside && entry != SongIndexEntry{})
            std::abort();
        // A field never holds a bar or a line feed: both cut the text.
        for (const QString *field : {&entry.title, &entry.part, &entry.pageCode, &entry.textMark, &entry.notesMark,
                                     &entry.musicMark, &entry.singingMark})
            if (field->contains(QLatin1Char('|')) || field->contains(QLatin1Char('\n')))
                std::abort();
    }
    return 0;
}
