// Prints the whole song catalogue as JSON on stdout, for checking the content
// tables by eye or by script.

#include "Catalogue.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using namespace liedolo;

namespace {

QString kindName(AssetKind kind)
{
    switch (kind) {
    case AssetKind::Picture: return QStringLiteral("Picture");
    case AssetKind::SheetMusic: return QStringLiteral("SheetMusic");
    case AssetKind::Decoration: return QStringLiteral("Decoration");
    case AssetKind::NormalTune: return QStringLiteral("NormalTune");
    case AssetKind::ExtraTune: return QStringLiteral("ExtraTune");
    case AssetKind::SungVersion: return QStringLiteral("SungVersion");
    case AssetKind::Tune: return QStringLiteral("Tune");
    case AssetKind::KindTune: return QStringLiteral("KindTune");
    case AssetKind::BackgroundMusic: return QStringLiteral("BackgroundMusic");
    case AssetKind::SongIndex: return QStringLiteral("SongIndex");
    }
    return {};
}

QString buttonCaption(PlayerButton button)
{
    switch (button) {
    case PlayerButton::Gewoon: return QStringLiteral("luisteren gewoon");
    case PlayerButton::Extra: return QStringLiteral("luisteren extra");
    case PlayerButton::Gezongen: return QStringLiteral("het lied gezongen");
    case PlayerButton::Noten: return QStringLiteral("het notenblad");
    }
    return {};
}

QJsonObject fileJson(AssetKind kind, const AssetFile &file)
{
    QString trimmed = file.name;
    while (trimmed.endsWith(QLatin1Char(' ')))
        trimmed.chop(1);
    return {{"kind", kindName(kind)},
            {"folder", file.folder},
            {"name", file.name},
            {"file", trimmed},
            {"base", isPictureKind(kind) ? "program" : "current"}};
}

QJsonArray rectJson(const TwipRect &r) { return {r.left, r.top, r.width, r.height}; }

QJsonValue orNull(const QString &s) { return s.isEmpty() ? QJsonValue() : QJsonValue(s); }

QJsonObject entryJson(const SongEntry &e)
{
    QJsonArray files;
    for (const auto &[kind, file] : e.files)
        files.append(fileJson(kind, file));
    return {{"number", e.number},
            {"row", e.row},
            {"label", e.label},
            {"caption", e.caption},
            {"colour", e.colour},
            {"width", e.width},
            {"title", orNull(e.title)},
            {"stem", orNull(e.stem)},
            {"playsInPlace", e.playsInPlace},
            {"files", files},
            {"hasLyrics", !e.lyrics().isEmpty()}};
}

QJsonObject pageJson(const CataloguePage &p)
{
    QJsonArray buttons;
    for (const auto &place : p.player.places)
        buttons.append(place ? QJsonValue(buttonCaption(*place)) : QJsonValue());
    QJsonArray entries;
    for (const SongEntry &e : p.entries)
        entries.append(entryJson(e));
    QJsonValue player;
    if (p.playerPage) {
        player = QJsonObject{{"promptTop", p.player.promptTop ? QJsonValue(*p.player.promptTop) : QJsonValue()},
                             {"picture", rectJson(p.player.picture)},
                             {"playsOnOpen", p.player.playsOnOpen},
                             {"returnsToShared", p.playerReturnsToShared}};
    }
    return {{"listPage", screenName(p.listPage)},
            {"playerPage", p.playerPage ? QJsonValue(screenName(*p.playerPage)) : QJsonValue()},
            {"code", orNull(p.code)},
            {"decoration", fileJson(AssetKind::Decoration, p.decoration)},
            {"decorationBox", rectJson(p.decorationBox)},
            {"promptWidth", p.promptWidth},
            {"lastButton", QJsonObject{{"caption", p.last.caption},
                                       {"target", screenName(p.last.target)},
                                       {"shared", p.last.targetShared}}},
            {"infoCode", orNull(p.infoCode)},
            {"musicToggle", p.musicToggle},
            {"playerButtons", buttons},
            {"sheetMusic", p.player.sheetMusic},
            {"player", player},
            {"entries", entries}};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QJsonArray sections;
    for (const CatalogueSection &s : SongCatalogue::instance().sections()) {
        QJsonArray pages;
        for (const CataloguePage &p : s.pages)
            pages.append(pageJson(p));
        sections.append(QJsonObject{{"number", s.number}, {"menuCaption", s.menuCaption}, {"pages", pages}});
    }
    const QJsonArray extra = {fileJson(AssetKind::BackgroundMusic, SongCatalogue::backgroundMusic()),
                              fileJson(AssetKind::Decoration, SongCatalogue::startPicture())};
    const QByteArray json =
        QJsonDocument(QJsonObject{{"sections", sections}, {"extraFiles", extra}}).toJson(QJsonDocument::Indented);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    return 0;
}
