#include "AudioOutput.h"

#include <pulse/error.h>
#include <pulse/simple.h>
#include <thread>

namespace liedolo {

namespace {

class SoundServerOutput final : public AudioOutput {
public:
    explicit SoundServerOutput(pa_simple *stream) : m_stream(stream) {}
    ~SoundServerOutput() override
    {
        // No drain: the engine is going away, and the last ~50 ms are silence
        // or sound being cut off anyway.
        pa_simple_flush(m_stream, nullptr);
        pa_simple_free(m_stream);
    }

    bool write(const float *interleaved, int frames, QString *error) override
    {
        int err = 0;
        if (pa_simple_write(m_stream, interleaved, size_t(frames) * 2 * sizeof(float), &err) < 0) {
            *error = QString::fromUtf8(pa_strerror(err));
            return false;
        }
        return true;
    }

private:
    pa_simple *m_stream;
};

class SilentOutput final : public AudioOutput {
public:
    explicit SilentOutput(int rate) : m_rate(rate), m_next(std::chrono::steady_clock::now()) {}

    bool write(const float *, int frames, QString *) override
    {
        using namespace std::chrono;
        m_next += duration_cast<steady_clock::duration>(duration<double>(double(frames) / m_rate));
        const auto now = steady_clock::now();
        // After a long stall (a suspended machine) start afresh instead of
        // racing through the missed time.
        if (m_next < now - milliseconds(200))
            m_next = now;
        std::this_thread::sleep_until(m_next);
        return true;
    }

private:
    int m_rate;
    std::chrono::steady_clock::time_point m_next;
};

} // namespace

std::unique_ptr<AudioOutput> AudioOutput::openSoundServer(int rate, int bufferMs, QString *error)
{
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.rate = uint32_t(rate);
    spec.channels = 2;

    const uint32_t bytesPerMs = uint32_t(rate) * 2 * sizeof(float) / 1000;
    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    attr.tlength = bytesPerMs * uint32_t(bufferMs);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(-1);

    int err = 0;
    pa_simple *stream = pa_simple_new(nullptr, "Liedolo", PA_STREAM_PLAYBACK, nullptr, "Muziek", &spec,
                                      nullptr, &attr, &err);
    if (!stream) {
        *error = QString::fromUtf8(pa_strerror(err));
        return nullptr;
    }
    return std::make_unique<SoundServerOutput>(stream);
}

std::unique_ptr<AudioOutput> AudioOutput::openSilent(int rate)
{
    return std::make_unique<SilentOutput>(rate);
}

} // namespace liedolo
