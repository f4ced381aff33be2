#pragma once

#include <QString>
#include <cstdint>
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

    LoudnessMeter();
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
    // The last input samples of each channel, for the oversampling filter.
    std::vector<float> m_history[2];
    int m_historyPos = 0;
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

// Whether a measured file is where it should be for 'targetLufs'; an empty
// string when it is, else why not.
QString loudnessProblem(const AsPlayed &measured, double targetLufs);

} // namespace liedolo
