// The fixed contents of the four sections: every page and every song, as the
// list pages and player pages show them. Rows stand top to bottom.

#include "Catalogue.h"

#include <array>
#include <initializer_list>

namespace liedolo {

namespace {

using S = ScreenId;
using B = PlayerButton;
using K = AssetKind;

QString text(const char *s) { return s ? QString::fromLatin1(s) : QString(); }

QString labelName(int n) { return QStringLiteral("lbl%1").arg(n, 2, 10, QLatin1Char('0')); }

// A file as the tables write it: a bare name lies in the usual folder of its
// kind, "Folder\name" in the folder named.
AssetFile fileCell(AssetKind kind, const QString &cell)
{
    const qsizetype slash = cell.indexOf(QLatin1Char('\\'));
    if (slash < 0)
        return {usualFolder(kind), cell};
    return {cell.left(slash), cell.mid(slash + 1)};
}

constexpr bool Shared = true;
LastButton verder(ScreenId next, bool shared = false) { return {QStringLiteral("&Verder"), next, shared}; }
LastButton sluiten() { return {QStringLiteral("&Sluiten"), S::frmMenu}; }

// The caption colours most list pages give rows 1 to 10.
constexpr std::array<const char *, 10> palette = {
    "&H00400040&", "&H00008000&", "&H00C00000&", "&H000040C0&", "&H00FF0000&",
    "&H00008080&", "&H00C000C0&", "&H00800000&", "&H008080FF&", "&H00800080&",
};

struct PageHead {
    ScreenId list;
    std::optional<ScreenId> player;
    const char *code;       // "": the search screen cannot open the page
    const char *decoration; // stored name in Beeld3, blanks included
    TwipRect box;           // where the decoration stands
    LastButton last;
    const char *info;       // "": no information button
};

CataloguePage pageFrom(const PageHead &head)
{
    CataloguePage page;
    page.listPage = head.list;
    page.playerPage = head.player;
    page.code = text(head.code);
    page.decoration = fileCell(K::Decoration, text(head.decoration));
    page.decorationBox = head.box;
    page.last = head.last;
    page.infoCode = text(head.info);
    return page;
}

SongEntry listEntry(int row, int label, int number, const char *caption, const char *colour, int width)
{
    SongEntry e;
    e.number = QString::number(number);
    e.row = row;
    e.label = labelName(label);
    e.caption = text(caption);
    e.colour = text(colour);
    e.width = width;
    return e;
}

// ---- Sections "4 tot 10 jaar" and "10 tot 100 jaar" ------------------------

enum Sound { G = 1, X = 2, Z = 4 }; // luisteren gewoon, luisteren extra, het lied gezongen

// One song: its files follow the stem pattern (stem.gif, stem2.gif, stem.mid,
// stem2.mid, stem.mp3) for the sounds it has; the sheet music exists where the
// player page shows it.
struct SongRow {
    int label, number;
    const char *caption, *colour;
    int width;
    const char *title, *stem;
    int sounds;
    const char *gewoon = nullptr; // the "luisteren gewoon" file where it breaks the pattern
};

// Button places 1 to 4 (tops 5040, 5760, 6480, 7200), the prompt above them.
PlayerLayout player(std::array<std::optional<PlayerButton>, 4> places, std::optional<int> promptTop,
                    int pictureHeight)
{
    PlayerLayout layout;
    layout.places = places;
    layout.promptTop = promptTop;
    layout.picture = {360, 1320, 3015, pictureHeight};
    layout.sheetMusic = layout.has(B::Noten);
    return layout;
}

CataloguePage songPage(const PageHead &head, const PlayerLayout &layout, std::initializer_list<SongRow> rows)
{
    CataloguePage page = pageFrom(head);
    page.musicToggle = true;
    page.player = layout;
    int row = 0;
    for (const SongRow &r : rows) {
        SongEntry e = listEntry(++row, r.label, r.number, r.caption, r.colour, r.width);
        e.title = text(r.title);
        e.stem = text(r.stem);
        auto put = [&](AssetKind kind, const QString &cell) { e.files[kind] = fileCell(kind, cell); };
        put(K::Picture, e.stem + ".gif");
        if (layout.sheetMusic)
            put(K::SheetMusic, e.stem + "2.gif");
        if (r.sounds & G)
            put(K::NormalTune, r.gewoon ? text(r.gewoon) : e.stem + ".mid");
        if (r.sounds & X)
            put(K::ExtraTune, e.stem + "2.mid");
        if (r.sounds & Z)
            put(K::SungVersion, e.stem + ".mp3");
        page.entries.push_back(std::move(e));
    }
    return page;
}

// Song rows: label, number, caption, colour, width, title, stem, sounds.
std::vector<CataloguePage> fourToTen()
{
    const auto full = player({B::Gewoon, B::Extra, B::Gezongen, B::Noten}, 4440, 2985);
    std::vector<CataloguePage> pages = {
        songPage({S::frm1Graad, S::frm1Luister, "1", "windvogel.gif", {6600, 1320, 5175, 6225}, verder(S::frm1Graad2), "3"},
                 full, {
            {1, 1, "*** Vader Jacob.", "&H00400040&", 3015, "Vader Jacob.", "jacob", G | X | Z},
            {2, 2, "*** Altijd is Kortjakje ziek.", "&H00008000&", 4455, "Altijd is Kortjakje ziek.", "kortjakje", G | X | Z},
            {3, 3, "*** Alle eendjes zwemmen in het water. ", "&H00C00000&", 6855, "Alle eendjes zwemmen in het water.", "eendzwem", G | X | Z},
            {4, 4, "*** Boer, wat zeg je van mijn kippen ?", "&H000040C0&", 6615, "Boer, wat zeg je van mijn kippen ?", "boerwatzeg", X | Z},
            {5, 5, "*** Op een grote paddestoel.", "&H00FF0000&", 5055, "Op een grote paddestoel.", "paddenstoel", G | Z},
            {6, 6, "*** Op een klein stationnetje.", "&H00008080&", 5055, "Op een klein stationnetje.", "kleinstation", G | X | Z},
            {7, 7, "*** Klein, klein kleutertje.", "&H00C000C0&", 4575, "Klein, klein kleutertje.", "kleinkleuter", G | X | Z},
            {8, 8, "*** 'k Zag twee beren broodje smeren.", "&H00800000&", 6495, "'k Zag twee beren broodje smeren.", "2beren", G | Z},
            {9, 9, "*** Er zat een aapje op een stokje.", "&H008080FF&", 5895, "Er zat een aapje op een stokje.", "aapstokje", G | Z},
            {10, 10, "*** Drie maal drie is negen.", "&H00800080&", 4815, "Drie maal drie is negen.", "3maaldrie", X | Z},
        }),
        songPage({S::frm1Graad2, S::frm1Luister2, "2", "wandelen2.gif ", {6600, 1320, 5175, 6225}, verder(S::frm1Graad3), ""},
                 full, {
            {1, 1, "*** Klein soldaatje, groot soldaatje.", "&H00400040&", 6255, "Klein soldaatje, groot soldaatje.", "soldaatje", G | Z},
            {2, 2, "*** Twee emmertjes water halen.", "&H00008000&", 5655, "Twee emmertjes water halen.", "2emmertjes", G | X | Z},
            {3, 3, "*** Hansje Pansje kevertje.", "&H00C00000&", 4695, "Hansje Pansje kevertje.", "hanspans", G | Z},
            {4, 5, "*** Zeg, ken jij de mosselman ?", "&H00FF0000&", 5535, "Zeg, ken jij de mosselman ?", "mosselman", G | X | Z},
            {5, 6, "*** We maken een kringetje.", "&H00008080&", 5055, "We maken een kringetje.", "kringetje", G | Z},
            {6, 7, "*** Zagen, zagen wiede wiede wagen.", "&H00C000C0&", 6615, "Zagen, zagen wiede wiede wagen.", "zagen", G | Z},
            {7, 4, "*** 1-2-3-4 Hoedje van papier.", "&H000040C0&", 5055, "1-2-3-4 Hoedje van papier.", "hoedpapier", X | Z},
            {8, 8, "*** Goedenavond speelman.", "&H00800000&", 4935, "Goedenavond speelman.", "speelman", G | Z},
            {9, 9, "*** Het regent.", "&H008080FF&", 2535, "Het regent.", "hetregent", G | Z},
            {10, 10, "*** Hop ! hop ! hop ! Paardje in galop.", "&H00800080&", 6615, "Hop ! hop ! hop ! Paardje in galop.", "hoppaardje", X | Z},
        }),
        songPage({S::frm1Graad3, S::frm1Luister3, "3", "herfst2.gif", {6840, 1320, 4935, 6225}, verder(S::frm1Graad4), ""},
                 player({std::nullopt, B::Gewoon, B::Gezongen, B::Noten}, 5160, 3705), {
            {1, 1, "*** De kikkertjes.", "&H00400040&", 3015, "De kikkertjes.", "kikkertjes", G | Z},
            {2, 2, "*** Handjes draaien.", "&H00008000&", 3495, "Handjes draaien.", "handjesdraaien", G | Z},
            {3, 3, "*** Klap eens in je handjes.", "&H00C00000&", 4815, "Klap eens in je handjes.", "klaphandjes", G | Z},
            {4, 4, "*** Torentje, torentje bussekruit.", "&H000040C0&", 5655, "Torentje, torentje bussekruit.", "bussekruit", G | Z},
            {5, 5, "*** Daar liep een oude vrouw op straat.", "&H00FF0000&", 6735, "Daar liep een oude vrouw op straat.", "oudevrouw", Z},
            {6, 6, "*** Jan mijne man wou ruiter worden.", "&H00008080&", 6615, "Jan mijne man wou ruiter worden.", "ruiter", Z},
            {7, 7, "*** Toen onze mop een mopje was.", "&H00C000C0&", 6255, "Toen onze mop een mopje was.", "mopje", Z},
            {8, 8, "*** Ikkeltje Kramikkeltje.", "&H00800000&", 4335, "Ikkeltje Kramikkeltje.", "ikkeltje", Z},
            {9, 9, "*** Tussen Keulen en Parijs.", "&H008080FF&", 4935, "Tussen Keulen en Parijs.", "keulenparijs", Z},
            {10, 10, "*** Ik zou zo graag een koeike kopen.", "&H00800080&", 6615, "Ik zou zo graag een koeike kopen.", "koeike", Z},
        }),
        songPage({S::frm1Graad4, S::frm1Luister4, "4", "gras.gif", {6480, 1320, 5295, 6225}, verder(S::frm1Graad5), ""},
                 player({std::nullopt, B::Gezongen, B::Noten, B::Gewoon}, 5160, 3705), {
            {9, 9, "*** Zo gaat de molen. ", "&H00404000&", 3735, "Zo gaat de molen.", "molen", G | Z},
            {2, 2, "*** Juffrouw, wil je de polka leren.", "&H00008000&", 6015, "Juffrouw, wil je de polka leren.", "polkaleren", Z},
            {3, 3, "*** Oze wieze woze. ", "&H00C00000&", 3495, "Oze wieze woze. ", "ozewiezewoze", Z},
            {4, 4, "*** Schaapje, schaapje, heb je witte wol ? ", "&H000040C0&", 7215, "Schaapje, schaapje, heb je witte wol ?", "schaapje", Z},
            {5, 5, "*** Parapluutje.", "&H00FF0000&", 2775, "Parapluutje.", "paraplu", Z},
            {6, 6, "*** Slaap kindje slaap. ", "&H00008080&", 3975, "Slaap kindje slaap.", "slaapkind", Z},
            {7, 7, "*** Twee violen.", "&H00C000C0&", 2895, "Twee violen.", "2violen", Z},
            {8, 8, "*** In Den Haag.", "&H00800000&", 2895, "In Den Haag.", "denhaag", Z},
            {1, 1, "*** Daar reed een boer naar Leuven.", "&H008080FF&", 6255, "Daar reed een boer naar Leuven.", "leuven", Z},
            {10, 10, "*** Poesje Mauw.", "&H00800080&", 3135, "Poesje Mauw.", "poesje", Z},
        }),
        songPage({S::frm1Graad5, S::frm1Luister5, "5", "gieteren.gif", {6480, 1320, 5295, 6225}, sluiten(), ""},
                 player({std::nullopt, B::Extra, B::Gezongen, B::Gewoon}, 5160, 3705), {
            {2, 2, "*** Groen is het gras. ", "&H00404000&", 3615, "Groen is het gras.", "groengras", X | Z},
            {1, 1, "*** Advocaatje.", "&H00008000&", 2655, "Advocaatje.", "advocaatje", X},
            {3, 3, "*** Schuitje varen, theetje drinken.", "&H00C00000&", 6135, "Schuitje varen, theetje drinken.", "schuitje", X | Z},
            {4, 4, "*** De bezem. ", "&H000040C0&", 2415, "De bezem.", "bezem", X},
            {5, 5, "*** Papegaaitje leef je nog ?", "&H00FF0000&", 4935, "Papegaaitje leef je nog ?", "papegaai", G | Z},
            {6, 6, "*** Lammetje.", "&H00008080&", 2415, "Lammetje.", "lammetje", X},
            {7, 7, "*** Ik zei er van Jaap.", "&H00C000C0&", 3615, "Ik zei er van Jaap.", "jaap", X},
            {8, 8, "*** Ik ben een keteltje Dik van Buik.", "&H00800000&", 6135, "Ik ben een keteltje Dik van Buik.", "keteltje", X},
            {9, 9, "*** Moriaantje. ", "&H008080FF&", 2535, "Moriaantje.", "moriaantje", G | X | Z},
            {10, 10, "*** Tikke takke regen.", "&H00800080&", 3855, "Tikke takke regen.", "tikketakke", X},
        }),
    };
    pages.front().promptWidth = 9495;
    return pages;
}

std::vector<CataloguePage> tenToHundred()
{
    std::vector<CataloguePage> pages = {
        songPage({S::frm2Graad, S::frm2Luister, "6", "hondje.gif", {6120, 1320, 5655, 6225}, verder(S::frm2Graad2, Shared), "4"},
                 player({B::Gewoon, B::Extra, B::Gezongen, B::Noten}, 4440, 2985), {
            {1, 1, "*** Hoofd, schouders, knie en teen.", "&H00400040&", 6135, "Hoofd, schouders, knie en teen.", "hoofdschouders", G | X | Z},
            {2, 2, "*** 'k Heb m'n wagen volgeladen.", "&H00008000&", 5895, "'k Heb m'n wagen volgeladen.", "wagenvol", G | X | Z},
            {3, 3, "*** Alles in de wind.", "&H00C00000&", 3495, "Alles in de wind.", "alleswind", G | X | Z},
            {4, 4, "*** Berend Botje.", "&H000040C0&", 3015, "Berend Botje.", "berendbotje", G | X | Z},
            {5, 5, "*** Er zaten zeven kikkertjes.", "&H00FF0000&", 5055, "Er zaten zeven kikkertjes.", "7kikkers", G | X | Z},
            {6, 6, "*** Witte zwanen, zwarte zwanen.", "&H00008080&", 5775, "Witte zwanen, zwarte zwanen.", "wittezwanen", X | Z},
            {7, 7, "*** Daar vaart een man op zee.", "&H00C000C0&", 5295, "Daar vaart een man op zee.", "manopzee", X | Z},
            {8, 8, "*** In Holland staat een huis.", "&H00800000&", 5055, "In Holland staat een huis.", "hollandhuis", G | X | Z},
            {9, 9, "*** Wie gaat er mee ? ", "&H008080FF&", 3855, "Wie gaat er mee ?", "wiegaatmee", X | Z},
            {10, 10, "*** Een Nederlandse Amerikaan.", "&H00800080&", 5655, "Een Nederlandse Amerikaan.", "nedamerikaan", G | X | Z},
        }),
        songPage({S::frm2Graad2, S::frm2Luister2, "7", "vissen.gif", {6960, 1440, 4815, 6105}, verder(S::frm2Graad3), ""},
                 player({B::Extra, B::Gezongen, B::Noten, B::Gewoon}, 4440, 2985), {
            {1, 1, "*** Dat gaat naar Den Bosch toe.", "&H00400040&", 6255, "Dat gaat naar Den Bosch toe.", "denbosch", X | Z},
            {2, 2, "*** In ied're kleine appel.", "&H00008000&", 4575, "In ied're kleine appel.", "kleineappel", X | Z},
            {3, 3, "*** Epompee, pedenee, poedenaska.", "&H00C00000&", 6495, "Epompee, pedenee, poedenaska.", "epompee", X | Z},
            {4, 4, "*** 'k Zou zo graag een ketting rijgen.", "&H00FF0000&", 6615, "'k Zou zo graag een ketting rijgen.", "ketting", X | Z},
            {5, 5, "*** De zevensprong. ", "&H00008080&", 3495, "De zevensprong.", "zevensprong", G | Z},
            {6, 6, "*** Rije, rije, rije.", "&H00C000C0&", 3015, "Rije, rije, rije.", "rijerije", G | Z},
            {7, 7, "*** Hop, Marjanneke.", "&H000040C0&", 3615, "Hop, Marjanneke.", "marjanneke", X | Z},
            {8, 8, "*** Daar was laatst een meisje loos.", "&H00800000&", 6135, "Daar was laatst een meisje loos.", "meisjeloos", G | X | Z},
            {9, 9, "*** Al wie daar zegt, de reus die komt. ", "&H008080FF&", 6615, "Al wie daar zegt, de reus die komt.", "reuskomt", G},
            {10, 10, "*** Al die willen te kaap'ren varen.", "&H00800080&", 5895, "Al die willen te kaap'ren varen.", "kaaprenvaren", X},
        }),
        songPage({S::frm2Graad3, S::frm2Luister3, "8", "hond.gif", {6360, 1320, 5415, 6225}, verder(S::frm2Graad4), ""},
                 player({std::nullopt, B::Gewoon, B::Extra, B::Gezongen}, 5160, 3705), {
            {1, 1, "*** Daar kwam ene boer van Zwitserland.", "&H00400040&", 7095, "Daar kwam ene boer van Zwitserland.", "zwitserland", Z},
            {2, 2, "*** M'n tante uit Marokko.", "&H00008000&", 4575, "M'n tante uit Marokko.", "tantemarokko", G | X},
            {3, 3, "*** Zeg Roodkapje.", "&H00C00000&", 3375, "Zeg Roodkapje.", "roodkapje", X},
            {4, 4, "*** Roodborstje tikt tegen het raam. ", "&H00FF0000&", 6255, "Roodborstje tikt tegen het raam.", "roodborstje", Z},
            {5, 5, "*** Zeg moeder waar is Jan ?", "&H00008080&", 5175, "Zeg moeder waar is Jan ?", "waarisjan", G | X},
            {6, 6, "*** De zilvervloot.", "&H00C000C0&", 3255, "De zilvervloot.", "zilvervloot", X},
            {7, 7, "*** Drie schuintamboers.", "&H000040C0&", 4455, "Drie schuintamboers.", "3schuin", G | X},
            {8, 8, "*** Catootje.", "&H00800000&", 2295, "Catootje.", "catootje", G},
            {9, 9, "*** De stoker en de machinist.", "&H008080FF&", 5175, "De stoker en de machinist.", "stoker", X},
            {10, 10, "*** De koning van Siam.", "&H00800080&", 4215, "De koning van Siam.", "koningsiam", G | X},
        }),
        songPage({S::frm2Graad4, S::frm2Luister4, "9", "zandbak.gif", {5520, 1320, 6255, 6225}, sluiten(), ""},
                 player({B::Gewoon, std::nullopt, std::nullopt, std::nullopt}, std::nullopt, 3585), {
            {1, 1, "*** Allen die willen naar Island gaan.", "&H00400040&", 6495, "Allen die willen naar Island gaan.", "island", G, "Geluid2\\island2.mid"},
            {2, 2, "*** Vier weverkens.", "&H00008000&", 3375, "Vier weverkens.", "4weverkens", G},
            {3, 3, "*** Onder moeders paraplu.", "&H00C00000&", 4815, "Onder moeders paraplu.", "moedersparaplu", G, "Geluid2\\moedersparaplu2.mid"},
            {4, 4, "*** Dubbele Jan.", "&H000040C0&", 2895, "Dubbele Jan.", "dubbeljan", G},
            {5, 5, "*** Grote Banaan uit Afrika.", "&H00FF0000&", 4935, "Grote Banaan uit Afrika.", "banaan", G},
            {6, 6, "*** Een haaienbruiloft.", "&H00008080&", 4095, "Een haaienbruiloft.", "haaienbruiloft", G, "Geluid2\\haaienbruiloft2.mid"},
            {7, 7, "*** Elsje Fiederelsje.", "&H00C000C0&", 3735, "Elsje Fiederelsje.", "elsje", G},
            {8, 8, "*** Die winter is vergangen.", "&H00800000&", 4815, "Die winter is vergangen.", "wintervergangen", G},
            {9, 9, "*** Herfst, wat heb je te koop.", "&H008080FF&", 5175, "Herfst, wat heb je te koop.", "herfst", G, "Geluid2\\herfst2.mid"},
            {10, 10, "*** Piet de smeerpoets.", "&H00800080&", 4215, "Piet de smeerpoets.", "smeerpoets", G, "Geluid2\\smeerpoets2.mid"},
        }),
    };
    pages.front().playerReturnsToShared = true;
    return pages;
}

// ---- Section "kind voor kind" ----------------------------------------------

// A song's picture is Beeld3\stem.gif and its tune Geluid6\stem.mid. A song
// that plays in place has only its caption and its tune.
constexpr bool InPlace = true;
struct KindRow {
    int label, number;
    const char *caption, *colour;
    int width;
    const char *title, *stem;
    bool inPlace = false;
};

CataloguePage kindPage(const PageHead &head, std::initializer_list<KindRow> rows)
{
    CataloguePage page = pageFrom(head);
    page.musicToggle = true;
    page.playerReturnsToShared = true;
    page.player.picture = {360, 1320, 3135, 5985};
    page.player.playsOnOpen = true;
    int row = 0;
    for (const KindRow &r : rows) {
        SongEntry e = listEntry(++row, r.label, r.number, r.caption, r.colour, r.width);
        const QString stem = text(r.stem);
        e.files[K::KindTune] = fileCell(K::KindTune, stem + ".mid");
        if (r.inPlace) {
            e.playsInPlace = true;
        } else {
            e.title = text(r.title);
            e.stem = stem;
            e.files[K::Picture] = fileCell(K::Picture, "Beeld3\\" + stem + ".gif");
        }
        page.entries.push_back(std::move(e));
    }
    return page;
}

// Song rows: label, number, caption, colour, width, title, stem.
std::vector<CataloguePage> kindVoorKind()
{
    return {
        kindPage({S::frmKinderen, S::frm4Luister, "", "tekenen.gif", {4200, 1200, 7575, 6345}, verder(S::frmKinderen2), "9"}, {
            {1, 1, "*** Ik heb zo waanzinnig gedroomd.", "&H00400040&", 6255, "Ik heb zo waanzinnig gedroomd.", "waanzinnig"},
            {2, 2, "*** Op een onbewoond eiland.", "&H00008000&", 5295, "Op een onbewoond eiland.", "eiland"},
            {3, 3, "*** Meidengroep.", "&H00C00000&", 3015, "Meidengroep.", "meidengroep"},
            {4, 4, "*** Vuur en vlam.", "&H000040C0&", 3015, "Vuur en vlam.", "vuurvlam"},
            {5, 5, "*** Groen.", "&H00FF0000&", 1815, "Groen.", "groen"},
            {6, 6, "*** Zusje van mijn zus.", "&H00008080&", 3975, "Zusje van mijn zus.", "zuszus"},
            {7, 7, "*** Ik word miljonair.", "&H00C000C0&", 3615, "Ik word miljonair.", "miljonair"},
            {8, 8, "*** Alles van paarden.", "&H00800000&", 3855, "Alles van paarden.", "paarden"},
            {9, 9, "*** Miepie.", "&H008080FF&", 1935, "Miepie.", "miepie"},
            {10, 10, "*** M'n oma.", "&H00800080&", 2175, "M'n oma.", "mijnoma"},
        }),
        kindPage({S::frmKinderen2, S::frm4Luister2, "", "tekenen2.gif", {4440, 2040, 7335, 5505}, sluiten(), ""}, {
            {1, 1, "*** Als ik de baas zou zijn van het journaal.", "&H00004000&", 7455, "Als ik de baas zou zijn van het journaal.", "journaal"},
            {4, 4, "*** Hij kan niet tegen zijn verlies.", "&H000040C0&", 5655, "Hij kan niet tegen zijn verlies.", "verlies"},
            {3, 3, "*** Hiep hiep hoera.", "&H00C00000&", 3375, "Hiep hiep hoera.", "hiephiep"},
            {7, 7, "*** Hahaha je vader.", "&H00C000C0&", 3495, "Hahaha je vader.", "vader"},
            {5, 5, "*** Make-up.", "&H00FF0000&", 2295, "Make-up.", "makeup"},
            {6, 6, "*** Mijn boom.", "&H00008080&", 2655, "Mijn boom.", "mijnboom"},
            {2, 2, "*** Zomaar.....", "&H00008000&", 2415, "Zomaar.....", "zomaar"},
            {8, 8, "*** Wakker met een wijs.", "&H00800000&", 4335, "Wakker met een wijs.", "wakker"},
            {9, 9, "*** Beer.", "&H008080FF&", 1455, nullptr, "beer", InPlace},
            {10, 10, "*** Ben je betoeterd ?", "&H00800080&", 3735, nullptr, "betoeterd", InPlace},
        }),
    };
}

// ---- Section "leuke deuntjes" ----------------------------------------------

// Tunes play on their list page. Row, label and number agree and the colours
// are the palette's; the tune lies in Geluid4.
struct TuneRow {
    const char *caption;
    int width;
    const char *tune;
};

CataloguePage tunePage(const PageHead &head, std::initializer_list<TuneRow> rows)
{
    CataloguePage page = pageFrom(head);
    page.player.picture = {};
    int row = 0;
    for (const TuneRow &r : rows) {
        ++row;
        SongEntry e = listEntry(row, row, row, r.caption, palette[row - 1], r.width);
        const QString tune = text(r.tune);
        e.stem = tune.chopped(4); // without ".mid"
        e.files[K::Tune] = fileCell(K::Tune, tune);
        page.entries.push_back(std::move(e));
    }
    return page;
}

// Tune rows: caption, width, tune.
std::vector<CataloguePage> tunes()
{
    return {
        tunePage({S::frmDeuntje1, std::nullopt, "17", "fiets.gif", {4920, 1200, 6855, 6345}, verder(S::frmDeuntje2), "5"}, {
            {"*** 'k Heb een stuiver.", 3735, "stuiver.mid"},
            {"*** Mijn hoed heeft 4 deukjes.", 5055, "mijnhoed.mid"},
            {"*** Notte Belle.", 2535, "nottebelle.mid"},
            {"*** Poffertjes eten.", 3135, "poffertjes.mid"},
            {"*** Vlieg op, dikke vlieg.", 4095, "dikkevlieg.mid"},
            {"*** Mara Maroesjka.", 3375, "maroesjka.mid"},
            {"*** Do re mi.", 2055, "doremi.mid"},
            {"*** Drie dwaze heksen.", 3855, "3heksen.mid"},
            {"*** Zeg Juf.", 1935, "zegjuf.mid"},
            {"*** Helikopter.", 2415, "helikopter.mid"},
        }),
        tunePage({S::frmDeuntje2, std::nullopt, "18", "school.gif", {5160, 1320, 6615, 6225}, verder(S::frmDeuntje3), ""}, {
            {"*** Er liep een aardig meisje.", 4935, "meisje.mid"},
            {"*** Noorse bruiloft.", 3255, "bruiloft.mid"},
            {"*** Olie bambolie.", 3015, "bambolie.mid"},
            {"*** Vertel eens, vlinder.", 3975, "vlinder.mid"},
            {"*** Rood zijn de kersen.", 4095, "kersen.mid"},
            {"*** Kwek kwek kwek.", 3495, "kwekkwek.mid"},
            {"*** Zie je de zon ?", 3015, "zon.mid"},
            {"*** De eekhoorn.", 2895, "eekhoorn.mid"},
            {"*** Keukenconcert.", 3255, "keuken.mid"},
            {"*** De spin.", 1935, "spin.mid"},
        }),
        tunePage({S::frmDeuntje3, std::nullopt, "19", "schommel.gif", {6120, 1200, 5655, 6345}, verder(S::frmDeuntje4), ""}, {
            {"*** Buiten is er wind en regen.", 5175, "windregen.mid"},
            {"*** Een ezel balkte noten na.", 4935, "ezel.mid"},
            {"*** Kling Klang Klokkenklank.", 5055, "klingklang.mid"},
            {"*** Napoleon.", 2295, "napoleon.mid"},
            {"*** Mannetje Boe.", 3015, "mannetjeboe.mid"},
            {"*** De markt.", 2175, "markt.mid"},
            {"*** Er was een oorlogsschip.", 4935, "oorlogschip.mid"},
            {"*** Het circus.", 2415, "circus.mid"},
            {"*** Zeurenikske.", 2775, "zeurenikske.mid"},
            {"*** Voorbij is weer de winter.", 4935, "winter.mid"},
        }),
        tunePage({S::frmDeuntje4, std::nullopt, "20", "sneeuwpop.gif", {6600, 1200, 5175, 5745}, sluiten(), ""}, {
            {"*** De bolletjes.", 2655, "bolletjes.mid"},
            {"*** Ik zie een bode graven.", 4575, "bodegraven.mid"},
            {"*** Hoy ahoy.", 2295, "ahoy.mid"},
            {"*** Krik krak.", 2175, "krikkrak.mid"},
            {"*** Acht kleine vogeltjes.", 4215, "8vogeltjes.mid"},
            {"*** Pinda.", 1695, "pinda.mid"},
            {"*** De autobus.", 2655, "autobus.mid"},
            {"*** In die grote stad Zaltbommel.", 5535, "zaltbommel.mid"},
            {"*** In de kelder zit een muisje.", 5175, "muisje.mid"},
            {"*** In Amsterdam daar staat een huis.", 6375, "amsterdam.mid"},
        }),
    };
}

} // namespace

std::vector<CatalogueSection> buildCatalogueSections()
{
    return {
        {1, QStringLiteral("4 tot 10 jaar"), fourToTen()},
        {2, QStringLiteral("10 tot 100 jaar"), tenToHundred()},
        {3, QStringLiteral("kind voor kind"), kindVoorKind()},
        {4, QStringLiteral("leuke deuntjes"), tunes()},
    };
}

} // namespace liedolo
