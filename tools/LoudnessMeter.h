#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace liedolo {

class AudioEngine;

// How loud every sound of the tree is to be as the program plays it: one
// level for the songs, tunes and sung versions, the background music a few
// LU below them, and the peak kept under the point where a converter would
// clip between samples. docs/loudness.md says why these.
struct LoudnessTargets {
    static constexpr double songLufs = -16.0;
    static constexpr double backgroundLufs = -20.0;
    static constexpr double toleranceLu = 1.0;      // the asset check fails a file further off
    static constexpr double maxTruePeakDbtp = -1.0; // and one that peaks above this
};

// Integrated loudness (ITU-R BS.1770-4 / EBU R128: K-weighting, 400 ms
// blocks overlapping by 75 %, the absolute gate at -70 LUFS and the relative
// one 10 LU below) and true peak (4x oversampled) of interleaved stereo at
// 48 kHz, fed in pieces of any length.
class LoudnessMeter {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int oversampling = 4;
    static constexpr int tapsPerPhase = 17;

    // Without 'truePeak' only the loudness is measured, at a fraction of the
    // cost; truePeakDbtp() then says -inf.
    explicit LoudnessMeter(bool truePeak = true);
    void add(const float *interleavedStereo, int frames);

    // LUFS; nullopt when no block passes the gates (silence).
    std::optional<double> integratedLufs() const;
    // dBTP; -inf for silence.
    double truePeakDbtp() const;
    double seconds() const { return double(m_frames) / sampleRate; }

private:
    struct Biquad {
        double b0, b1, b2, a1, a2;
        double z1 = 0, z2 = 0;
        double run(double x);
    };
    void addFrame(float left, float right);
    void truePeakOf(int channel, float sample);

    Biquad m_shelf[2];
    Biquad m_highPass[2];
    double m_stepEnergy = 0; // K-weighted, summed over both channels, this 100 ms step
    int m_stepFrames = 0;
    std::vector<double> m_steps; // mean energy of every whole 100 ms step
    uint64_t m_frames = 0;
    bool m_truePeak;
    // The last input samples of each channel, twice over (at i and at
    // i + tapsPerPhase), so that the filter reads them in one run.
    float m_history[2][2 * tapsPerPhase] = {};
    int m_historyPos = 0;
    // Per channel: samples since the last one loud enough that the points
    // around it might pass the peak so far. Further back than the filter
    // reaches, no point between the samples can, and none is worked out.
    int m_quietFor[2] = {tapsPerPhase, tapsPerPhase};
    double m_peak = 0;
};

// What the program makes of a sound file: rendered by 'engine' (offline,
// the program's soundfont) on a new player, one pass of the file. The
// loudness of that pass, or the reason it could not be measured.
struct AsPlayed {
    std::optional<double> lufs;
    double truePeakDbtp = 0;
    double seconds = 0;
    QString error;
};
AsPlayed measureAsPlayed(AudioEngine &engine, const QString &path);

// Calls work(engine, i) for every i below 'count', on 'jobs' threads, each
// with an offline engine of its own on 'soundfont' (its output limiter on or
// off), the indices taken in turn. False when the soundfont does not load.
bool forEachOnOfflineEngines(const QString &soundfont, bool limiter, int jobs, size_t count,
                             const std::function<void(AudioEngine &engine, size_t index)> &work);

// One pass of a sound file as 'engine' renders it (as measureAsPlayed()
// does), kept: interleaved stereo, or the reason there is none.
struct Rendered {
    std::vector<float> samples;
    QString error;
};
Rendered renderOnePass(AudioEngine &engine, const QString &path);

// What the engine's output limiter makes of 'unlimited' (a pass rendered by
// an engine with its limiter off) played 'gainDb' louder, measured. At 0 dB
// that is exactly what the engine with its limiter plays. Without
// 'truePeak' only the loudness is measured.
AsPlayed measureLimited(const std::vector<float> &unlimited, double gainDb, bool truePeak = true);

// Whether a measured file is where it should be for 'targetLufs'; an empty
// string when it is, else why not.
QString loudnessProblem(const AsPlayed &measured, double targetLufs);

} // namespace liedolo
