// The catalogue as compiled in from content/catalogue.json: the rules its
// tables keep, the lookups, the path rule, and the behaviour the content
// pins down (irregular rows, files that break the stem pattern). Values are
// read from the catalogue itself; the screens' layout gives the page sizes.
#include "Catalogue.h"
#include "JsonReader.h"
#include "Layout.h"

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

QString labelFor(int n) { return QStringLiteral("lbl%1").arg(n, 2, 10, QLatin1Char('0')); }

bool isTunePage(const CataloguePage &p) { return !p.playerPage; }
bool isKindPage(const CataloguePage &p) { return p.player.playsOnOpen; }
bool isSongPage(const CataloguePage &p) { return !isTunePage(p) && !isKindPage(p); }

constexpr std::array<AssetKind, 3> soundKinds = {AssetKind::NormalTune, AssetKind::ExtraTune, AssetKind::SungVersion};

std::optional<PlayerButton> buttonFor(AssetKind kind)
{
    for (PlayerButton b : {PlayerButton::Gewoon, PlayerButton::Extra, PlayerButton::Gezongen})
        if (soundKindOf(b) == kind)
            return b;
    return std::nullopt;
}

bool isColour(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^&H00[0-9A-F]{6}&$"));
    return form.match(text).hasMatch() && parseColour(text).isValid();
}

const QSize pageDesign() { return screenLayout(QStringLiteral("list")).design; }

bool withinPage(const TwipRect &r)
{
    return r.left >= 0 && r.top >= 0 && r.width > 0 && r.height > 0 && r.left + r.width <= pageDesign().width() &&
           r.top + r.height <= pageDesign().height();
}

} // namespace

TEST(CatalogueSections, EachSectionsChainLeadsThroughItsPagesToTheMenu)
{
    const auto &sections = catalogue().sections();
    ASSERT_EQ(sections.size(), 4u);
    std::set<QString> menuCaptions;
    for (size_t i = 0; i < sections.size(); ++i) {
        const CatalogueSection &s = sections[i];
        SCOPED_TRACE(s.menuCaption.toStdString());
        EXPECT_EQ(s.number, int(i + 1));
        EXPECT_FALSE(s.menuCaption.isEmpty());
        EXPECT_TRUE(menuCaptions.insert(s.menuCaption).second);
        ASSERT_FALSE(s.pages.empty());
        // Following the bottom buttons from the first page visits every page
        // once, in order: "&Verder" to the next, "&Sluiten" on the last to the menu.
        ScreenId at = s.pages.front().listPage;
        for (size_t j = 0; j < s.pages.size(); ++j) {
            const CataloguePage &p = *catalogue().pageByScreen(at);
            EXPECT_EQ(&p, &s.pages[j]);
            const bool last = j + 1 == s.pages.size();
            EXPECT_EQ(p.last.caption, last ? "&Sluiten" : "&Verder");
            at = p.last.target;
        }
        EXPECT_EQ(at, ScreenId::frmMenu);
        for (size_t j = 0; j < s.pages.size(); ++j) {
            // The information button stands on a section's first page only;
            // the music toggle on every page that does not play its tunes itself.
            EXPECT_EQ(s.pages[j].infoCode.isEmpty(), j != 0);
            EXPECT_EQ(s.pages[j].musicToggle, !isTunePage(s.pages[j]));
        }
    }
    // The search screen's code "8" opens frm2Graad3; the fourth page of
    // section 2 closes to the menu.
    EXPECT_EQ(catalogue().pageByCode("8")->listPage, ScreenId::frm2Graad3);
    EXPECT_EQ(page(ScreenId::frm2Graad4).last.target, ScreenId::frmMenu);
}

TEST(CatalogueSections, CodesAndLookups)
{
    std::set<QString> codes, infoCodes;
    for (auto [section, p] : allPages()) {
        SCOPED_TRACE(screenName(p->listPage).toStdString());
        EXPECT_EQ(catalogue().pageByScreen(p->listPage), p);
        if (p->playerPage) {
            EXPECT_EQ(catalogue().pageByScreen(*p->playerPage), p);
        }
        if (!p->code.isEmpty()) {
            EXPECT_TRUE(codes.insert(p->code).second) << p->code.toStdString();
            EXPECT_EQ(catalogue().pageByCode(p->code), p);
        }
        if (!p->infoCode.isEmpty()) {
            EXPECT_TRUE(infoCodes.insert(p->infoCode).second) << p->infoCode.toStdString();
        }
    }
    // The search screen's codes: "1".."9" for the song sections, "17".."20" for the tunes.
    std::set<QString> wantCodes;
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 18, 19, 20})
        wantCodes.insert(QString::number(n));
    EXPECT_EQ(codes, wantCodes);
    // "1" is the start screen's return code from the information screen.
    EXPECT_FALSE(infoCodes.count("1"));
    for (const char *none : {"", "0", "10", "16", "21", "08", " 8"})
        EXPECT_EQ(catalogue().pageByCode(QString::fromLatin1(none)), nullptr) << none;
    EXPECT_EQ(catalogue().pageByScreen(ScreenId::frmMenu), nullptr);
}

