#include "Catalogue.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <set>
#include <stdexcept>

using namespace liedolo;

namespace {

const SongCatalogue &catalogue() { return SongCatalogue::instance(); }

// Every page with the section it belongs to, for table-wide rules.
std::vector<std::pair<const CatalogueSection *, const CataloguePage *>> allPages()
{
    std::vector<std::pair<const CatalogueSection *, const CataloguePage *>> out;
    for (const CatalogueSection &s : catalogue().sections())
        for (const CataloguePage &p : s.pages)
            out.emplace_back(&s, &p);
    return out;
}

const CataloguePage &page(ScreenId id)
{
    const CataloguePage *p = catalogue().pageByScreen(id);
    if (!p)
        throw std::runtime_error("no page " + screenName(id).toStdString());
    return *p;
}

const SongEntry &song(ScreenId id, const char *number)
{
    const SongEntry *e = page(id).entry(QString::fromLatin1(number));
    if (!e)
        throw std::runtime_error("no song " + std::string(number));
    return *e;
}

const SongEntry &atRow(const CataloguePage &p, int row)
{
    for (const SongEntry &e : p.entries)
        if (e.row == row)
            return e;
    throw std::runtime_error("no row " + std::to_string(row));
}

bool isTunePage(const CataloguePage &p) { return !p.playerPage; }
bool isKindPage(const CataloguePage &p) { return p.player.playsOnOpen; }

constexpr std::array<AssetKind, 3> soundKinds = {AssetKind::NormalTune, AssetKind::ExtraTune, AssetKind::SungVersion};

std::optional<PlayerButton> buttonFor(AssetKind kind)
{
    for (PlayerButton b : {PlayerButton::Gewoon, PlayerButton::Extra, PlayerButton::Gezongen})
        if (soundKindOf(b) == kind)
            return b;
    return std::nullopt;
}

} // namespace

TEST(CatalogueSections, MenuCaptionsAndPageChains)
{
    const auto &sections = catalogue().sections();
    ASSERT_EQ(sections.size(), 4u);
    const std::array<const char *, 4> captions = {"4 tot 10 jaar", "10 tot 100 jaar", "kind voor kind", "leuke deuntjes"};
    for (size_t i = 0; i < sections.size(); ++i) {
        const CatalogueSection &s = sections[i];
        SCOPED_TRACE(s.menuCaption.toStdString());
        EXPECT_EQ(s.number, int(i + 1));
        EXPECT_EQ(s.menuCaption, QString::fromLatin1(captions[i]));
        ASSERT_FALSE(s.pages.empty());
        // "&Verder" leads to the next page of the section, the last page's "&Sluiten" to the menu.
        for (size_t j = 0; j < s.pages.size(); ++j) {
            const LastButton &last = s.pages[j].last;
            if (j + 1 < s.pages.size()) {
                EXPECT_EQ(last.caption, "&Verder");
                EXPECT_EQ(last.target, s.pages[j + 1].listPage);
            } else {
                EXPECT_EQ(last.caption, "&Sluiten");
                EXPECT_EQ(last.target, ScreenId::frmMenu);
            }
            // The information button stands on a section's first page only.
            EXPECT_EQ(s.pages[j].infoCode.isEmpty(), j != 0);
            // Tune pages have no music toggle; all song pages have one.
            EXPECT_EQ(s.pages[j].musicToggle, s.number != 4);
        }
    }
    EXPECT_EQ(page(ScreenId::frm1Graad).infoCode, "3");
    EXPECT_EQ(page(ScreenId::frm2Graad).infoCode, "4");
    EXPECT_EQ(page(ScreenId::frmDeuntje1).infoCode, "5");
    EXPECT_EQ(page(ScreenId::frmKinderen).infoCode, "9");
}

