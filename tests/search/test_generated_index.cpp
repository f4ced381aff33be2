// The song index the build generates (build/app/Data/Lijst1.txt), read by
// the program's own reader and held against the catalogue: every line of
// this volume names the page that holds its title, with marks that agree
// with the song's files, and every song a child can reach by code has a line.
#include "SongIndex.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace liedolo;

namespace {

const QStringList volume2Codes = {"10", "11", "12", "13", "14", "15", "16"};

QString mark(bool present) { return present ? QStringLiteral("ja") : QStringLiteral("neen"); }

bool isTune(const SongEntry &entry) { return entry.has(AssetKind::Tune); }

// The title a song goes by in the index: its player page title, or for a
// tune its caption without the "*** ".
QString indexTitle(const SongEntry &entry)
{
    if (!isTune(entry))
        return entry.title;
    return entry.caption.startsWith(QLatin1String("*** ")) ? entry.caption.mid(4) : entry.caption;
}

SongIndexEntry expectedLine(const CatalogueSection &section, const CataloguePage &page, const SongEntry &entry)
{
    if (isTune(entry))
        return {indexTitle(entry), section.menuCaption, page.code, "neen", "neen", "ja", "neen"};
    return {indexTitle(entry),
            section.menuCaption,
            page.code,
            mark(!entry.lyrics().isEmpty()),
            mark(entry.has(AssetKind::SheetMusic)),
            mark(entry.has(AssetKind::NormalTune) || entry.has(AssetKind::ExtraTune)),
            mark(entry.has(AssetKind::SungVersion))};
}

class GeneratedIndex : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssetRoots::pinForTests(QStringLiteral(LIEDOLO_APP_DIR), QStringLiteral(LIEDOLO_APP_DIR));
        load = loadSongIndex();
        AssetRoots::unpin();
        ASSERT_EQ(load.status, SongIndexStatus::Loaded) << load.path.toStdString();
    }
    SongIndexLoad load;
};

} // namespace

TEST_F(GeneratedIndex, EveryLineOfThisVolumeNamesThePageThatHoldsItsTitle)
{
    std::map<QString, int> linesPerTitle; // this volume's lines, by title
    for (int row = 0; row < load.table.size(); ++row) {
        const SongIndexEntry line = load.table.entry(row);
        SCOPED_TRACE(line.title.toStdString());
        if (volume2Codes.contains(line.pageCode))
            continue;
        const CataloguePage *page = SongCatalogue::instance().pageByCode(line.pageCode);
        ASSERT_NE(page, nullptr) << "no page has the code \"" << line.pageCode.toStdString() << '"';
        const CatalogueSection *section = nullptr;
        for (const CatalogueSection &s : SongCatalogue::instance().sections())
            for (const CataloguePage &p : s.pages)
                if (&p == page)
                    section = &s;
        const SongEntry *held = nullptr;
        for (const SongEntry &entry : page->entries)
            if (indexTitle(entry) == line.title)
                held = &entry;
        ASSERT_NE(held, nullptr) << "page " << line.pageCode.toStdString() << " does not hold this title";
        EXPECT_EQ(line, expectedLine(*section, *page, *held)) << "part and marks follow the song's files";
        ++linesPerTitle[line.title];
    }

    for (const CatalogueSection &section : SongCatalogue::instance().sections())
        for (const CataloguePage &page : section.pages)
            for (const SongEntry &entry : page.entries) {
                const int lines = linesPerTitle[indexTitle(entry)];
                if (page.code.isEmpty())
                    EXPECT_EQ(lines, 0) << "a song without a page code gets no line: "
                                        << indexTitle(entry).toStdString();
                else
                    EXPECT_EQ(lines, 1) << "one line for " << indexTitle(entry).toStdString();
            }
}

TEST_F(GeneratedIndex, VolumeTwoAndTheAccentsAreIn)
{
    std::set<QString> volume2Parts;
    QString allTitles;
    for (int row = 0; row < load.table.size(); ++row) {
        const SongIndexEntry line = load.table.entry(row);
        if (volume2Codes.contains(line.pageCode))
            volume2Parts.insert(line.part);
        allTitles += line.title;
    }
    EXPECT_EQ(volume2Parts, (std::set<QString>{"Feest en spel", "Sint en kerst", "Klasse klassiek", "Kind voor kind"}));
    for (const QString &letter : {QString::fromUtf8("é"), QString::fromUtf8("ë"), QString::fromUtf8("ü")})
        EXPECT_TRUE(allTitles.contains(letter)) << "a title with " << letter.toStdString();
}
