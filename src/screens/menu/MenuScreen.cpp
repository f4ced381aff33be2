#include "MenuScreen.h"

#include "Navigator.h"

namespace liedolo {

namespace {
struct SectionButton {
    const char *name;
    int section; // catalogue section number
    const char *colour;
    int top;
};
// The four section buttons, top to bottom; captions come from the catalogue.
constexpr SectionButton sectionButtons[] = {
    {"cmdMenu1", 1, "&H0000FFFF&", 1560},
    {"cmdMenu2", 2, "&H0000FF00&", 2640},
    {"Command2", 4, "&H00FFFF00&", 3720},
    {"Command5", 3, "&H00FFC0C0&", 4800},
};

const CatalogueSection *sectionNumbered(int number)
{
    for (const CatalogueSection &section : SongCatalogue::instance().sections())
        if (section.number == number)
            return &section;
    return nullptr;
}
} // namespace

MenuScreen::MenuScreen(Navigator &navigator, Session &session)
    : Screen(ScreenId::frmMenu, navigator), m_session(session)
{
    addHeader();
    addLabel(QStringLiteral("Label1"), QStringLiteral("KIES DE KNOP VAN HET DEEL WAARMEE JE WIL BEGINNEN"),
             QStringLiteral("&H00004000&"), {360, 720, 10815, 495}, 18);
    m_imgLiedolo = addPicture(QStringLiteral("imgLiedolo"), {360, 1320, 7695, 6825});
    for (const SectionButton &spec : sectionButtons) {
        const CatalogueSection *section = sectionNumbered(spec.section);
        if (!section || section->pages.empty())
            continue;
        auto *button = addButton(QString::fromLatin1(spec.name), section->menuCaption,
                                 QString::fromLatin1(spec.colour), {8400, spec.top, 3255, 735}, 20.25);
        const ScreenId firstPage = section->pages.front().listPage;
        connect(button, &QPushButton::clicked, this, [this, firstPage] { openSection(firstPage); });
    }
    auto *sluiten = addButton(QStringLiteral("cmdEinde"), QStringLiteral("&Sluiten"), QString(),
                              {8400, 7440, 1335, 615}, 15.75, false);
    auto *zoeken = addButton(QStringLiteral("cmdInfo"), QStringLiteral("&Zoeken"), QStringLiteral("&H0000FFFF&"),
                             {9840, 7440, 1815, 615}, 20.25);
    connect(sluiten, &QPushButton::clicked, this,
            [this] { nav().move(this, nav().shared(ScreenId::frmStart), Fate::Close); });
    connect(zoeken, &QPushButton::clicked, this,
            [this] { nav().move(this, nav().newCopy(ScreenId::frmLijst1), Fate::Hide); });
}

void MenuScreen::load() { loadPicture(m_imgLiedolo, AssetKind::Decoration, SongCatalogue::startPicture()); }

void MenuScreen::openSection(ScreenId firstPage)
{
    nav().move(this, nav().newCopy(firstPage), Fate::Close);
    // The tunes play on their own pages: they start without background music.
    if (firstPage == ScreenId::frmDeuntje1)
        m_session.music().mediaPlayer1().stop();
}

} // namespace liedolo