TEST(CatalogueSections, LookupByScreenAndCode)
{
    std::set<QString> codes;
    for (auto [section, p] : allPages()) {
        EXPECT_EQ(catalogue().pageByScreen(p->listPage), p);
        if (p->playerPage)
            EXPECT_EQ(catalogue().pageByScreen(*p->playerPage), p);
        if (!p->code.isEmpty()) {
            EXPECT_TRUE(codes.insert(p->code).second) << p->code.toStdString();
            EXPECT_EQ(catalogue().pageByCode(p->code), p);
        }
    }
    EXPECT_EQ(catalogue().pageByCode("8")->listPage, ScreenId::frm2Graad3);
    EXPECT_EQ(catalogue().pageByCode("17")->listPage, ScreenId::frmDeuntje1);
    EXPECT_EQ(catalogue().pageByCode("20")->listPage, ScreenId::frmDeuntje4);
    for (const char *none : {"", "0", "10", "16", "21", "08", " 8"})
        EXPECT_EQ(catalogue().pageByCode(QString::fromLatin1(none)), nullptr) << none;
    EXPECT_EQ(page(ScreenId::frmKinderen).code, "");
    EXPECT_EQ(catalogue().pageByScreen(ScreenId::frmMenu), nullptr);
}

TEST(CatalogueSections, SharedCopiesOnlyWhereNamed)
{
    for (auto [section, p] : allPages()) {
        SCOPED_TRACE(screenName(p->listPage).toStdString());
        EXPECT_EQ(p->last.targetShared, p->listPage == ScreenId::frm2Graad);
        const bool shared = p->playerPage == ScreenId::frm2Luister || p->playerPage == ScreenId::frm4Luister
            || p->playerPage == ScreenId::frm4Luister2;
        EXPECT_EQ(p->playerReturnsToShared, shared);
    }
    EXPECT_EQ(page(ScreenId::frm2Graad).last.target, ScreenId::frm2Graad2);
}

TEST(CataloguePages, TenEntriesWithNumbersRowsAndLabelsOnceEach)
{
    static const QRegularExpression colourForm(QStringLiteral("^&H00[0-9A-F]{6}&$"));
    for (auto [section, p] : allPages()) {
        SCOPED_TRACE(screenName(p->listPage).toStdString());
        ASSERT_EQ(p->entries.size(), 10u);
        std::set<QString> numbers, labels;
        for (size_t i = 0; i < p->entries.size(); ++i) {
            const SongEntry &e = p->entries[i];
            SCOPED_TRACE(e.caption.toStdString());
            EXPECT_EQ(e.row, int(i + 1)); // entries stand in row order
            numbers.insert(e.number);
            labels.insert(e.label);
            EXPECT_TRUE(e.caption.startsWith("*** "));
            EXPECT_TRUE(colourForm.match(e.colour).hasMatch()) << e.colour.toStdString();
            EXPECT_TRUE(parseColour(e.colour).isValid());
            EXPECT_GT(e.width, 0);
            EXPECT_EQ(p->entry(e.number), &e);
        }
        std::set<QString> wantNumbers, wantLabels;
        for (int n = 1; n <= 10; ++n) {
            wantNumbers.insert(QString::number(n));
            wantLabels.insert(QStringLiteral("lbl%1").arg(n, 2, 10, QLatin1Char('0')));
        }
        EXPECT_EQ(numbers, wantNumbers);
        EXPECT_EQ(labels, wantLabels);
        // Numbers are keys compared as text.
        for (const char *bad : {"0", "01", " 1", "1 ", "11", ""})
            EXPECT_EQ(p->entry(QString::fromLatin1(bad)), nullptr) << bad;
    }
}

TEST(CataloguePages, LabelRowAndNumberAgreeExceptOnTheIrregularPages)
{
    const std::set<ScreenId> irregular = {ScreenId::frm1Graad2, ScreenId::frm1Graad4, ScreenId::frm1Graad5,
                                          ScreenId::frmKinderen2};
    for (auto [section, p] : allPages()) {
        SCOPED_TRACE(screenName(p->listPage).toStdString());
        bool allAgree = true;
        for (const SongEntry &e : p->entries) {
            const QString rowLabel = QStringLiteral("lbl%1").arg(e.row, 2, 10, QLatin1Char('0'));
            allAgree = allAgree && e.label == rowLabel && e.number == QString::number(e.row);
        }
        EXPECT_EQ(allAgree, !irregular.count(p->listPage));
    }
}

