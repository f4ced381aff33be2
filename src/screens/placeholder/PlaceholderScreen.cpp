#include "PlaceholderScreen.h"

#include "Navigator.h"

namespace liedolo {

std::optional<ScreenId> infoReturnTarget(const QString &code)
{
    if (code == screenLayout(QStringLiteral("start")).text(QStringLiteral("infoCode")))
        return ScreenId::frmStart;
    // The list pages' codes live with their pages in the catalogue.
    for (const CatalogueSection &section : SongCatalogue::instance().sections())
        for (const CataloguePage &page : section.pages)
            if (!page.infoCode.isEmpty() && page.infoCode == code)
                return page.listPage;
    return std::nullopt;
}

PlaceholderScreen::PlaceholderScreen(ScreenId id, Navigator &navigator, Session &session)
    : Screen(id, navigator, id == ScreenId::frmGebruik ? "agreement" : "placeholder"), m_session(session)
{
    addLabel("lblReken");
    addLabel("lblNogNiet");
    connect(addButton("cmdEinde"), &QPushButton::clicked, this, &PlaceholderScreen::leave);
}

void PlaceholderScreen::leave()
{
    const RunState &state = m_session.runState();
    switch (id()) {
    case ScreenId::frmInfo:
        if (auto target = infoReturnTarget(state.txtInfo))
            nav().returnTo(this, *target);
        return;
    case ScreenId::frmHelp:
        if (state.txtHelp == QLatin1String("1"))
            nav().returnTo(this, ScreenId::frmLijst1);
        return;
    case ScreenId::frmGebruik:
        nav().move(this, nav().shared(ScreenId::frmStart), Fate::Close);
        return;
    default:
        nav().move(this, nav().newCopy(ScreenId::frmMenu), Fate::Close);
    }
}

} // namespace liedolo
