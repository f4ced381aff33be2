#pragma once

#include <QString>
#include <memory>
#include <vector>

struct mpg123_handle_struct;
struct soxr;

namespace liedolo {

// An MP3 file decoded at its own sample rate and resampled to the output rate,
// played a given number of times in a row without a gap: the decoder drops the
// encoder's delay and padding, and the passes run through one resampler, so a
// pass ends exactly where the next begins.
class Mp3Stream {
public:
    ~Mp3Stream();

    // Opens and checks the file (it must yield decoded sound). On failure
    // returns null and puts the reason into 'error'. Does file I/O: not for
    // the audio thread.
    static std::unique_ptr<Mp3Stream> open(const QString &path, int passes, int outputRate, QString *error);

    // Writes up to 'frames' interleaved stereo frames; fewer only at the end.
    // Decodes (and so reads the file) as it goes: for the loader thread,
    // which hands the sound on to the mixer through an Mp3Feed.
    int read(float *interleaved, int frames);
    bool finished() const { return m_flushed && m_pending.size() == m_pendingPos; }
    // Goes on from 'frame' frames (at the output rate) into the passes,
    // dropping what was decoded ahead. False where the file's length is not
    // known or the decoder cannot seek; the stream then stays where it was.
    bool seek(uint64_t frame);

    long sourceRate() const { return m_rate; }
    // One pass at the output rate, as the decoder measured the file; 0 if
    // it could not.
    uint64_t passFrames() const { return m_passFrames; }

private:
    Mp3Stream() = default;
    bool decodeMore();
    void resample(const float *in, size_t frames);
    void appendStereo(const float *samples, size_t frames);
    bool configureFormat(long rate, int channels, QString *error);

    mpg123_handle_struct *m_mh = nullptr;
    soxr *m_resampler = nullptr;
    long m_rate = 0;
    int m_channels = 0;
    int m_outputRate = 0;
    int m_passes = 0;
    int m_passesLeft = 0;
    uint64_t m_passFrames = 0;
    bool m_inputDone = false;
    bool m_flushed = false;
    bool m_passHadSound = false;
    std::vector<float> m_decoded;   // one decoder read, source rate and channels
    std::vector<float> m_resampled; // one resampler call's output, source channels
    std::vector<float> m_pending;   // stereo at the output rate, not yet read
    size_t m_pendingPos = 0;
};

} // namespace liedolo