TEST(CataloguePages, IrregularRowsOpenTheirOwnSong)
{
    struct Case {
        ScreenId page;
        int row;
        const char *label, *number, *caption, *colour;
    };
    const Case cases[] = {
        {ScreenId::frm1Graad2, 4, "lbl04", "5", "*** Zeg, ken jij de mosselman ?", "&H00FF0000&"},
        {ScreenId::frm1Graad2, 5, "lbl05", "6", "*** We maken een kringetje.", "&H00008080&"},
        {ScreenId::frm1Graad2, 7, "lbl07", "4", "*** 1-2-3-4 Hoedje van papier.", "&H000040C0&"},
        {ScreenId::frm1Graad4, 1, "lbl09", "9", "*** Zo gaat de molen. ", "&H00404000&"},
        {ScreenId::frm1Graad4, 9, "lbl01", "1", "*** Daar reed een boer naar Leuven.", "&H008080FF&"},
        {ScreenId::frm1Graad5, 1, "lbl02", "2", "*** Groen is het gras. ", "&H00404000&"},
        {ScreenId::frm1Graad5, 2, "lbl01", "1", "*** Advocaatje.", "&H00008000&"},
        {ScreenId::frmKinderen2, 1, "lbl01", "1", "*** Als ik de baas zou zijn van het journaal.", "&H00004000&"},
        {ScreenId::frmKinderen2, 2, "lbl04", "4", "*** Hij kan niet tegen zijn verlies.", "&H000040C0&"},
        {ScreenId::frmKinderen2, 7, "lbl02", "2", "*** Zomaar.....", "&H00008000&"},
    };
    for (const Case &c : cases) {
        const CataloguePage &p = page(c.page);
        SCOPED_TRACE(screenName(c.page).toStdString() + " row " + std::to_string(c.row));
        const SongEntry &e = atRow(p, c.row);
        EXPECT_EQ(e.label, c.label);
        EXPECT_EQ(e.number, c.number);
        EXPECT_EQ(e.caption, c.caption);
        EXPECT_EQ(e.colour, c.colour);
        EXPECT_EQ(p.entry(c.number), &e);
    }
    // The song behind an irregular row carries its own title and files.
    const SongEntry &verlies = song(ScreenId::frmKinderen2, "4");
    EXPECT_EQ(verlies.title, "Hij kan niet tegen zijn verlies.");
    EXPECT_EQ(verlies.file(AssetKind::Picture), (AssetFile{"Beeld3", "verlies.gif"}));
    EXPECT_EQ(verlies.file(AssetKind::KindTune), (AssetFile{"Geluid6", "verlies.mid"}));
    EXPECT_EQ(song(ScreenId::frm1Graad2, "5").file(AssetKind::Picture), (AssetFile{"Beeld", "mosselman.gif"}));
}

TEST(CataloguePages, TitlesAndCaptions)
{
    for (auto [section, p] : allPages()) {
        for (const SongEntry &e : p->entries) {
            SCOPED_TRACE(e.caption.toStdString());
            if (e.title.isEmpty())
                continue;
            // The caption is "*** " and the title, at most with one blank more.
            EXPECT_TRUE(e.caption == "*** " + e.title || e.caption == "*** " + e.title + " ");
        }
    }
    EXPECT_EQ(song(ScreenId::frm2Graad, "9").caption, "*** Wie gaat er mee ? ");
    EXPECT_EQ(song(ScreenId::frm2Graad, "9").title, "Wie gaat er mee ?");
    EXPECT_EQ(song(ScreenId::frm1Graad4, "3").title, "Oze wieze woze. ");
}

