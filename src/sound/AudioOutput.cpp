#include "AudioOutput.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

namespace liedolo {

namespace {

constexpr size_t bytesPerFrame = 2 * sizeof(float);

// A playback stream on the sound server. The thread that writes to it also
// runs the connection's main loop, while it waits for the server to ask for
// more: a request wakes it directly. With a main loop thread of the server's
// client library in between, every request cost several context switches and
// lock hand-offs between the two threads, more than the mixing itself. Corked,
// the stream costs nothing while nothing plays; a lost server is noticed at
// the next write.
class SoundServerOutput final : public AudioOutput {
public:
    SoundServerOutput() : m_loop(pa_mainloop_new()) {}

    ~SoundServerOutput() override
    {
        if (!m_loop)
            return;
        if (m_stream) {
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
        }
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        pa_mainloop_free(m_loop);
    }

    bool open(int rate, int bufferMs, bool mayStartServer, QString *error)
    {
        if (!m_loop) {
            *error = QStringLiteral("cannot start the sound server's client");
            return false;
        }
        return connectContext(mayStartServer, error) && connectStream(rate, bufferMs, error);
    }

    bool write(const float *interleaved, int frames, QString *error) override
    {
        const auto *data = reinterpret_cast<const uint8_t *>(interleaved);
        size_t left = size_t(frames) * bytesPerFrame;
        bool ok = true;
        while (left > 0 && (ok = streamReady(error))) {
            const size_t room = pa_stream_writable_size(m_stream);
            if (room == 0) {
                waitForServer();
                continue;
            }
            const size_t n = std::min(room, left);
            if (pa_stream_write(m_stream, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
                *error = serverError();
                ok = false;
                break;
            }
            send();
            data += n;
            left -= n;
        }
        if (ok)
            measureDelay();
        return ok;
    }

    int framesWanted(int atMost) override
    {
        QString error;
        while (streamReady(&error)) {
            const size_t frames = pa_stream_writable_size(m_stream) / bytesPerFrame;
            if (m_interrupted.exchange(false, std::memory_order_relaxed) || frames > 0)
                return int(std::min<size_t>(frames, size_t(atMost)));
            waitForServer();
        }
        return atMost; // the next write says why
    }

    void interrupt() override
    {
        m_interrupted.store(true, std::memory_order_relaxed);
        pa_mainloop_wakeup(m_loop);
    }

    int64_t delayFrames() const override { return m_delayFrames; }

    // Corked, the stream costs neither us nor the server anything; what it
    // holds is dropped, so that the next sound does not wait behind it.
    void pause() override
    {
        forget(pa_stream_cork(m_stream, 1, nullptr, nullptr));
        forget(pa_stream_flush(m_stream, nullptr, nullptr));
        send();
    }

    void resume() override
    {
        forget(pa_stream_cork(m_stream, 0, nullptr, nullptr));
        send();
    }

    // The indices the server reports are fresh only after a timing update:
    // the interpolated ones would guess where the server is.
    int64_t replaceableFrames() override
    {
        QString ignored;
        if (!streamReady(&ignored) || !updateTiming())
            return -1;
        const pa_timing_info *timing = pa_stream_get_timing_info(m_stream);
        if (!timing || timing->write_index_corrupt || timing->read_index_corrupt)
            return -1;
        return std::max<int64_t>(0, (timing->write_index - timing->read_index) / int64_t(bytesPerFrame));
    }

    // The stream's queue takes a write at an earlier place and drops the
    // frames after it as the writes that follow cover them.
    bool overwrite(int64_t back, const float *interleaved, int frames, QString *error) override
    {
        if (!streamReady(error))
            return false;
        if (pa_stream_write(m_stream, interleaved, size_t(frames) * bytesPerFrame, nullptr,
                            -back * int64_t(bytesPerFrame), PA_SEEK_RELATIVE) < 0) {
            *error = serverError();
            return false;
        }
        send();
        measureDelay();
        return true;
    }

private:
    static void forget(pa_operation *operation)
    {
        if (operation)
            pa_operation_unref(operation);
    }

    // Sleeps until something comes from the server (or a timer of the
    // client's is due) and handles it.
    void waitForServer()
    {
        if (pa_mainloop_iterate(m_loop, 1, nullptr) < 0)
            m_broken = true;
    }

    // What was just written or asked goes out now, not at the next wait.
    void send() { pa_mainloop_iterate(m_loop, 0, nullptr); }

    QString serverError() const { return QString::fromUtf8(pa_strerror(pa_context_errno(m_context))); }

    bool connectContext(bool mayStartServer, QString *error)
    {
        m_context = pa_context_new(pa_mainloop_get_api(m_loop), "Liedolo");
        if (!m_context) {
            *error = QStringLiteral("cannot reach the sound server");
            return false;
        }
        pa_context_set_state_callback(
            m_context,
            [](pa_context *context, void *self) {
                if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
                    static_cast<SoundServerOutput *>(self)->m_broken = true;
            },
            this);
        if (pa_context_connect(m_context, nullptr, mayStartServer ? PA_CONTEXT_NOFLAGS : PA_CONTEXT_NOAUTOSPAWN,
                               nullptr) < 0) {
            *error = serverError();
            return false;
        }
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY)
                return true;
            if (m_broken) {
                *error = serverError();
                return false;
            }
            waitForServer();
        }
    }

