#include "LoudnessMeter.h"

#include "AudioEngine.h"
#include "PeakLimiter.h"
#include "Player.h"
#include "SoundWarning.h"

#include <QDir>
#include <QStringList>
#include <cstdio>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace liedolo {

namespace {

static_assert(LoudnessMeter::sampleRate == AudioEngine::sampleRate, "the K-weighting below is for 48 kHz");

constexpr int stepFrames = LoudnessMeter::sampleRate / 10; // 100 ms
constexpr int stepsPerBlock = 4;                           // 400 ms blocks, a new one every step
constexpr double absoluteGateLufs = -70.0;
constexpr double relativeGateLu = -10.0;

double lufsOf(double meanEnergy)
{
    return meanEnergy > 0 ? -0.691 + 10.0 * std::log10(meanEnergy) : -std::numeric_limits<double>::infinity();
}

// The oversampling filter of the true peak: a Blackman-windowed sinc at four
// times the rate, centred on a tap of phase 0, so that phase 0 gives back the
// samples themselves and phases 1 to 3 the points between them.
constexpr int oversampling = LoudnessMeter::oversampling;
constexpr int tapsPerPhase = LoudnessMeter::tapsPerPhase;
using Phases = std::array<std::array<double, tapsPerPhase>, oversampling>;

Phases interpolationPhases()
{
    constexpr int length = oversampling * (tapsPerPhase - 1) + 1;
    constexpr double centre = (length - 1) / 2.0;
    Phases phases{};
    for (int p = 0; p < oversampling; ++p) {
        double sum = 0;
        for (int j = 0; j < tapsPerPhase; ++j) {
            const int n = p + oversampling * j;
            if (n >= length)
                continue;
            const double x = (n - centre) / oversampling;
            const double sinc = x == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
            const double w =
                0.42 - 0.5 * std::cos(2 * M_PI * n / (length - 1)) + 0.08 * std::cos(4 * M_PI * n / (length - 1));
            phases[size_t(p)][size_t(j)] = sinc * w;
            sum += sinc * w;
        }
        for (double &c : phases[size_t(p)])
            c /= sum; // each phase passes a constant unchanged
    }
    return phases;
}

const Phases &phases()
{
    static const Phases table = interpolationPhases();
    return table;
}

// The most any phase can make of samples no louder than 1.
double largestGain(const Phases &phases)
{
    double largest = 0;
    for (const auto &phase : phases) {
        double sum = 0;
        for (double c : phase)
            sum += std::fabs(c);
        largest = std::max(largest, sum);
    }
    return largest;
}

// Warnings of the engine of this thread, while it renders a file: each
// thread measures with an engine of its own.
thread_local QStringList *warningsOfThisThread = nullptr;

void collectWarningsPerThread()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const SoundWarningHandler previous = setSoundWarningHandler([](const QString &message) {
            if (warningsOfThisThread)
                warningsOfThisThread->append(message);
            else
                std::fprintf(stderr, "liedolo: %s\n", qPrintable(message));
        });
        (void)previous;
    });
}

} // namespace

double LoudnessMeter::Biquad::run(double x)
{
    const double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
}

