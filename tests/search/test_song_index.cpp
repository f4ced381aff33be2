// The song index reader, on files written byte for byte into a temporary
// current folder.
#include "SongIndex.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace liedolo;

namespace liedolo {
// Readable failure messages.
void PrintTo(const SongIndexEntry &e, std::ostream *out)
{
    *out << '['
         << QStringList({e.title, e.part, e.pageCode, e.textMark, e.notesMark, e.musicMark, e.singingMark})
                .join(QLatin1Char('|'))
                .toStdString()
         << ']';
}
} // namespace liedolo

namespace {

using Row = std::vector<QString>; // the seven fields in file order

SongIndexEntry entryOf(const Row &fields)
{
    return {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
}

// A current folder holding, or lacking, Data/Lijst1.txt.
class CurrentFolder {
public:
    CurrentFolder() { AssetRoots::pinForTests(m_dir.path(), m_dir.path()); }
    ~CurrentFolder() { AssetRoots::unpin(); }
    void makeData() { QDir(m_dir.path()).mkpath(QStringLiteral("Data")); }
    void write(const QByteArray &bytes)
    {
        makeData();
        QFile file(m_dir.path() + QStringLiteral("/Data/Lijst1.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private:
    QTemporaryDir m_dir;
};

enum class Folder { None, EmptyData, File };

struct Case {
    const char *what;
    Folder folder;
    QByteArray bytes;
    SongIndexStatus status;
    std::vector<Row> rows;
};

const Row r1 = {"Vader Jacob.", "4 tot 10 jaar", "1", "ja", "ja", "ja", "ja"};
const Row r2 = {"Berend Botje.", "10 tot 100 jaar", "6", "ja", "ja", "ja", "neen"};

const std::vector<Case> cases = {
    {"empty file", Folder::File, "", SongIndexStatus::Loaded, {}},
    {"eight fields: the first seven are used",
     Folder::File,
     "Vader Jacob.|4 tot 10 jaar|1|ja|ja|ja|ja|extra\r\n",
     SongIndexStatus::Loaded,
     {r1}},
    {"blanks belong to the fields",
     Folder::File,
     " Lied | deel | 6|ja |neen | |\r\n",
     SongIndexStatus::Loaded,
     {{" Lied ", " deel ", " 6", "ja ", "neen ", " ", ""}}},
    {"marks keep their case",
     Folder::File,
     "Lied|deel|7|Ja|JA|jA|ja\r\n",
     SongIndexStatus::Loaded,
     {{"Lied", "deel", "7", "Ja", "JA", "jA", "ja"}}},
    {"duplicate titles stay two rows",
     Folder::File,
     "Lied|een|1|ja|ja|ja|ja\r\nLied|twee|13|neen|neen|neen|neen\r\n",
     SongIndexStatus::Loaded,
     {{"Lied", "een", "1", "ja", "ja", "ja", "ja"}, {"Lied", "twee", "13", "neen", "neen", "neen", "neen"}}},
    {"Windows-1252: 0x80 is the euro sign, 0xEB e-diaeresis",
     Folder::File,
     "Een \x80 voor Zo\xEB|Sint en kerst|12|ja|ja|ja|ja\r\n",
     SongIndexStatus::Loaded,
     {{QString::fromUtf8("Een \u20ac voor Zo\u00eb"), "Sint en kerst", "12", "ja", "ja", "ja", "ja"}}},
    {"CR LF, last line without its end",
     Folder::File,
     "Vader Jacob.|4 tot 10 jaar|1|ja|ja|ja|ja\r\nBerend Botje.|10 tot 100 jaar|6|ja|ja|ja|neen",
     SongIndexStatus::Loaded,
     {r1, r2}},
    {"bare LF line ends",
     Folder::File,
     "Vader Jacob.|4 tot 10 jaar|1|ja|ja|ja|ja\nBerend Botje.|10 tot 100 jaar|6|ja|ja|ja|neen\n",
     SongIndexStatus::Loaded,
     {r1, r2}},
    {"a blank line is a row of empty fields",
     Folder::File,
     "Vader Jacob.|4 tot 10 jaar|1|ja|ja|ja|ja\r\n\r\nBerend Botje.|10 tot 100 jaar|6|ja|ja|ja|neen\r\n",
     SongIndexStatus::Loaded,
     {r1, {"", "", "", "", "", "", ""}, r2}},
    {"too few fields: the missing ones are empty",
     Folder::File,
     "Lied|deel|3\r\n",
     SongIndexStatus::Loaded,
     {{"Lied", "deel", "3", "", "", "", ""}}},
    {"a UTF-8 byte-order mark is dropped, the rest still Windows-1252",
     Folder::File,
     "\xEF\xBB\xBF\xC9\xE9n|Feest en spel|10|ja|ja|ja|ja\r\n",
     SongIndexStatus::Loaded,
     {{QString::fromUtf8("\u00c9\u00e9n"), "Feest en spel", "10", "ja", "ja", "ja", "ja"}}},
    {"no Data folder", Folder::None, "", SongIndexStatus::Missing, {}},
    {"Data folder without the file", Folder::EmptyData, "", SongIndexStatus::Missing, {}},
};

} // namespace

TEST(SongIndex, ReadsEveryLineAsItStands)
{
    ASSERT_TRUE(windows1252Available()) << "Qt decodes Windows-1252 through ICU";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CurrentFolder folder;
        if (c.folder == Folder::EmptyData)
            folder.makeData();
        if (c.folder == Folder::File)
            folder.write(c.bytes);
        const SongIndexLoad load = loadSongIndex();
        EXPECT_EQ(load.status, c.status);
        EXPECT_TRUE(load.path.endsWith(QDir::toNativeSeparators(QStringLiteral("/Data/Lijst1.txt"))));
        ASSERT_EQ(load.table.size(), int(c.rows.size()));
        for (int row = 0; row < load.table.size(); ++row) {
            EXPECT_EQ(load.table.entry(row), entryOf(c.rows[row])) << "row " << row;
            EXPECT_EQ(load.table.titles()[row], c.rows[row][0]);
        }
        EXPECT_EQ(load.table.entry(-1), SongIndexEntry{}) << "no row: every field empty";
        EXPECT_EQ(load.table.entry(load.table.size()), SongIndexEntry{});
    }
}
