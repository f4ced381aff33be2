#include "AudioOutput.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <algorithm>
#include <cstdint>
#include <thread>

namespace liedolo {

namespace {

constexpr size_t bytesPerFrame = 2 * sizeof(float);

// A playback stream on the sound server, driven through a main loop thread of
// the server's client library, so that the stream can be corked while
// nothing plays and a lost server is noticed at the next write.
class SoundServerOutput final : public AudioOutput {
public:
    SoundServerOutput() : m_loop(pa_threaded_mainloop_new()) {}

    ~SoundServerOutput() override
    {
        if (!m_loop)
            return;
        pa_threaded_mainloop_lock(m_loop);
        if (m_stream) {
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_set_write_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
        }
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        pa_threaded_mainloop_unlock(m_loop);
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
    }

    bool open(int rate, int bufferMs, bool mayStartServer, QString *error)
    {
        if (!m_loop || pa_threaded_mainloop_start(m_loop) < 0) {
            *error = QStringLiteral("cannot start the sound server's client");
            return false;
        }
        pa_threaded_mainloop_lock(m_loop);
        const bool ok = connectContext(mayStartServer, error) && connectStream(rate, bufferMs, error);
        pa_threaded_mainloop_unlock(m_loop);
        return ok;
    }

    bool write(const float *interleaved, int frames, QString *error) override
    {
        const auto *data = reinterpret_cast<const uint8_t *>(interleaved);
        size_t left = size_t(frames) * bytesPerFrame;
        pa_threaded_mainloop_lock(m_loop);
        bool ok = true;
        while (left > 0 && (ok = streamReady(error))) {
            const size_t room = pa_stream_writable_size(m_stream);
            if (room == 0) {
                pa_threaded_mainloop_wait(m_loop); // woken by a request or a change of state
                continue;
            }
            const size_t n = std::min(room, left);
            if (pa_stream_write(m_stream, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
                *error = serverError();
                ok = false;
                break;
            }
            data += n;
            left -= n;
        }
        if (ok)
            measureDelay();
        pa_threaded_mainloop_unlock(m_loop);
        return ok;
    }

    int framesWanted(int atMost) override
    {
        size_t room = 0;
        QString error;
        pa_threaded_mainloop_lock(m_loop);
        while (streamReady(&error) && (room = pa_stream_writable_size(m_stream)) == 0)
            pa_threaded_mainloop_wait(m_loop); // woken by a request or a change of state
        pa_threaded_mainloop_unlock(m_loop);
        const size_t frames = room / (2 * sizeof(float));
        return frames == 0 ? atMost : int(std::min<size_t>(frames, size_t(atMost)));
    }

    int64_t delayFrames() const override { return m_delayFrames; }

    // Corked, the stream costs neither us nor the server anything; what it
    // holds is dropped, so that the next sound does not wait behind it.
    void pause() override
    {
        pa_threaded_mainloop_lock(m_loop);
        forget(pa_stream_cork(m_stream, 1, nullptr, nullptr));
        forget(pa_stream_flush(m_stream, nullptr, nullptr));
        pa_threaded_mainloop_unlock(m_loop);
    }

    void resume() override
    {
        pa_threaded_mainloop_lock(m_loop);
        forget(pa_stream_cork(m_stream, 0, nullptr, nullptr));
        pa_threaded_mainloop_unlock(m_loop);
    }

    // The indices the server reports are fresh only after a timing update:
    // the interpolated ones would guess where the server is.
    int64_t replaceableFrames() override
    {
        pa_threaded_mainloop_lock(m_loop);
        int64_t frames = -1;
        QString ignored;
        if (streamReady(&ignored) && updateTiming()) {
            const pa_timing_info *timing = pa_stream_get_timing_info(m_stream);
            if (timing && !timing->write_index_corrupt && !timing->read_index_corrupt)
                frames = std::max<int64_t>(0, (timing->write_index - timing->read_index) / int64_t(bytesPerFrame));
        }
        pa_threaded_mainloop_unlock(m_loop);
        return frames;
    }

    // The stream's queue takes a write at an earlier place and drops the
    // frames after it as the writes that follow cover them.
    bool overwrite(int64_t back, const float *interleaved, int frames, QString *error) override
    {
        pa_threaded_mainloop_lock(m_loop);
        bool ok = streamReady(error);
        if (ok && pa_stream_write(m_stream, interleaved, size_t(frames) * bytesPerFrame, nullptr,
                                  -back * int64_t(bytesPerFrame), PA_SEEK_RELATIVE) < 0) {
            *error = serverError();
            ok = false;
        }
        if (ok)
            measureDelay();
        pa_threaded_mainloop_unlock(m_loop);
        return ok;
    }

private:
    static void forget(pa_operation *operation)
    {
        if (operation)
            pa_operation_unref(operation);
    }

    static void wake(void *self) { pa_threaded_mainloop_signal(static_cast<SoundServerOutput *>(self)->m_loop, 0); }

    QString serverError() const { return QString::fromUtf8(pa_strerror(pa_context_errno(m_context))); }

    bool connectContext(bool mayStartServer, QString *error)
    {
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Liedolo");
        if (!m_context) {
            *error = QStringLiteral("cannot reach the sound server");
            return false;
        }
        pa_context_set_state_callback(
            m_context, [](pa_context *, void *self) { wake(self); }, this);
        if (pa_context_connect(m_context, nullptr, mayStartServer ? PA_CONTEXT_NOFLAGS : PA_CONTEXT_NOAUTOSPAWN,
                               nullptr) < 0) {
            *error = serverError();
            return false;
        }
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY)
                return true;
            if (!PA_CONTEXT_IS_GOOD(state)) {
                *error = serverError();
                return false;
            }
            pa_threaded_mainloop_wait(m_loop);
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
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(-1);

        m_stream = pa_stream_new(m_context, "Muziek", &spec, nullptr);
        if (!m_stream) {
            *error = serverError();
            return false;
        }
        pa_stream_set_state_callback(
            m_stream, [](pa_stream *, void *self) { wake(self); }, this);
        pa_stream_set_write_callback(
            m_stream, [](pa_stream *, size_t, void *self) { wake(self); }, this);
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
            if (!PA_STREAM_IS_GOOD(state)) {
                *error = serverError();
                return false;
            }
            pa_threaded_mainloop_wait(m_loop);
        }
    }

    // With the main loop locked; false when the server did not answer.
    bool updateTiming()
    {
        pa_operation *operation = pa_stream_update_timing_info(
            m_stream, [](pa_stream *, int, void *self) { wake(self); }, this);
        if (!operation)
            return false;
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(m_loop);
        const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
        pa_operation_unref(operation);
        return done;
    }

    // With the main loop locked. The server's timing is interpolated between
    // its updates, so asking costs no round trip.
    void measureDelay()
    {
        pa_usec_t usec = 0;
        int negative = 0;
        if (pa_stream_get_latency(m_stream, &usec, &negative) == 0)
            m_delayFrames = negative ? 0 : int64_t(usec * uint64_t(m_rate) / 1000000);
    }

    // With the main loop locked.
    bool streamReady(QString *error) const
    {
        if (pa_context_get_state(m_context) == PA_CONTEXT_READY && pa_stream_get_state(m_stream) == PA_STREAM_READY)
            return true;
        *error = pa_context_errno(m_context) ? serverError() : QStringLiteral("the stream was closed");
        return false;
    }

    pa_threaded_mainloop *m_loop;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    int m_rate = 0;
    int64_t m_delayFrames = 0; // audio thread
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