// The two stages of the K-weighting at 48 kHz, as the recommendation gives
// them: a high shelf (the head's effect) and a high-pass (RLB).
LoudnessMeter::LoudnessMeter(bool truePeak) : m_truePeak(truePeak)
{
    for (int c = 0; c < 2; ++c) {
        m_shelf[c] = {1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585};
        m_highPass[c] = {1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
    }
}

void LoudnessMeter::add(const float *interleavedStereo, int frames)
{
    for (int i = 0; i < frames; ++i)
        addFrame(interleavedStereo[2 * i], interleavedStereo[2 * i + 1]);
}

void LoudnessMeter::addFrame(float left, float right)
{
    const float in[2] = {left, right};
    if (m_truePeak)
        m_historyPos = (m_historyPos + tapsPerPhase - 1) % tapsPerPhase;
    for (int c = 0; c < 2; ++c) {
        const double k = m_highPass[c].run(m_shelf[c].run(in[c]));
        m_stepEnergy += k * k;
        if (m_truePeak)
            truePeakOf(c, in[c]);
    }
    ++m_frames;
    if (++m_stepFrames == stepFrames) {
        m_steps.push_back(m_stepEnergy / stepFrames);
        m_stepEnergy = 0;
        m_stepFrames = 0;
    }
}

void LoudnessMeter::truePeakOf(int channel, float sample)
{
    float *h = m_history[channel] + m_historyPos; // h[j] is the sample j steps ago
    h[0] = h[tapsPerPhase] = sample;
    static const double mostGain = largestGain(phases());
    if (std::fabs(sample) * mostGain > m_peak)
        m_quietFor[channel] = 0;
    else if (m_quietFor[channel] < tapsPerPhase)
        ++m_quietFor[channel];
    if (m_quietFor[channel] >= tapsPerPhase)
        return; // every sample the filter reads is too quiet to pass the peak
    for (const auto &phase : phases()) {
        double y = 0;
        for (int j = 0; j < tapsPerPhase; ++j)
            y += phase[size_t(j)] * h[j];
        m_peak = std::max(m_peak, std::fabs(y));
    }
}

std::optional<double> LoudnessMeter::integratedLufs() const
{
    std::vector<double> blocks;
    for (size_t i = 0; i + stepsPerBlock <= m_steps.size(); ++i) {
        double sum = 0;
        for (int s = 0; s < stepsPerBlock; ++s)
            sum += m_steps[i + size_t(s)];
        blocks.push_back(sum / stepsPerBlock);
    }
    auto meanAbove = [&](double gateLufs, int *count) {
        double sum = 0;
        *count = 0;
        for (double z : blocks)
            if (lufsOf(z) > gateLufs) {
                sum += z;
                ++*count;
            }
        return *count ? sum / *count : 0.0;
    };
    int count = 0;
    const double ungated = meanAbove(absoluteGateLufs, &count);
    if (!count)
        return std::nullopt;
    const double gate = std::max(absoluteGateLufs, lufsOf(ungated) + relativeGateLu);
    const double gated = meanAbove(gate, &count);
    if (!count)
        return std::nullopt;
    return lufsOf(gated);
}

double LoudnessMeter::truePeakDbtp() const
{
    return m_peak > 0 ? 20.0 * std::log10(m_peak) : -std::numeric_limits<double>::infinity();
}

Rendered renderOnePass(AudioEngine &engine, const QString &path)
{
    // The longest pass measured; no sound of the tree comes near it.
    constexpr double maxSeconds = 20 * 60;
    constexpr int block = 480;
    constexpr size_t maxSamples = size_t(maxSeconds * AudioEngine::sampleRate) * AudioEngine::channels;

    collectWarningsPerThread();
    QStringList warnings;
    warningsOfThisThread = &warnings;
    Rendered result;
    {
        // A new player for every file, so no echo of the one before counts.
        std::unique_ptr<Player> player = engine.createPlayer();
        player->setFileName(QDir::toNativeSeparators(path));
        player->play();
        std::vector<float> buffer(size_t(block) * AudioEngine::channels);
        std::optional<double> before;
        while (result.samples.size() < maxSamples) {
            engine.render(buffer.data(), block);
            const std::optional<double> heard = player->heardSeconds();
            // The program plays a file several times in a row: one pass is
            // measured, up to where the position in the file starts again.
            if (before && heard && *heard < *before)
                break;
            result.samples.insert(result.samples.end(), buffer.begin(), buffer.end());
            if (player->playState() == Stopped)
                break;
            if (heard)
                before = heard;
        }
        player->stop();
        // The stop is carried out, and what the output limiter still holds
        // of this file comes out now, not at the start of the next one.
        engine.render(buffer.data(), block);
    }
    warningsOfThisThread = nullptr;
    if (!warnings.isEmpty())
        result.error = warnings.join(QStringLiteral("; "));
    return result;
}

namespace {
AsPlayed resultOf(const LoudnessMeter &meter, const QString &error)
{
    AsPlayed result;
    result.lufs = meter.integratedLufs();
    result.truePeakDbtp = meter.truePeakDbtp();
    result.seconds = meter.seconds();
    result.error = error;
    if (result.error.isEmpty() && !result.lufs)
        result.error = QStringLiteral("silent: no loudness to measure");
    return result;
}
} // namespace

AsPlayed measureAsPlayed(AudioEngine &engine, const QString &path)
{
    const Rendered pass = renderOnePass(engine, path);
    LoudnessMeter meter;
    meter.add(pass.samples.data(), int(pass.samples.size() / AudioEngine::channels));
    return resultOf(meter, pass.error);
}

AsPlayed measureLimited(const std::vector<float> &unlimited, double gainDb, bool truePeak)
{
    constexpr int block = 4800;
    const float gain = float(std::pow(10.0, gainDb / 20.0));
    PeakLimiter limiter;
    LoudnessMeter meter(truePeak);
    std::vector<float> buffer(size_t(2 * block));
    const size_t frames = unlimited.size() / 2;
    for (size_t done = 0; done < frames;) {
        const int n = int(std::min<size_t>(block, frames - done));
        for (size_t i = 0; i < size_t(2 * n); ++i)
            buffer[i] = gainDb == 0 ? unlimited[2 * done + i] : gain * unlimited[2 * done + i];
        limiter.process(buffer.data(), n);
        meter.add(buffer.data(), n);
        done += size_t(n);
    }
    return resultOf(meter, {});
}

QString loudnessProblem(const AsPlayed &measured, double targetLufs)
{
    if (!measured.error.isEmpty())
        return QStringLiteral("its loudness cannot be measured: %1").arg(measured.error);
    const double off = *measured.lufs - targetLufs;
    QStringList why;
    if (std::fabs(off) > LoudnessTargets::toleranceLu)
        why << QStringLiteral("plays at %1 LUFS, %2 LU from %3 LUFS (allowed: %4 LU)")
                   .arg(*measured.lufs, 0, 'f', 1)
                   .arg(off, 0, 'f', 1)
                   .arg(targetLufs, 0, 'f', 0)
                   .arg(LoudnessTargets::toleranceLu, 0, 'f', 0);
    if (measured.truePeakDbtp > LoudnessTargets::maxTruePeakDbtp)
        why << QStringLiteral("peaks at %1 dBTP, above %2 dBTP")
                   .arg(measured.truePeakDbtp, 0, 'f', 1)
                   .arg(LoudnessTargets::maxTruePeakDbtp, 0, 'f', 0);
    return why.join(QStringLiteral("; "));
}

bool forEachOnOfflineEngines(const QString &soundfont, bool limiter, int jobs, size_t count,
                             const std::function<void(AudioEngine &engine, size_t index)> &work)
{
    std::atomic<size_t> next{0};
    std::atomic<bool> fontFailed{false};
    auto worker = [&] {
        std::unique_ptr<AudioEngine> engine = AudioEngine::createOffline(soundfont);
        engine->setOutputLimiter(limiter);
        if (!engine->waitUntilReady()) {
            fontFailed = true;
            return;
        }
        for (size_t i; (i = next.fetch_add(1)) < count;)
            work(*engine, i);
    };
    std::vector<std::thread> workers;
    for (int w = 0; w < std::max(1, jobs); ++w)
        workers.emplace_back(worker);
    for (std::thread &thread : workers)
        thread.join();
    return !fontFailed;
}

} // namespace liedolo