// Each file is named after the song's stem; the only departures are the
// "luisteren gewoon" files kept in Geluid2 on frm2Graad4 and the kind voor
// kind pictures in Beeld3.
TEST(CatalogueFiles, NamesFollowTheStemPattern)
{
    const std::map<AssetKind, QString> suffix = {
        {AssetKind::Picture, ".gif"},    {AssetKind::SheetMusic, "2.gif"}, {AssetKind::NormalTune, ".mid"},
        {AssetKind::ExtraTune, "2.mid"}, {AssetKind::SungVersion, ".mp3"}, {AssetKind::Tune, ".mid"},
        {AssetKind::KindTune, ".mid"},
    };
    const std::set<QString> inGeluid2 = {"1", "3", "6", "9", "10"};
    for (auto [section, p] : allPages()) {
        for (const SongEntry &e : p->entries) {
            SCOPED_TRACE(screenName(p->listPage).toStdString() + " song " + e.number.toStdString());
            ASSERT_FALSE(e.files.empty());
            if (e.playsInPlace) {
                EXPECT_TRUE(e.stem.isEmpty());
                EXPECT_TRUE(e.title.isEmpty());
                ASSERT_EQ(e.files.size(), 1u);
                EXPECT_TRUE(e.has(AssetKind::KindTune));
                continue;
            }
            ASSERT_FALSE(e.stem.isEmpty());
            for (const auto &[kind, file] : e.files) {
                ASSERT_TRUE(suffix.count(kind));
                EXPECT_EQ(file.name, file.name.toLower());
                AssetFile want{usualFolder(kind), e.stem + suffix.at(kind)};
                if (p->listPage == ScreenId::frm2Graad4 && kind == AssetKind::NormalTune && inGeluid2.count(e.number))
                    want = {"Geluid2", e.stem + "2.mid"};
                if (section->number == 3 && kind == AssetKind::Picture)
                    want.folder = "Beeld3";
                EXPECT_EQ(file, want) << file.folder.toStdString() << "\\" << file.name.toStdString();
            }
        }
    }
    EXPECT_EQ(song(ScreenId::frm2Graad4, "1").file(AssetKind::NormalTune), (AssetFile{"Geluid2", "island2.mid"}));
    EXPECT_EQ(song(ScreenId::frm2Graad4, "2").file(AssetKind::NormalTune), (AssetFile{"Geluid", "4weverkens.mid"}));
    EXPECT_EQ(song(ScreenId::frmDeuntje3, "7").file(AssetKind::Tune), (AssetFile{"Geluid4", "oorlogschip.mid"}));
    EXPECT_EQ(song(ScreenId::frmDeuntje1, "10").file(AssetKind::Tune), (AssetFile{"Geluid4", "helikopter.mid"}));
    EXPECT_EQ(song(ScreenId::frmKinderen2, "9").file(AssetKind::KindTune), (AssetFile{"Geluid6", "beer.mid"}));
    EXPECT_EQ(song(ScreenId::frmKinderen2, "10").file(AssetKind::KindTune), (AssetFile{"Geluid6", "betoeterd.mid"}));
}

TEST(CatalogueFiles, EachPageKindHasItsOwnKindsOfFile)
{
    for (auto [section, p] : allPages()) {
        SCOPED_TRACE(screenName(p->listPage).toStdString());
        for (const SongEntry &e : p->entries) {
            SCOPED_TRACE(e.number.toStdString());
            if (isTunePage(*p)) {
                EXPECT_EQ(e.files.size(), 1u);
                EXPECT_TRUE(e.has(AssetKind::Tune));
                EXPECT_TRUE(e.title.isEmpty());
            } else if (isKindPage(*p)) {
                EXPECT_TRUE(e.has(AssetKind::KindTune));
                for (AssetKind k : soundKinds)
                    EXPECT_FALSE(e.has(k));
                EXPECT_FALSE(e.has(AssetKind::SheetMusic));
            } else {
                EXPECT_FALSE(e.has(AssetKind::Tune));
                EXPECT_FALSE(e.has(AssetKind::KindTune));
            }
        }
    }
}

