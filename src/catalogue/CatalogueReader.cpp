// Reads the catalogue document into the catalogue's structures. Files are
// written as the content tables write them: a bare name lies in the usual
// folder of its kind, "Folder\name" in the folder named.

#include "Catalogue.h"
#include "JsonReader.h"
#include "Layout.h"

#include <QRegularExpression>

namespace liedolo {

namespace {

using json::Node;

const std::map<QString, AssetKind> &kindsByName()
{
    static const std::map<QString, AssetKind> kinds = {
        {QStringLiteral("Picture"), AssetKind::Picture},         {QStringLiteral("SheetMusic"), AssetKind::SheetMusic},
        {QStringLiteral("NormalTune"), AssetKind::NormalTune},   {QStringLiteral("ExtraTune"), AssetKind::ExtraTune},
        {QStringLiteral("SungVersion"), AssetKind::SungVersion}, {QStringLiteral("Tune"), AssetKind::Tune},
        {QStringLiteral("KindTune"), AssetKind::KindTune},
    };
    return kinds;
}

std::optional<PlayerButton> buttonNamed(const Node &node)
{
    if (node.isNull())
        return std::nullopt; // an empty place
    static const std::map<QString, PlayerButton> buttons = {
        {QStringLiteral("gewoon"), PlayerButton::Gewoon},
        {QStringLiteral("extra"), PlayerButton::Extra},
        {QStringLiteral("gezongen"), PlayerButton::Gezongen},
        {QStringLiteral("noten"), PlayerButton::Noten},
    };
    const auto it = buttons.find(node.text());
    if (it == buttons.end())
        node.fail(
            QStringLiteral("\"%1\" is not a player button (gewoon, extra, gezongen, noten or null)").arg(node.text()));
    return it->second;
}

AssetFile fileCell(AssetKind kind, const Node &node)
{
    const QString cell = node.text();
    if (cell.trimmed().isEmpty())
        node.fail(QStringLiteral("a file name is empty"));
    const qsizetype slash = cell.indexOf(QLatin1Char('\\'));
    if (slash < 0)
        return {usualFolder(kind), cell};
    return {cell.left(slash), cell.mid(slash + 1)};
}

ScreenId screenNamed(const Node &node)
{
    const auto id = screenFromName(node.text());
    if (!id)
        node.fail(QStringLiteral("\"%1\" is not a screen").arg(node.text()));
    return *id;
}

TwipRect rectOf(const Node &node)
{
    const auto v = node.items(4);
    return {v[0].integer(), v[1].integer(), v[2].integer(), v[3].integer()};
}

QString optionalText(const Node &object, const char *key)
{
    const auto found = object.find(QString::fromLatin1(key));
    return found ? found->text() : QString();
}

bool optionalFlag(const Node &object, const char *key)
{
    const auto found = object.find(QString::fromLatin1(key));
    return found && found->boolean();
}

SongEntry readEntry(const Node &node)
{
    node.allowOnly({"row", "label", "number", "caption", "colour", "width", "title", "stem", "playsInPlace", "files"});
    SongEntry e;
    e.row = node.at(QStringLiteral("row")).integer();
    e.label = node.at(QStringLiteral("label")).text();
    e.number = node.at(QStringLiteral("number")).text();
    e.caption = node.at(QStringLiteral("caption")).text();
    e.colour = node.at(QStringLiteral("colour")).text();
    e.width = node.at(QStringLiteral("width")).integer();
    e.title = optionalText(node, "title");
    e.stem = optionalText(node, "stem");
    e.playsInPlace = optionalFlag(node, "playsInPlace");
    for (const auto &[kindName, cell] : node.at(QStringLiteral("files")).members()) {
        const auto kind = kindsByName().find(kindName);
        if (kind == kindsByName().end())
            cell.fail(QStringLiteral("\"%1\" is not a kind of song file").arg(kindName));
        e.files[kind->second] = fileCell(kind->second, cell);
    }
    return e;
}

PlayerLayout readPlayer(const Node &node)
{
    node.allowOnly({"places", "promptTop", "picture", "playsOnOpen"});
    PlayerLayout player;
    const auto places = node.at(QStringLiteral("places")).items(qsizetype(player.places.size()));
    for (size_t i = 0; i < places.size(); ++i)
        player.places[i] = buttonNamed(places[i]);
    if (auto top = node.find(QStringLiteral("promptTop")))
        player.promptTop = top->integer();
    player.picture = rectOf(node.at(QStringLiteral("picture")));
    player.sheetMusic = player.has(PlayerButton::Noten);
    player.playsOnOpen = optionalFlag(node, "playsOnOpen");
    return player;
}

LastButton readLastButton(const Node &node)
{
    node.allowOnly({"caption", "target", "shared"});
    return {node.at(QStringLiteral("caption")).text(), screenNamed(node.at(QStringLiteral("target"))),
            optionalFlag(node, "shared")};
}

QSize sizeOf(const Node &node)
{
    const auto v = node.items(2);
    const QSize size(v[0].integer(), v[1].integer());
    if (size.width() <= 0 || size.height() <= 0)
        node.fail(QStringLiteral("a size must be two positive numbers"));
    return size;
}

// The note picture is painted at build time from its name and pixel size and
// compiled in under :/pictures; the program needs only its resource path.
QString notePictureOf(const Node &node)
{
    node.allowOnly({"name", "pixels"});
    const Node name = node.at(QStringLiteral("name"));
    static const QRegularExpression plainName(QStringLiteral("^[a-z0-9_]+\\.png$"));
    if (!plainName.match(name.text()).hasMatch())
        name.fail(QStringLiteral("\"%1\" is not a note picture's file name (lower case, .png)").arg(name.text()));
    sizeOf(node.at(QStringLiteral("pixels")));
    return QStringLiteral(":/pictures/") + name.text();
}

CataloguePage readPage(const Node &node)
{
    node.allowOnly({"listPage", "playerPage", "code", "decoration", "decorationBox", "promptWidth", "last",
                    "musicToggle", "playerReturnsToShared", "player", "entries", "markerSize", "notePicture"});
    CataloguePage page;
    page.listPage = screenNamed(node.at(QStringLiteral("listPage")));
    if (auto player = node.find(QStringLiteral("playerPage")))
        page.playerPage = screenNamed(*player);
    page.code = optionalText(node, "code");
    page.decoration = fileCell(AssetKind::Decoration, node.at(QStringLiteral("decoration")));
    page.decorationBox = rectOf(node.at(QStringLiteral("decorationBox")));
    const auto promptWidth = node.find(QStringLiteral("promptWidth"));
    page.promptWidth = promptWidth ? promptWidth->integer()
                                   : screenLayout(QStringLiteral("list")).element(QStringLiteral("Label1")).rect.width;
    page.last = readLastButton(node.at(QStringLiteral("last")));
    page.musicToggle = optionalFlag(node, "musicToggle");
    page.playerReturnsToShared = optionalFlag(node, "playerReturnsToShared");
    if (auto player = node.find(QStringLiteral("player")))
        page.player = readPlayer(*player);
    else
        page.player.picture = {}; // the page plays its entries itself
    for (const Node &entry : node.at(QStringLiteral("entries")).items())
        page.entries.push_back(readEntry(entry));
    if (auto marker = node.find(QStringLiteral("markerSize")))
        page.markerSize = sizeOf(*marker);
    if (auto picture = node.find(QStringLiteral("notePicture"))) {
        if (page.markerSize.isEmpty())
            picture->fail(QStringLiteral("a note picture needs a markerSize to be shown in"));
        page.notePicture = notePictureOf(*picture);
    }
    return page;
}

CatalogueSection readSection(const Node &node)
{
    node.allowOnly({"number", "menuCaption", "pages"});
    CatalogueSection section;
    section.number = node.at(QStringLiteral("number")).integer();
    section.menuCaption = node.at(QStringLiteral("menuCaption")).text();
    for (const Node &page : node.at(QStringLiteral("pages")).items())
        section.pages.push_back(readPage(page));
    return section;
}

// A table of return codes: each code names the screen it brings back; a
// screen has one code at most, and a code one screen.
ReturnCodes readReturnCodes(const Node &node)
{
    ReturnCodes codes;
    for (const auto &[code, screen] : node.members()) {
        const ScreenId id = screenNamed(screen);
        if (codes.screenFor(code) || !codes.codeFor(id).isEmpty())
            screen.fail(QStringLiteral("code \"%1\" or its screen is given twice").arg(code));
        codes.add(code, id);
    }
    return codes;
}

// The list pages that open the information screen carry their code.
void giveInfoCodes(std::vector<CatalogueSection> &sections, const ReturnCodes &infoReturns)
{
    for (CatalogueSection &section : sections)
        for (CataloguePage &page : section.pages)
            page.infoCode = infoReturns.codeFor(page.listPage);
}

} // namespace

SongCatalogue parseCatalogue(const QByteArray &bytes, const QString &source)
{
    const Node top = json::parse(bytes, source);
    top.allowOnly({"comment", "backgroundMusic", "startPicture", "returnCodes", "sections"});
    std::vector<CatalogueSection> sections;
    for (const Node &section : top.at(QStringLiteral("sections")).items())
        sections.push_back(readSection(section));
    const Node returns = top.at(QStringLiteral("returnCodes"));
    returns.allowOnly({"comment", "txtInfo", "txtHelp"});
    ReturnCodes infoReturns = readReturnCodes(returns.at(QStringLiteral("txtInfo")));
    giveInfoCodes(sections, infoReturns);
    return SongCatalogue(std::move(sections),
                         fileCell(AssetKind::BackgroundMusic, top.at(QStringLiteral("backgroundMusic"))),
                         fileCell(AssetKind::Decoration, top.at(QStringLiteral("startPicture"))),
                         std::move(infoReturns), readReturnCodes(returns.at(QStringLiteral("txtHelp"))));
}

} // namespace liedolo
