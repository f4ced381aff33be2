#pragma once

#include <QString>
#include <optional>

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
    // Where the listener is in the pass of the file that sounds now, in
    // seconds from its start, as heard: what the sound server still holds is
    // not counted. None while nothing plays. Reads a few numbers, takes no
    // lock: cheap enough for every frame of an animation.
    virtual std::optional<double> heardSeconds() const { return std::nullopt; }

    // Practice settings, for what plays now and what plays next: the tempo in
    // percent of the song's own (pitch unchanged) and the key in semitones
    // from the song's own (the drums stay as they are). They act at once,
    // from where the song is; heardSeconds() stays in the song's own time.
    static constexpr int ownTempoPercent = 100;
    virtual void setTempoPercent(int percent) { (void)percent; }
    virtual void setTransposeSemitones(int semitones) { (void)semitones; }
};

} // namespace liedolo
