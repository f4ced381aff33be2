#pragma once

#include "Player.h"

namespace liedolo {

// The background-music procedures of the start screen's first player.
void StartBackgroundMusic(Player &backgroundPlayer, const QString &path);
void ToggleBackgroundMusic(Player &backgroundPlayer);

} // namespace liedolo
