#include "Catalogue.h"

#include "JsonReader.h"
#include "Layout.h"
#include "LyricsData.h"

namespace liedolo {

QColor parseColour(const QString &text)
{
    // "&H00BBGGRR&": the low byte is red, then green, then blue.
    QString digits = text;
    if (digits.startsWith(QLatin1String("&H"), Qt::CaseInsensitive))
        digits = digits.mid(2);
    if (digits.endsWith(QLatin1Char('&')))
        digits.chop(1);
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok)
        return {};
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

std::optional<AssetKind> soundKindOf(PlayerButton button)
{
    switch (button) {
    case PlayerButton::Gewoon: return AssetKind::NormalTune;
    case PlayerButton::Extra: return AssetKind::ExtraTune;
    case PlayerButton::Gezongen: return AssetKind::SungVersion;
    case PlayerButton::Noten: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<AssetFile> SongEntry::file(AssetKind kind) const
{
    auto it = files.find(kind);
    if (it == files.end())
        return std::nullopt;
    return it->second;
}

QString SongEntry::lyrics() const { return stem.isEmpty() ? QString() : lyricsFor(stem); }

int PlayerLayout::placeTop(int place)
{
    const ScreenLayout &player = screenLayout(QStringLiteral("player"));
    return player.number(QStringLiteral("firstPlaceTop")) + player.number(QStringLiteral("placeSpacing")) * place;
}

bool PlayerLayout::has(PlayerButton button) const
{
    return std::find(places.begin(), places.end(), button) != places.end();
}

const SongEntry *CataloguePage::entry(const SongNumber &number) const
{
    for (const SongEntry &e : entries)
        if (e.number == number)
            return &e;
    return nullptr;
}

QString ReturnCodes::codeFor(ScreenId opener) const
{
    for (const auto &[code, screen] : m_codes)
        if (screen == opener)
            return code;
    return {};
}

std::optional<ScreenId> ReturnCodes::screenFor(const QString &code) const
{
    for (const auto &[known, screen] : m_codes)
        if (known == code)
            return screen;
    return std::nullopt;
}

SongCatalogue::SongCatalogue(std::vector<CatalogueSection> sections, AssetFile backgroundMusic, AssetFile startPicture,
                             ReturnCodes infoReturns, ReturnCodes helpReturns)
    : m_sections(std::move(sections))
    , m_backgroundMusic(std::move(backgroundMusic))
    , m_startPicture(std::move(startPicture))
    , m_infoReturns(std::move(infoReturns))
    , m_helpReturns(std::move(helpReturns))
{}

const SongCatalogue &SongCatalogue::instance()
{
    static const SongCatalogue catalogue = parseCatalogue(
        json::readResource(QStringLiteral(":/content/catalogue.json")), QStringLiteral("content/catalogue.json"));
    return catalogue;
}

const CataloguePage *SongCatalogue::pageByScreen(ScreenId id) const
{
    for (const CatalogueSection &section : m_sections)
        for (const CataloguePage &page : section.pages)
            if (page.listPage == id || page.playerPage == id)
                return &page;
    return nullptr;
}

const CataloguePage *SongCatalogue::pageByCode(const PageCode &code) const
{
    if (code.isEmpty())
        return nullptr;
    for (const CatalogueSection &section : m_sections)
        for (const CataloguePage &page : section.pages)
            if (page.code == code)
                return &page;
    return nullptr;
}

const SongEntry *SongCatalogue::entry(const CataloguePage &page, const SongNumber &number) const
{
    return page.entry(number);
}

std::optional<AssetFile> SongCatalogue::file(const SongEntry &entry, AssetKind kind) const { return entry.file(kind); }

QString SongCatalogue::assetPath(AssetKind kind, const AssetFile &file) const { return liedolo::assetPath(kind, file); }

} // namespace liedolo
