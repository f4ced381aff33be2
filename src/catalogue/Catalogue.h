#pragma once

#include "AssetPath.h"
#include "Design.h"
#include "ScreenId.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <array>
#include <map>
#include <optional>
#include <vector>

namespace liedolo {

// "1" to "10": the key of a song within its page pair, always compared as text.
using SongNumber = QString;
// The code by which the search screen opens a list page ("1".."9", "17".."20").
using PageCode = QString;

// The buttons a player page can carry in its column of four places.
enum class PlayerButton {
    Gewoon,   // "luisteren gewoon"  -> NormalTune
    Extra,    // "luisteren extra"   -> ExtraTune
    Gezongen, // "het lied gezongen" -> SungVersion
    Noten,    // "het notenblad" / "de liedjestekst" (one place for both)
};
std::optional<AssetKind> soundKindOf(PlayerButton button);

struct SongEntry {
    SongNumber number; // written to txtLied
    int row = 0;       // 1 (top) .. 10
    QString label;     // "lbl01".."lbl10"
    QString caption;   // list caption, begins with "*** "
    QString colour;    // "&H00BBGGRR&"
    int width = 0;     // title label width in twips
    QString title;     // player page title; empty where the song has none
    QString stem;      // key of the song's content (lyrics); empty where none
    std::map<AssetKind, AssetFile> files;
    bool playsInPlace = false; // kind voor kind page 2, songs 9 and 10

    std::optional<AssetFile> file(AssetKind kind) const;
    bool has(AssetKind kind) const { return files.count(kind) != 0; }
    // Lyrics text with CR LF line ends; empty when the song has none.
    QString lyrics() const;
};

// How a player page lays out its buttons, prompt and picture.
struct PlayerLayout {
    std::array<std::optional<PlayerButton>, 4> places; // top to bottom
    std::optional<int> promptTop;                      // none: no prompt label
    TwipRect picture{360, 1320, 3015, 2985};
    bool sheetMusic = false;
    bool playsOnOpen = false; // kind voor kind player pages

    bool has(PlayerButton button) const;
    // Top of button place 0..3, from the player's screen layout.
    static int placeTop(int place);
};

struct LastButton {
    QString caption; // "&Verder" or "&Sluiten"
    ScreenId target;
    bool targetShared = false; // frm2Graad -> shared frm2Graad2
};

struct CataloguePage {
    ScreenId listPage;
    std::optional<ScreenId> playerPage;
    PageCode code;        // empty: none
    AssetFile decoration; // in Beeld3; the stored name may end in a blank
    TwipRect decorationBox;
    int promptWidth = 9255; // the list layout's prompt width unless the page has its own
    LastButton last;
    QString infoCode;                   // its code in the information's ReturnCodes; empty: no " INFO &LIEDOLO" button
    bool musicToggle = false;           // "&MUZIEK AAN/UIT"
    bool playerReturnsToShared = false; // player "&Sluiten" shows the shared list page
    PlayerLayout player;
    QSize
        markerSize; // twips (width, height) of the note markers beside titles that play on the page; empty: no markers
    QString notePicture; // resource path of the markers' picture, e.g. ":/pictures/noot1.png"; empty: markers without a
                         // picture
    std::vector<SongEntry> entries; // in row order

    const SongEntry *entry(const SongNumber &number) const;
};

// The codes by which the information screen (txtInfo) and the help screen
// (txtHelp) find their way back: the code each screen that opens them
// writes, and the screen a code brings back when they close.
class ReturnCodes {
public:
    void add(const QString &code, ScreenId screen) { m_codes.emplace_back(code, screen); }
    QString codeFor(ScreenId opener) const; // empty: that screen writes none
    std::optional<ScreenId> screenFor(const QString &code) const;

private:
    std::vector<std::pair<QString, ScreenId>> m_codes;
};

struct CatalogueSection {
    int number = 0;      // 1..4 as the catalogue numbers them
    QString menuCaption; // "4 tot 10 jaar", ...
    std::vector<CataloguePage> pages;
};

class SongCatalogue {
public:
    static const SongCatalogue &instance();

    const std::vector<CatalogueSection> &sections() const { return m_sections; }
    const CataloguePage *pageByScreen(ScreenId id) const; // list or player page
    const CataloguePage *pageByCode(const PageCode &code) const;
    const SongEntry *entry(const CataloguePage &page, const SongNumber &number) const;
    std::optional<AssetFile> file(const SongEntry &entry, AssetKind kind) const;
    QString assetPath(AssetKind kind, const AssetFile &file) const;

    // The background music file and the picture of the start, menu and goodbye screens.
    static AssetFile backgroundMusic() { return instance().m_backgroundMusic; }
    static AssetFile startPicture() { return instance().m_startPicture; }

    // Where the information and the help screen return to.
    static const ReturnCodes &infoReturns() { return instance().m_infoReturns; }
    static const ReturnCodes &helpReturns() { return instance().m_helpReturns; }

    explicit SongCatalogue(std::vector<CatalogueSection> sections, AssetFile backgroundMusic = {},
                           AssetFile startPicture = {}, ReturnCodes infoReturns = {}, ReturnCodes helpReturns = {});

private:
    std::vector<CatalogueSection> m_sections;
    AssetFile m_backgroundMusic, m_startPicture;
    ReturnCodes m_infoReturns, m_helpReturns;
};

// Reads a catalogue document (content/catalogue.json is compiled into the
// program and read by instance()); a malformed one throws json::Error naming
// the place of the fault.
SongCatalogue parseCatalogue(const QByteArray &json, const QString &source);

} // namespace liedolo
