#pragma once

// What the live-recording checks share: reading a sink recording, rendering a
// song offline as the live engine plays it, and lining the two up.
#include <QString>
#include <optional>
#include <vector>

namespace recording {

constexpr int rate = 48000;
constexpr float audibleLevel = 0.002f;
// The sink rounds to 16 bits; anything beyond a few steps is a real difference.
constexpr float tolerance = 4.0f / 32768.0f;

// Live and offline start the file at a block boundary of their own, and the
// recorder starts anywhere: a song's start is lined up this far either way.
constexpr long startSearchFrames = 2 * 480;

// Raw s16le stereo at 'rate', as interleaved floats; empty when unreadable.
std::vector<float> readRecording(const QString &path);
// The song played from the start on an offline engine, 'frames' long.
std::vector<float> renderOffline(const QString &song, int frames);
// First audible frame (either channel) at or after 'from' that follows
// 'quietFrames' of quiet (the frames before 'from' count as quiet).
std::optional<long> onset(const std::vector<float> &audio, long from, long quietFrames);
// The live frame within 'search' of 'liveGuess' that lines up best with the
// reference's 'referenceFrame', over half a second.
long lineUp(const std::vector<float> &live, long liveGuess, const std::vector<float> &reference, long referenceFrame,
            long search);

// Where the song's frame 0 is in the recording, the song played from the
// first sound after 'from' that follows half a second of quiet; -1 when
// either is silent.
long findStart(const std::vector<float> &live, const std::vector<float> &reference, long from);

struct Mismatch {
    long firstFrame = 0; // from the reference's start given
    long lastFrame = 0;
    bool liveSilent = true; // the live side said nothing there: a dropout
};
// The stretches (parted by at least 10 ms) where live and reference differ.
std::vector<Mismatch> mismatches(const std::vector<float> &live, long liveStart, const std::vector<float> &reference,
                                 long referenceStart, long frames);

// A song heard with gaps in it: where the player's stream ran dry (a machine
// under load), the sink made silence and all that followed came that much
// later. From 'songFrame' on, the song's frame 0 lies at 'liveStart'.
struct Stretch {
    long songFrame = 0;
    long liveStart = 0;
};
// The stretches of the song's first 'frames', the first at 'liveStart'; the
// song is followed across gaps of up to half a second.
std::vector<Stretch> stretches(const std::vector<float> &live, long liveStart, const std::vector<float> &reference,
                               long frames);
// Where the song's frame lies in the recording.
long liveFrameOf(const std::vector<Stretch> &stretches, long songFrame);

} // namespace recording