TEST(CatalogueAvailability, PlayerButtonsCoverEverySongsSounds)
{
    for (auto [section, p] : allPages()) {
        if (isTunePage(*p) || isKindPage(*p))
            continue;
        SCOPED_TRACE(screenName(p->listPage).toStdString());
        for (AssetKind kind : soundKinds) {
            bool anySong = false;
            for (const SongEntry &e : p->entries)
                anySong = anySong || e.has(kind);
            // A button the page has is used by at least one song, and every sound has its button.
            EXPECT_EQ(p->player.has(*buttonFor(kind)), anySong) << int(kind);
        }
        for (const SongEntry &e : p->entries) {
            SCOPED_TRACE(e.number.toStdString());
            EXPECT_FALSE(e.title.isEmpty());
            EXPECT_EQ(e.file(AssetKind::Picture)->folder, "Beeld");
            EXPECT_TRUE(std::any_of(soundKinds.begin(), soundKinds.end(), [&](AssetKind k) { return e.has(k); }));
            EXPECT_EQ(e.has(AssetKind::SheetMusic), p->player.sheetMusic);
        }
        EXPECT_EQ(p->player.sheetMusic, p->player.has(PlayerButton::Noten));
    }
    // Named cases.
    EXPECT_FALSE(song(ScreenId::frm1Graad, "4").has(AssetKind::NormalTune));
    EXPECT_FALSE(song(ScreenId::frm1Graad, "5").has(AssetKind::ExtraTune));
    for (const char *n : {"1", "2", "3", "4", "5", "6", "7", "8", "10"})
        EXPECT_FALSE(song(ScreenId::frm1Graad4, n).has(AssetKind::NormalTune)) << n;
    EXPECT_TRUE(song(ScreenId::frm1Graad4, "9").has(AssetKind::NormalTune));
    const SongEntry &reus = song(ScreenId::frm2Graad2, "9");
    EXPECT_TRUE(reus.has(AssetKind::NormalTune) && !reus.has(AssetKind::ExtraTune) && !reus.has(AssetKind::SungVersion));
}

TEST(CatalogueAvailability, KindVoorKindSongs)
{
    for (ScreenId id : {ScreenId::frmKinderen, ScreenId::frmKinderen2}) {
        const CataloguePage &p = page(id);
        EXPECT_TRUE(p.player.playsOnOpen);
        EXPECT_FALSE(p.player.sheetMusic);
        EXPECT_FALSE(p.player.promptTop);
        for (const auto &place : p.player.places)
            EXPECT_FALSE(place);
        for (const SongEntry &e : p.entries) {
            const bool inPlace = id == ScreenId::frmKinderen2 && (e.number == "9" || e.number == "10");
            EXPECT_EQ(e.playsInPlace, inPlace) << e.number.toStdString();
            EXPECT_EQ(e.has(AssetKind::Picture), !inPlace);
            EXPECT_EQ(e.title.isEmpty(), inPlace);
        }
    }
}

TEST(CatalogueLayout, PromptStandsAboveTheHighestButtonUsed)
{
    for (auto [section, p] : allPages()) {
        if (isTunePage(*p) || isKindPage(*p))
            continue;
        SCOPED_TRACE(screenName(*p->playerPage).toStdString());
        const auto &places = p->player.places;
        const auto first = std::find_if(places.begin(), places.end(), [](const auto &b) { return b.has_value(); });
        ASSERT_NE(first, places.end());
        if (p->player.promptTop)
            EXPECT_EQ(*p->player.promptTop, PlayerLayout::placeTop(int(first - places.begin())) - 600);
        // Buttons stand once each in the column.
        std::set<PlayerButton> seen;
        for (const auto &b : places)
            if (b)
                EXPECT_TRUE(seen.insert(*b).second);
        EXPECT_EQ(p->player.picture.left, 360);
        EXPECT_EQ(p->player.picture.top, 1320);
    }
    EXPECT_FALSE(page(ScreenId::frm2Luister4).player.promptTop);
    EXPECT_EQ(page(ScreenId::frm2Luister2).player.places[3], PlayerButton::Gewoon);
}

