#include "Mp3Stream.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mpg123.h>
#include <mutex>
#include <soxr.h>

namespace liedolo {

namespace {

void initDecoderLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

// One decoder read: a little more than one MPEG frame of stereo floats.
constexpr size_t decodeFloats = 4608;

} // namespace

Mp3Stream::~Mp3Stream()
{
    if (m_resampler)
        soxr_delete(m_resampler);
    if (m_mh) {
        mpg123_close(m_mh);
        mpg123_delete(m_mh);
    }
}

std::unique_ptr<Mp3Stream> Mp3Stream::open(const QString &path, int passes, int outputRate, QString *error)
{
    initDecoderLibrary();
    std::unique_ptr<Mp3Stream> s(new Mp3Stream);
    s->m_outputRate = outputRate;
    s->m_passes = passes;
    s->m_passesLeft = passes;

    int err = MPG123_OK;
    s->m_mh = mpg123_new(nullptr, &err);
    if (!s->m_mh) {
        *error = QString::fromUtf8(mpg123_plain_strerror(err));
        return nullptr;
    }
    // Only ADD_FLAGS: setting the flags outright would also clear the gapless
    // default that the seamless passes depend on.
    mpg123_param(s->m_mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);

    // Float output at whatever rate the file has; the resampler does the rest.
    mpg123_format_none(s->m_mh);
    const long *rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(s->m_mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

    if (!QFile::exists(path)) {
        *error = QStringLiteral("file not found");
        return nullptr;
    }
    if (mpg123_open(s->m_mh, QFile::encodeName(path).constData()) != MPG123_OK) {
        *error = QStringLiteral("cannot open: %1").arg(QString::fromUtf8(mpg123_strerror(s->m_mh)));
        return nullptr;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(s->m_mh, &rate, &channels, &encoding) != MPG123_OK) {
        *error = QStringLiteral("not an MP3 file (%1)").arg(QString::fromUtf8(mpg123_strerror(s->m_mh)));
        return nullptr;
    }
    if (!s->configureFormat(rate, channels, error))
        return nullptr;
    // The exact length (encoder delay and padding taken off) needs a walk
    // over the frames; it is only headers, and the decoder goes back to the
    // start afterwards.
    if (mpg123_scan(s->m_mh) == MPG123_OK) {
        if (const off_t samples = mpg123_length(s->m_mh); samples > 0)
            s->m_passFrames = uint64_t(std::llround(double(samples) * outputRate / double(rate)));
    }

    // Random bytes can look like a frame header by chance; only sound that
    // actually decodes proves the file plays. What is decoded here is kept.
    s->m_decoded.resize(decodeFloats);
    while (!s->m_passHadSound && !s->m_inputDone)
        s->decodeMore();
    if (!s->m_passHadSound) {
        *error = QStringLiteral("no decodable MP3 audio in the file");
        return nullptr;
    }
    return s;
}

bool Mp3Stream::configureFormat(long rate, int channels, QString *error)
{
    if (channels < 1 || channels > 2 || rate <= 0) {
        *error = QStringLiteral("unsupported MP3 format");
        return false;
    }
    if (m_resampler && rate == m_rate && channels == m_channels)
        return true;
    if (m_resampler) {
        // The format changed within the file: play out what is buffered.
        size_t done = 0;
        do {
            m_resampled.resize(4096 * size_t(m_channels));
            soxr_process(m_resampler, nullptr, 0, nullptr, m_resampled.data(), 4096, &done);
            appendStereo(m_resampled.data(), done);
        } while (done > 0);
        soxr_delete(m_resampler);
        m_resampler = nullptr;
    }
    m_rate = rate;
    m_channels = channels;
    if (rate != m_outputRate) {
        soxr_error_t soxrError = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        m_resampler =
            soxr_create(double(rate), double(m_outputRate), unsigned(channels), &soxrError, &io, &quality, &runtime);
        if (!m_resampler) {
            *error = QStringLiteral("cannot resample: %1").arg(QString::fromUtf8(soxrError));
            return false;
        }
    }
    return true;
}

void Mp3Stream::appendStereo(const float *samples, size_t frames)
{
    if (m_pendingPos > 0 && m_pendingPos == m_pending.size()) {
        m_pending.clear();
        m_pendingPos = 0;
    }
    if (m_channels == 2) {
        m_pending.insert(m_pending.end(), samples, samples + 2 * frames);
        return;
    }
    for (size_t i = 0; i < frames; ++i) {
        m_pending.push_back(samples[i]);
        m_pending.push_back(samples[i]);
    }
}

void Mp3Stream::resample(const float *in, size_t frames)
{
    if (!m_resampler) {
        appendStereo(in, frames);
        return;
    }
    const double ratio = double(m_outputRate) / double(m_rate);
    const size_t capacity = size_t(std::ceil(double(frames) * ratio)) + 256;
    m_resampled.resize(capacity * size_t(m_channels));
    for (;;) {
        size_t used = 0, made = 0;
        soxr_process(m_resampler, in, frames, &used, m_resampled.data(), capacity, &made);
        appendStereo(m_resampled.data(), made);
        in += used * size_t(m_channels);
        frames -= used;
        if (frames == 0 || (used == 0 && made == 0))
            break;
    }
}

// Decodes one piece of the file (or moves on to the next pass, or flushes the
// resampler at the very end). Returns false once nothing more will come.
bool Mp3Stream::decodeMore()
{
    if (m_flushed)
        return false;
    if (m_inputDone) {
        if (!m_resampler) {
            m_flushed = true;
            return false;
        }
        m_resampled.resize(4096 * size_t(m_channels));
        size_t made = 0;
        soxr_process(m_resampler, nullptr, 0, nullptr, m_resampled.data(), 4096, &made);
        appendStereo(m_resampled.data(), made);
        if (made == 0)
            m_flushed = true;
        return true;
    }

    size_t bytes = 0;
    const int rc = mpg123_read(m_mh, m_decoded.data(), m_decoded.size() * sizeof(float), &bytes);
    const size_t frames = bytes / sizeof(float) / size_t(m_channels);
    if (frames > 0) {
        m_passHadSound = true;
        resample(m_decoded.data(), frames);
    }
    if (rc == MPG123_OK || rc == MPG123_NEW_FORMAT) {
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            QString ignored;
            if (mpg123_getformat(m_mh, &rate, &channels, &encoding) != MPG123_OK ||
                !configureFormat(rate, channels, &ignored))
                m_inputDone = true;
        }
        return true;
    }
    // End of the file, or a decoding error that ends this pass: a damaged tail
    // only shortens each pass.
    const bool passHadSound = m_passHadSound;
    m_passHadSound = false;
    if (--m_passesLeft > 0 && passHadSound && mpg123_seek(m_mh, 0, SEEK_SET) >= 0)
        return true;
    m_inputDone = true;
    return true;
}

bool Mp3Stream::seek(uint64_t frame)
{
    if (m_passFrames == 0)
        return false;
    const auto pass = int(frame / m_passFrames);
    if (pass >= m_passes) {
        m_pending.clear();
        m_pendingPos = 0;
        m_inputDone = m_flushed = true;
        return true;
    }
    const auto sourceFrame = off_t(std::llround(double(frame % m_passFrames) * double(m_rate) / m_outputRate));
    if (mpg123_seek(m_mh, sourceFrame, SEEK_SET) < 0)
        return false;
    if (m_resampler)
        soxr_clear(m_resampler);
    m_pending.clear();
    m_pendingPos = 0;
    m_passesLeft = m_passes - pass;
    m_inputDone = m_flushed = false;
    // The file is known to sound; what is left of this pass may be silent.
    m_passHadSound = true;
    return true;
}

int Mp3Stream::read(float *interleaved, int frames)
{
    int written = 0;
    while (written < frames) {
        const size_t available = (m_pending.size() - m_pendingPos) / 2;
        if (available == 0) {
            if (!decodeMore() && m_pending.size() == m_pendingPos)
                break;
            continue;
        }
        const size_t n = std::min(available, size_t(frames - written));
        std::memcpy(interleaved + 2 * written, m_pending.data() + m_pendingPos, n * 2 * sizeof(float));
        m_pendingPos += n * 2;
        written += int(n);
    }
    return written;
}

} // namespace liedolo
