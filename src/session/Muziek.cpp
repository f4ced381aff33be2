#include "Muziek.h"

namespace liedolo {

void StartBackgroundMusic(Player &backgroundPlayer, const QString &path)
{
    backgroundPlayer.setFileName(path);
    backgroundPlayer.play();
}

void ToggleBackgroundMusic(Player &backgroundPlayer)
{
    if (backgroundPlayer.playState() == Playing) {
        backgroundPlayer.stop();
        return;
    }
    // A player that is still opening its file, or paused by itself, is left alone.
    if (backgroundPlayer.playState() == Stopped)
        backgroundPlayer.play();
}

} // namespace liedolo
