#pragma once

#include "Navigator.h"
#include "Session.h"

#include <functional>
#include <map>

namespace liedolo {

// The kinds of screen; every screen of the program is one of them.
enum class ScreenKind { Intro, Start, Goodbye, Menu, List, Tunes, KindList, Player, Search, Reading };

// Which kind builds a screen: a small table for the fixed screens, the
// catalogue's pages for the rest.
ScreenKind kindOf(ScreenId id);

// Maps each kind of screen to the factory that builds it and to what it
// wants from the music (by default: the music is left as it is).
class ScreenRegistry {
public:
    using Factory = std::function<Screen *(ScreenId, Navigator &, Session &)>;
    using MusicIntentOf = std::function<MusicIntent(ScreenId)>;

    void add(ScreenKind kind, Factory factory, MusicIntentOf musicIntent = {});
    // Builds the screen; a kind nobody registered is a programming error.
    Screen *create(ScreenId id, Navigator &navigator, Session &session) const;
    MusicIntent musicIntent(ScreenId id) const;

private:
    struct Kind {
        Factory factory;
        MusicIntentOf musicIntent;
    };
    const Kind &kind(ScreenId id) const;
    std::map<ScreenKind, Kind> m_kinds;
};

// The registry with every kind of screen the program has.
ScreenRegistry programScreens();

} // namespace liedolo