TEST(CatalogueSections, SharedCopiesOnlyWhereNamed)
{
    for (auto [section, p] : allPages()) {
        SCOPED_TRACE(screenName(p->listPage).toStdString());
        EXPECT_EQ(p->last.targetShared, p->listPage == ScreenId::frm2Graad);
        const bool shared = p->playerPage == ScreenId::frm2Luister || isKindPage(*p);
        EXPECT_EQ(p->playerReturnsToShared, shared);
    }
}

TEST(CataloguePages, TenRowsWithTheirOwnLabelsNumbersColoursAndWidths)
{
    const int titleWidth = screenLayout(QStringLiteral("list")).element(QStringLiteral("lbl01")).rect.width;
    for (auto [section, p] : allPages()) {
        SCOPED_TRACE(screenName(p->listPage).toStdString());
        ASSERT_EQ(p->entries.size(), 10u);
        std::set<QString> numbers, labels, wantNumbers, wantLabels;
        for (int n = 1; n <= 10; ++n) {
            wantNumbers.insert(QString::number(n));
            wantLabels.insert(labelFor(n));
        }
        for (size_t i = 0; i < p->entries.size(); ++i) {
            const SongEntry &e = p->entries[i];
            SCOPED_TRACE(e.caption.toStdString());
            EXPECT_EQ(e.row, int(i + 1)); // entries stand in row order, rows 1 to 10
            numbers.insert(e.number);
            labels.insert(e.label);
            // Label, row and number are separate values, but a label always
            // goes with the number it writes or the row it stands in.
            EXPECT_TRUE(e.label == labelFor(e.number.toInt()) || e.label == labelFor(e.row)) << e.label.toStdString();
            EXPECT_TRUE(e.caption.startsWith("*** "));
            EXPECT_TRUE(isColour(e.colour)) << e.colour.toStdString();
            EXPECT_GT(e.width, 0);
            EXPECT_LE(e.width, titleWidth);
            EXPECT_EQ(p->entry(e.number), &e);
        }
        EXPECT_EQ(numbers, wantNumbers);
        EXPECT_EQ(labels, wantLabels);
        // Numbers are keys compared as text.
        for (const char *bad : {"0", "01", " 1", "1 ", "11", ""})
            EXPECT_EQ(p->entry(QString::fromLatin1(bad)), nullptr) << bad;
    }
}

TEST(CataloguePages, IrregularRowsOpenTheirOwnSong)
{
    struct Case {
        ScreenId page;
        int row;
        const char *number;
    };
    const Case cases[] = {
        {ScreenId::frm1Graad2, 4, "5"},   // "Zeg, ken jij de mosselman ?"
        {ScreenId::frm1Graad2, 7, "4"},   // "1-2-3-4 Hoedje van papier."
        {ScreenId::frm1Graad4, 1, "9"},   // "Zo gaat de molen. "
        {ScreenId::frm1Graad4, 9, "1"},   // "Daar reed een boer naar Leuven."
        {ScreenId::frmKinderen2, 2, "4"}, // "Hij kan niet tegen zijn verlies."
        {ScreenId::frmKinderen2, 7, "2"}, // "Zomaar....."
    };
    for (const Case &c : cases) {
        const CataloguePage &p = page(c.page);
        SCOPED_TRACE(screenName(c.page).toStdString() + " row " + std::to_string(c.row));
        const SongEntry &e = atRow(p, c.row);
        EXPECT_EQ(e.number, c.number);
        EXPECT_EQ(p.entry(c.number), &e);
        // The song behind the row carries its own title and files.
        if (!e.title.isEmpty()) {
            EXPECT_TRUE(e.caption.startsWith("*** " + e.title));
        }
        EXPECT_EQ(e.file(AssetKind::Picture)->name, e.stem + ".gif");
    }
    EXPECT_EQ(song(ScreenId::frmKinderen2, "2").title, "Zomaar.....");
}

