#pragma once

#include <QString>

namespace liedolo {

// Play states a caller can read. The program tests only Stopped and Playing;
// a player that is still opening its file reports Waiting.
enum PlayState : int { Stopped = 0, Paused = 1, Playing = 2, Waiting = 3 };

// One media player: the four operations the screens use. Every call returns at
// once; the sound itself is made on the audio thread.
class Player {
public:
    virtual ~Player() = default;
    virtual void setFileName(const QString &path) = 0;
    virtual void play() = 0; // plays the file ten times in a row, then stops
    virtual void stop() = 0;
    virtual int playState() const = 0;
};

} // namespace liedolo
