#pragma once

#include <QString>

namespace liedolo {

// What a kind of screen wants from the music while it is in front. Each kind
// says it once, in its own folder; the session applies it as the navigator
// builds and closes screens, so no screen calls the players for it. The
// player calls it stands for keep the order the screens used to make, so the
// toggle rule and the music the child switched off behave as before.
struct MusicIntent {
    // When the screen is built, before its load steps run.
    enum class Arrival {
        Leave,
        // The start screen: the background music begins, on backgroundMusic.
        StartBackground,
        // A player page: the background music is off while it is open. As the
        // pages always did it: the toggle, then a stop, so music the child
        // had switched off comes on and at once goes off again.
        BackgroundOff,
        // The tune pages: entered from the main menu the tunes play without
        // background music; from the search screen it plays on under them.
        BackgroundOffFromMenu,
    };
    // When the screen is closed (not merely hidden), after the next one shows.
    enum class Leaving {
        Leave,
        // The song, tune or sung version it played ends with it.
        StopSong,
        // ... and the background music is toggled back: a player page, the
        // last tune page back to the menu.
        StopSongAndToggleBackground,
        // ... and the background music plays: the last kind-voor-kind page
        // back to the menu.
        StopSongAndPlayBackground,
        // The start screen: the run ends and all sound with it.
        Silence,
    };

    Arrival arrival = Arrival::Leave;
    Leaving leaving = Leaving::Leave;
    QString backgroundMusic; // the file StartBackground plays
};

} // namespace liedolo