TEST(CatalogueLayout, DecorationsAndPrompts)
{
    for (auto [section, p] : allPages()) {
        SCOPED_TRACE(screenName(p->listPage).toStdString());
        EXPECT_EQ(p->decoration.folder, "Beeld3");
        EXPECT_EQ(p->decoration.name.trimmed(), p->decoration.name.trimmed().toLower());
        EXPECT_TRUE(p->decoration.name.trimmed().endsWith(".gif"));
        const TwipRect &box = p->decorationBox;
        EXPECT_EQ(box.left + box.width, 11775);
        if (!isTunePage(*p))
            EXPECT_EQ(box.top + box.height, 7545);
        EXPECT_EQ(p->promptWidth, p->listPage == ScreenId::frm1Graad ? 9495 : 9255);
    }
    EXPECT_EQ(page(ScreenId::frm1Graad2).decoration.name, "wandelen2.gif ");
}

TEST(Colours, ParseLowByteAsRed)
{
    EXPECT_EQ(parseColour("&H00FF0000&"), QColor(0, 0, 255));
    EXPECT_EQ(parseColour("&H000000FF&"), QColor(255, 0, 0));
    EXPECT_EQ(parseColour("&H000040C0&"), QColor(0xC0, 0x40, 0));
}

class AssetPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid() && current.isValid());
        AssetRoots::pinForTests(program.path(), current.path());
    }
    void TearDown() override { AssetRoots::unpin(); }

    static QString touch(const QString &dir, const QString &rel)
    {
        const QString path = dir + "/" + rel;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }

    QTemporaryDir program, current;
};

TEST_F(AssetPathTest, PicturesFromProgramFolderSoundsFromCurrentFolder)
{
    const SongEntry &jacob = song(ScreenId::frm1Graad, "1");
    EXPECT_EQ(catalogue().assetPath(AssetKind::Picture, *jacob.file(AssetKind::Picture)),
              program.path() + "/Beeld/jacob.gif");
    EXPECT_EQ(catalogue().assetPath(AssetKind::SheetMusic, *jacob.file(AssetKind::SheetMusic)),
              program.path() + "/Beeld2/jacob2.gif");
    EXPECT_EQ(catalogue().assetPath(AssetKind::NormalTune, *jacob.file(AssetKind::NormalTune)),
              current.path() + "/Geluid/jacob.mid");
    EXPECT_EQ(catalogue().assetPath(AssetKind::SungVersion, *jacob.file(AssetKind::SungVersion)),
              current.path() + "/Geluid3/jacob.mp3");
    // A file in another kind's folder keeps the base of its own kind.
    const SongEntry &island = song(ScreenId::frm2Graad4, "1");
    EXPECT_EQ(catalogue().assetPath(AssetKind::NormalTune, *island.file(AssetKind::NormalTune)),
              current.path() + "/Geluid2/island2.mid");
    const SongEntry &verlies = song(ScreenId::frmKinderen2, "4");
    EXPECT_EQ(catalogue().assetPath(AssetKind::Picture, *verlies.file(AssetKind::Picture)),
              program.path() + "/Beeld3/verlies.gif");
    EXPECT_EQ(catalogue().assetPath(AssetKind::BackgroundMusic, SongCatalogue::backgroundMusic()),
              current.path() + "/Geluid/lovemedo.mid");
    EXPECT_EQ(catalogue().assetPath(AssetKind::Decoration, SongCatalogue::startPicture()),
              program.path() + "/Beeld3/zingen.gif");
}

TEST_F(AssetPathTest, FindsFilesInOtherLetterCaseAndWithoutTrailingBlank)
{
    const QString onDisk = touch(program.path(), "BEELD3/Wandelen2.GIF");
    EXPECT_EQ(catalogue().assetPath(AssetKind::Decoration, page(ScreenId::frm1Graad2).decoration), onDisk);
    const QString tune = touch(current.path(), "geluid4/Helikopter.mid");
    EXPECT_EQ(catalogue().assetPath(AssetKind::Tune, *song(ScreenId::frmDeuntje1, "10").file(AssetKind::Tune)), tune);
    // A missing file still gives the path that was looked for, on the kind's own base.
    EXPECT_EQ(catalogue().assetPath(AssetKind::Picture, {"Beeld", "niet.gif"}), program.path() + "/Beeld/niet.gif");
}