TEST(CataloguePages, CaptionIsTheTitleBehindThreeStars)
{
    for (auto [section, p] : allPages()) {
        for (const SongEntry &e : p->entries) {
            SCOPED_TRACE(e.caption.toStdString());
            if (e.title.isEmpty())
                continue;
            // At most one blank more on the list than on the player page.
            EXPECT_TRUE(e.caption == "*** " + e.title || e.caption == "*** " + e.title + " ");
        }
    }
    EXPECT_TRUE(song(ScreenId::frm2Graad, "9").caption.endsWith(QLatin1Char(' ')));
    EXPECT_FALSE(song(ScreenId::frm2Graad, "9").title.endsWith(QLatin1Char(' ')));
}

// Each file is named after the song's stem. A "luisteren gewoon" file may lie
// in Geluid2 under the extra tune's name, where the song has no extra tune;
// kind voor kind pictures lie in Beeld3.
TEST(CatalogueFiles, NamesFollowTheStemPattern)
{
    const std::map<AssetKind, QString> suffix = {
        {AssetKind::Picture, ".gif"},    {AssetKind::SheetMusic, "2.gif"}, {AssetKind::NormalTune, ".mid"},
        {AssetKind::ExtraTune, "2.mid"}, {AssetKind::SungVersion, ".mp3"}, {AssetKind::Tune, ".mid"},
        {AssetKind::KindTune, ".mid"},
    };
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
                if (kind == AssetKind::NormalTune && file.folder == "Geluid2" && !e.has(AssetKind::ExtraTune))
                    want = {"Geluid2", e.stem + "2.mid"};
                if (isKindPage(*p) && kind == AssetKind::Picture)
                    want.folder = "Beeld3";
                EXPECT_EQ(file, want) << file.folder.toStdString() << "\\" << file.name.toStdString();
            }
        }
    }
    EXPECT_EQ(song(ScreenId::frm2Graad4, "1").file(AssetKind::NormalTune), (AssetFile{"Geluid2", "island2.mid"}));
    EXPECT_EQ(song(ScreenId::frm2Graad4, "2").file(AssetKind::NormalTune), (AssetFile{"Geluid", "4weverkens.mid"}));
    // Tune names are given, not derived from the captions.
    EXPECT_EQ(song(ScreenId::frmDeuntje3, "7").file(AssetKind::Tune), (AssetFile{"Geluid4", "oorlogschip.mid"}));
    EXPECT_TRUE(song(ScreenId::frmDeuntje3, "7").caption.contains("oorlogsschip"));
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
                EXPECT_EQ(e.playsInPlace, e.title.isEmpty());
                EXPECT_EQ(e.has(AssetKind::Picture), !e.playsInPlace);
            } else {
                EXPECT_FALSE(e.has(AssetKind::Tune));
                EXPECT_FALSE(e.has(AssetKind::KindTune));
                EXPECT_FALSE(e.playsInPlace);
            }
        }
    }
    // Only the last two songs of the second kind voor kind page play in place.
    for (const SongEntry &e : page(ScreenId::frmKinderen2).entries)
        EXPECT_EQ(e.playsInPlace, e.number == "9" || e.number == "10") << e.number.toStdString();
}

TEST(CatalogueAvailability, PlayerButtonsStandWhereSongsHaveTheirFiles)
{
    for (auto [section, p] : allPages()) {
        if (!isSongPage(*p))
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
            EXPECT_FALSE(e.lyrics().isEmpty());
            EXPECT_EQ(e.file(AssetKind::Picture)->folder, "Beeld");
            EXPECT_TRUE(std::any_of(soundKinds.begin(), soundKinds.end(), [&](AssetKind k) { return e.has(k); }));
            EXPECT_EQ(e.has(AssetKind::SheetMusic), p->player.sheetMusic);
        }
        EXPECT_EQ(p->player.sheetMusic, p->player.has(PlayerButton::Noten));
    }
    for (auto [section, p] : allPages())
        if (!isSongPage(*p)) {
            for (const auto &place : p->player.places)
                EXPECT_FALSE(place) << screenName(p->listPage).toStdString();
        }
    // Named cases.
    EXPECT_FALSE(song(ScreenId::frm1Graad, "4").has(AssetKind::NormalTune));
    EXPECT_FALSE(song(ScreenId::frm1Graad, "5").has(AssetKind::ExtraTune));
    for (const char *n : {"1", "2", "3", "4", "5", "6", "7", "8", "10"})
        EXPECT_FALSE(song(ScreenId::frm1Graad4, n).has(AssetKind::NormalTune)) << n;
    EXPECT_TRUE(song(ScreenId::frm1Graad4, "9").has(AssetKind::NormalTune));
    const SongEntry &reus = song(ScreenId::frm2Graad2, "9");
    EXPECT_TRUE(reus.has(AssetKind::NormalTune) && !reus.has(AssetKind::ExtraTune) &&
                !reus.has(AssetKind::SungVersion));
}