    bool connectStream(int rate, int bufferMs, QString *error)
    {
        pa_sample_spec spec{};
        spec.format = PA_SAMPLE_FLOAT32NE;
        spec.rate = uint32_t(rate);
        spec.channels = 2;
        const uint32_t bytesPerMs = uint32_t(rate) * uint32_t(bytesPerFrame) / 1000;
        pa_buffer_attr attr{};
        attr.maxlength = uint32_t(-1);
        attr.tlength = bytesPerMs * uint32_t(bufferMs);
        attr.prebuf = uint32_t(-1);
        // The server lets its sink take (tlength - 2 * minreq) / 2 ahead and
        // asks for more each time the sink has played that much: 40 ms here,
        // where the default minreq (20 ms) gave 30 ms, so fewer wake-ups for
        // us and the server, with as much buffered as before.
        attr.minreq = bytesPerMs * 10;
        attr.fragsize = uint32_t(-1);

        m_stream = pa_stream_new(m_context, "Muziek", &spec, nullptr);
        if (!m_stream) {
            *error = serverError();
            return false;
        }
        pa_stream_set_state_callback(
            m_stream,
            [](pa_stream *stream, void *self) {
                if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
                    static_cast<SoundServerOutput *>(self)->m_broken = true;
            },
            this);
        m_rate = rate;
        const auto flags =
            pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
        if (pa_stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
            *error = serverError();
            return false;
        }
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(m_stream);
            if (state == PA_STREAM_READY)
                return true;
            if (m_broken) {
                *error = serverError();
                return false;
            }
            waitForServer();
        }
    }

    // False when the server did not answer.
    bool updateTiming()
    {
        pa_operation *operation = pa_stream_update_timing_info(m_stream, nullptr, nullptr);
        if (!operation)
            return false;
        send();
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING && !m_broken)
            waitForServer();
        const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
        pa_operation_unref(operation);
        return done;
    }

    // The server's timing is interpolated between its updates, so asking
    // costs no round trip.
    void measureDelay()
    {
        pa_usec_t usec = 0;
        int negative = 0;
        if (pa_stream_get_latency(m_stream, &usec, &negative) == 0)
            m_delayFrames = negative ? 0 : int64_t(usec * uint64_t(m_rate) / 1000000);
    }

    // Once connected, the state callbacks say when the context or the
    // stream breaks down, so that asking costs no call into the library.
    bool streamReady(QString *error) const
    {
        if (!m_broken)
            return true;
        *error = pa_context_errno(m_context) ? serverError() : QStringLiteral("the stream was closed");
        return false;
    }

    pa_mainloop *m_loop;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    int m_rate = 0;
    bool m_broken = false; // the context, the stream or the main loop failed
    std::atomic<bool> m_interrupted{false};
    int64_t m_delayFrames = 0;
};

class SilentOutput final : public AudioOutput {
public:
    explicit SilentOutput(int rate) : m_rate(rate), m_next(std::chrono::steady_clock::now()) {}

    // Taken in steps of 10 ms, as a device asks for them.
    int framesWanted(int atMost) override { return std::min(atMost, m_rate / 100); }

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

    // The clock starts again from now, not from where it paused.
    void resume() override { m_next = std::chrono::steady_clock::now(); }

private:
    int m_rate;
    std::chrono::steady_clock::time_point m_next;
};

} // namespace

std::unique_ptr<AudioOutput> AudioOutput::openSoundServer(int rate, int bufferMs, QString *error, bool mayStartServer)
{
    auto output = std::make_unique<SoundServerOutput>();
    if (!output->open(rate, bufferMs, mayStartServer, error))
        return nullptr;
    return output;
}

std::unique_ptr<AudioOutput> AudioOutput::openSilent(int rate) { return std::make_unique<SilentOutput>(rate); }

} // namespace liedolo
