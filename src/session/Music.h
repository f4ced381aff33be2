#pragma once

#include "MusicIntent.h"
#include "Player.h"

#include <memory>
#include <optional>

namespace liedolo {

class AudioEngine;

// The two players every screen plays through: the background music and the
// songs. Both are made once, when the run begins.
class Music {
public:
    explicit Music(AudioEngine &engine);
    ~Music();

    Player &mediaPlayer1() { return *m_background; } // background music
    Player &mediaPlayer2() { return *m_songs; }      // songs, tunes and sung versions

    // Plays a song on the song player: stop, set the file when there is one,
    // play. Without a file the player plays what it had.
    void playSong(const std::optional<QString> &path);
    // Plays a song in place of the background music, which stops first.
    void playSongAlone(const std::optional<QString> &path);
    // Starts the background music on the given file.
    void startBackgroundMusic(const QString &path);
    // Stops playing background music, starts stopped background music.
    void toggleBackgroundMusic();
    // Silences both players: the run is ending.
    void silence();
    // The song player plays slower or faster, lower or higher, from where it
    // is; every screen that goes hands it back at the song's own.
    void practise(int tempoPercent, int semitones);

    // A screen with this intent is built; 'fromMenu': the main menu was in
    // front until now.
    void arrive(const MusicIntent &intent, bool fromMenu);
    // A screen with this intent has been closed.
    void leave(const MusicIntent &intent);

private:
    std::unique_ptr<Player> m_background;
    std::unique_ptr<Player> m_songs;
};

} // namespace liedolo