TEST(CatalogueLayout, PlayerPagesKeepToTheirColumnAndThePage)
{
    const ScreenLayout &player = screenLayout(QStringLiteral("player"));
    const int promptAbove = player.number(QStringLiteral("promptAbovePlace"));
    EXPECT_EQ(PlayerLayout::placeTop(0), player.number(QStringLiteral("firstPlaceTop")));
    EXPECT_EQ(PlayerLayout::placeTop(3) - PlayerLayout::placeTop(2), player.number(QStringLiteral("placeSpacing")));
    for (auto [section, p] : allPages()) {
        if (isTunePage(*p))
            continue;
        SCOPED_TRACE(screenName(*p->playerPage).toStdString());
        EXPECT_TRUE(withinPage(p->player.picture));
        if (isKindPage(*p)) {
            EXPECT_FALSE(p->player.promptTop);
            continue;
        }
        const auto &places = p->player.places;
        const auto first = std::find_if(places.begin(), places.end(), [](const auto &b) { return b.has_value(); });
        ASSERT_NE(first, places.end());
        // The prompt stands above the highest button used, or is absent.
        if (p->player.promptTop) {
            EXPECT_EQ(*p->player.promptTop, PlayerLayout::placeTop(int(first - places.begin())) - promptAbove);
        }
        // Buttons stand once each in the column.
        std::set<PlayerButton> seen;
        for (const auto &b : places)
            if (b) {
                EXPECT_TRUE(seen.insert(*b).second);
            }
        // The picture stands above the prompt or the highest button.
        const int below =
            p->player.promptTop ? *p->player.promptTop : PlayerLayout::placeTop(int(first - places.begin()));
        EXPECT_LE(p->player.picture.top + p->player.picture.height, below);
    }
    EXPECT_FALSE(page(ScreenId::frm2Luister4).player.promptTop);
}

TEST(CatalogueLayout, DecorationsAndPromptsFitThePage)
{
    const CataloguePage &first = page(ScreenId::frm1Graad);
    for (auto [section, p] : allPages()) {
        SCOPED_TRACE(screenName(p->listPage).toStdString());
        EXPECT_EQ(p->decoration.folder, "Beeld3");
        EXPECT_EQ(p->decoration.name.trimmed(), p->decoration.name.trimmed().toLower());
        EXPECT_TRUE(p->decoration.name.trimmed().endsWith(".gif"));
        const TwipRect &box = p->decorationBox;
        EXPECT_TRUE(withinPage(box));
        // Every decoration ends at the same right edge; those of the song
        // lists also at the same bottom.
        EXPECT_EQ(box.left + box.width, first.decorationBox.left + first.decorationBox.width);
        if (isSongPage(*p)) {
            EXPECT_EQ(box.top + box.height, first.decorationBox.top + first.decorationBox.height);
        }
        EXPECT_TRUE(withinPage({360, 720, p->promptWidth, 495}));
    }
    // A stored name may carry a trailing blank.
    EXPECT_TRUE(page(ScreenId::frm1Graad2).decoration.name.endsWith(QLatin1Char(' ')));
    // The prompt is the layout's width except where a page has its own.
    EXPECT_EQ(page(ScreenId::frm1Graad3).promptWidth,
              screenLayout(QStringLiteral("list")).element(QStringLiteral("Label1")).rect.width);
}

TEST(CatalogueMarkers, PagesThatPlayOnTheListCarryMarkersBesideThoseTitles)
{
    const struct {
        ScreenId page;
        QSize marker;
        const char *picture;
    } markers[] = {
        {ScreenId::frmDeuntje1, {585, 720}, ":/pictures/noot1.png"},
        {ScreenId::frmDeuntje2, {705, 720}, ":/pictures/noot2.png"},
        {ScreenId::frmDeuntje3, {585, 600}, ":/pictures/noot3.png"},
        {ScreenId::frmDeuntje4, {705, 720}, ":/pictures/noot4.png"},
        {ScreenId::frmKinderen2, {705, 720}, ""},
    };
    for (auto [section, p] : allPages()) {
        SCOPED_TRACE(screenName(p->listPage).toStdString());
        const auto expected =
            std::find_if(std::begin(markers), std::end(markers), [&](const auto &m) { return m.page == p->listPage; });
        if (expected == std::end(markers)) {
            EXPECT_TRUE(p->markerSize.isEmpty());
            EXPECT_TRUE(p->notePicture.isEmpty());
            continue;
        }
        EXPECT_EQ(p->markerSize, expected->marker);
        EXPECT_EQ(p->notePicture, QString::fromLatin1(expected->picture));
        // A marker stands 105 twips right of its title and 120 above it, and
        // stays on the page; only the titles that play on the page have one.
        for (const SongEntry &e : p->entries) {
            if (p->playerPage && !e.playsInPlace)
                continue;
            const TwipRect marker{465 + e.width, 1200 + 600 * (e.row - 1), p->markerSize.width(),
                                  p->markerSize.height()};
            EXPECT_TRUE(withinPage(marker)) << e.number.toStdString();
        }
    }
}

