#include "MenuScreen.h"

#include "Navigator.h"

namespace liedolo {

namespace {
const CatalogueSection *sectionNumbered(int number)
{
    for (const CatalogueSection &section : SongCatalogue::instance().sections())
        if (section.number == number)
            return &section;
    return nullptr;
}
} // namespace

MenuScreen::MenuScreen(Navigator &navigator, Session &) : Screen(ScreenId::frmMenu, navigator, "menu")
{
    addLabel("lblReken");
    addLabel("Label1");
    m_imgLiedolo = addPicture("imgLiedolo");
    // The four section buttons, top to bottom; their captions come from the catalogue.
    for (const char *name : {"cmdMenu1", "cmdMenu2", "Command2", "Command5"})
        addSectionButton(QString::fromLatin1(name));
    auto *sluiten = addButton("cmdEinde");
    auto *zoeken = addButton("cmdInfo");
    connect(sluiten, &QPushButton::clicked, this,
            [this] { nav().move(this, nav().shared(ScreenId::frmStart), Fate::Close); });
    connect(zoeken, &QPushButton::clicked, this,
            [this] { nav().move(this, nav().newCopy(ScreenId::frmLijst1), Fate::Hide); });
}

void MenuScreen::addSectionButton(const QString &name)
{
    const CatalogueSection *section = sectionNumbered(layout().number(QStringLiteral("sectionOf.") + name));
    if (!section || section->pages.empty())
        return;
    ElementLayout look = layout().element(name);
    look.caption = section->menuCaption;
    const ScreenId firstPage = section->pages.front().listPage;
    connect(addButton(look), &QPushButton::clicked, this, [this, firstPage] { openSection(firstPage); });
}

void MenuScreen::load() { loadPicture(m_imgLiedolo, AssetKind::Decoration, SongCatalogue::startPicture()); }

void MenuScreen::openSection(ScreenId firstPage) { nav().move(this, nav().newCopy(firstPage), Fate::Close); }

} // namespace liedolo
