#include "ScreenRegistry.h"

#include "GoodbyeScreen.h"
#include "IntroScreen.h"
#include "KindListPage.h"
#include "ListPage.h"
#include "MenuScreen.h"
#include "PlayerPage.h"
#include "ReadingScreen.h"
#include "SearchScreen.h"
#include "StartScreen.h"
#include "TunesPage.h"

#include <algorithm>
#include <stdexcept>

namespace liedolo {

namespace {
ScreenKind pageKind(ScreenId id, const CataloguePage &page)
{
    if (page.playerPage == id)
        return ScreenKind::Player;
    // Without a player page every title plays on the page: the tunes.
    if (!page.playerPage)
        return ScreenKind::Tunes;
    const bool someInPlace = std::any_of(page.entries.begin(), page.entries.end(),
                                         [](const SongEntry &entry) { return entry.playsInPlace; });
    return someInPlace ? ScreenKind::KindList : ScreenKind::List;
}

template <typename Kind>
ScreenRegistry::Factory fixedScreen()
{
    return [](ScreenId, Navigator &navigator, Session &session) { return new Kind(navigator, session); };
}

template <typename Kind>
ScreenRegistry::Factory pageScreen()
{
    return [](ScreenId id, Navigator &navigator, Session &session) { return new Kind(id, navigator, session); };
}
} // namespace

ScreenKind kindOf(ScreenId id)
{
    switch (id) {
    case ScreenId::frmIntro: return ScreenKind::Intro;
    case ScreenId::frmStart: return ScreenKind::Start;
    case ScreenId::frmEinde: return ScreenKind::Goodbye;
    case ScreenId::frmMenu: return ScreenKind::Menu;
    case ScreenId::frmLijst1: return ScreenKind::Search;
    case ScreenId::frmInfo:
    case ScreenId::frmGebruik:
    case ScreenId::frmHelp: return ScreenKind::Reading;
    default: break;
    }
    if (const CataloguePage *page = SongCatalogue::instance().pageByScreen(id))
        return pageKind(id, *page);
    throw std::logic_error("no kind of screen for " + screenName(id).toStdString());
}

void ScreenRegistry::add(ScreenKind kind, Factory factory, MusicIntentOf musicIntent)
{
    m_kinds[kind] = {std::move(factory), std::move(musicIntent)};
}

const ScreenRegistry::Kind &ScreenRegistry::kind(ScreenId id) const
{
    auto it = m_kinds.find(kindOf(id));
    if (it == m_kinds.end())
        throw std::logic_error("no screen kind registered for " + screenName(id).toStdString());
    return it->second;
}

Screen *ScreenRegistry::create(ScreenId id, Navigator &navigator, Session &session) const
{
    return kind(id).factory(id, navigator, session);
}

MusicIntent ScreenRegistry::musicIntent(ScreenId id) const
{
    const MusicIntentOf &intentOf = kind(id).musicIntent;
    return intentOf ? intentOf(id) : MusicIntent{};
}

ScreenRegistry programScreens()
{
    ScreenRegistry registry;
    registry.add(ScreenKind::Intro, fixedScreen<IntroScreen>());
    registry.add(ScreenKind::Start, fixedScreen<StartScreen>(), &StartScreen::musicIntent);
    registry.add(ScreenKind::Goodbye, fixedScreen<GoodbyeScreen>());
    registry.add(ScreenKind::Menu, fixedScreen<MenuScreen>());
    registry.add(ScreenKind::List, pageScreen<ListPage>());
    registry.add(ScreenKind::Tunes, pageScreen<TunesPage>(), &TunesPage::musicIntent);
    registry.add(ScreenKind::KindList, pageScreen<KindListPage>(), &KindListPage::musicIntent);
    registry.add(ScreenKind::Player, pageScreen<PlayerPage>(), &PlayerPage::musicIntent);
    registry.add(ScreenKind::Search, fixedScreen<SearchScreen>());
    registry.add(ScreenKind::Reading, pageScreen<ReadingScreen>());
    return registry;
}

} // namespace liedolo