TEST(CatalogueFile, MalformedDocumentsAreReportedWithTheirPlace)
{
    // A small valid document, then faults each named by where they stand.
    const QByteArray valid =
        R"({"returnCodes": {"txtInfo": {"1": "frmStart", "3": "frm1Graad"}, "txtHelp": {"1": "frmLijst1"}},
        "backgroundMusic": "a.mid", "startPicture": "b.gif", "sections": [
        {"number": 1, "menuCaption": "x", "pages": [
            {"listPage": "frm1Graad", "decoration": "d.gif", "decorationBox": [1, 2, 3, 4],
             "last": {"caption": "&Sluiten", "target": "frmMenu"},
             "markerSize": [585, 720], "notePicture": {"name": "noot1.png", "pixels": [55, 50]},
             "entries": [{"row": 1, "label": "lbl01", "number": "1", "caption": "*** A.", "colour": "&H00FF0000&",
                          "width": 100, "files": {"Tune": "a.mid"}}]}]}]})";
    const SongCatalogue parsed = parseCatalogue(valid, QStringLiteral("test.json"));
    ASSERT_EQ(parsed.sections().size(), 1u);
    EXPECT_EQ(parsed.sections()[0].pages[0].entries[0].file(AssetKind::Tune), (AssetFile{"Geluid4", "a.mid"}));
    EXPECT_EQ(parsed.sections()[0].pages[0].markerSize, QSize(585, 720));
    EXPECT_EQ(parsed.sections()[0].pages[0].notePicture, ":/pictures/noot1.png");
    EXPECT_EQ(parsed.sections()[0].pages[0].infoCode, "3") << "a page carries its code from the return codes";

    const struct {
        const char *from, *to, *message;
    } faults[] = {
        {"\"width\": 100", "\"width\": \"100\"", "test.json, sections[0].pages[0].entries[0].width: expected a number"},
        {"\"frmMenu\"", "\"frmNergens\"", "sections[0].pages[0].last.target: \"frmNergens\" is not a screen"},
        {"\"Tune\": \"a.mid\"", "\"Deuntje\": \"a.mid\"", "entries[0].files.Deuntje: \"Deuntje\" is not a kind"},
        {"[1, 2, 3, 4]", "[1, 2, 3]", "decorationBox: expected a list of 4"},
        {"\"decoration\"", "\"decoratie\"", "pages[0]: unknown key \"decoratie\""},
        {"\"startPicture\": \"b.gif\", ", "", "\"startPicture\" is missing"},
        {"\"sections\": [", "\"sections\": [[", "not valid JSON"},
        {"[55, 50]", "[55, 0]", "notePicture.pixels: a size must be two positive numbers"},
        {"\"noot1.png\"", "\"../noot1.png\"", "notePicture.name: \"../noot1.png\" is not a note picture's file name"},
        {"\"markerSize\": [585, 720], ", "", "notePicture: a note picture needs a markerSize"},
        {"\"3\": \"frm1Graad\"", "\"3\": \"frmStart\"",
         "returnCodes.txtInfo.3: code \"3\" or its screen is given twice"},
        {"\"1\": \"frmLijst1\"", "\"1\": \"frmHulp\"", "returnCodes.txtHelp.1: \"frmHulp\" is not a screen"},
    };
    for (const auto &fault : faults) {
        QByteArray broken = valid;
        ASSERT_TRUE(broken.contains(fault.from)) << fault.from;
        broken.replace(fault.from, fault.to);
        try {
            parseCatalogue(broken, QStringLiteral("test.json"));
            ADD_FAILURE() << "accepted: " << fault.to;
        } catch (const json::Error &error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QString::fromLatin1(fault.message)))
                << error.what() << "\n  wanted: " << fault.message;
        }
    }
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
