/*
 * Builds the fixtures and measurements the sound tests share: format 0 MIDI files assembled byte
 * by byte from delta-timed events, offline renders of interleaved stereo, peak levels over a span
 * of time, and a catcher for sound warnings. Song builders chain trackEvent into midiFile, and
 * render and peak count in frames at the engine's sample rate, two floats a frame. WarningCatcher
 * swaps in its handler on construction and puts the previous one back on destruction.
 */
#include "SoundTestSupport.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>

// Under ThreadSanitizer the test program reads the suppressions kept beside
// the tests, however it is started.
#if defined(__SANITIZE_THREAD__)
extern "C" const char *__tsan_default_options()
{
    return "suppressions=" LIEDOLO_TSAN_SUPPRESSIONS " second_deadlock_stack=1";
}
#endif

namespace liedolo::test {

QString testSoundfont() { return QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"); }

namespace {
// Writes a MIDI variable-length number, seven bits a byte, most significant group first, every
// byte but the last with its top bit set: 240 gives 0x81 0x70, and 0 a single 0x00.
void putVarLen(QByteArray &out, uint32_t value)
{
    uint8_t bytes[4];
    int n = 0;
    bytes[n++] = value & 0x7f;
    while (value >>= 7)
        bytes[n++] = uint8_t(0x80 | (value & 0x7f));
    while (n > 0)
        out.append(char(bytes[--n]));
}

// Big-endian, as MIDI chunk lengths are.
void putU32(QByteArray &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((v >> shift) & 0xff));
}
} // namespace

QByteArray shortMidi(double noteSeconds, double passSeconds)
{
    // Division 480 at 500000 us a quarter note makes 960 ticks a second, so 0.1 s is 96 ticks.
    const uint32_t noteTicks = uint32_t(std::lround(noteSeconds * 960));
    const uint32_t passTicks = uint32_t(std::lround(passSeconds * 960));

    QByteArray track;
    track += trackEvent(0, {0xff, 0x51, 3, 0x07, 0xa1, 0x20}); // 500000 us a quarter note
    track += trackEvent(0, {0xc0, 0});                         // piano
    track += trackEvent(0, {0xb0, 91, 0});                     // no reverb
    track += trackEvent(0, {0xb0, 93, 0});                     // no chorus
    track += trackEvent(0, {0xb0, 11, 64});                    // expression, about where the build levels a song
    track += trackEvent(0, {0x90, 60, 110});
    track += trackEvent(noteTicks, {0x80, 60, 0});
    // The delta is unsigned, so passSeconds must not be less than noteSeconds.
    track += trackEvent(passTicks - noteTicks, {0xff, 0x2f, 0});
    return midiFile(track);
}

QByteArray trackEvent(uint32_t deltaTicks, std::initializer_list<int> bytes)
{
    QByteArray event;
    putVarLen(event, deltaTicks);
    for (int b : bytes)
        event.append(char(b));
    return event;
}

QByteArray midiFile(const QByteArray &trackEvents)
{
    QByteArray file("MThd");
    putU32(file, 6);
    file.append(QByteArray::fromHex("00000001"
                                    "01e0")); // format 0, one track, division 480
    file.append("MTrk");
    // The length covers only the events, which must bring their own end of track.
    putU32(file, uint32_t(trackEvents.size()));
    file.append(trackEvents);
    return file;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test fixture " + path.toStdString());
}

int frames(double seconds) { return int(std::lround(seconds * AudioEngine::sampleRate)); }

std::vector<float> render(AudioEngine &engine, double seconds)
{
    std::vector<float> audio(size_t(2 * frames(seconds)));
    engine.render(audio.data(), frames(seconds));
    return audio;
}

float peak(const std::vector<float> &audio, double fromSeconds, double toSeconds)
{
    // Indices count samples, both channels, and are clamped so a span past the end reads nothing.
    const size_t from = std::min(audio.size(), size_t(2 * frames(fromSeconds)));
    const size_t to = std::min(audio.size(), size_t(2 * frames(toSeconds)));
    float p = 0;
    for (size_t i = from; i < to; ++i)
        p = std::max(p, std::abs(audio[i]));
    return p;
}

float peak(const std::vector<float> &audio) { return peak(audio, 0, 1e9); }

struct WarningCatcher::Shared {
    std::mutex mutex;
    QStringList messages;
};

WarningCatcher::WarningCatcher() : m_shared(std::make_shared<Shared>())
{
    // The handler shares the list by pointer; the mutex orders appends against reads in
    // messages().
    m_previous = setSoundWarningHandler([shared = m_shared](const QString &message) {
        std::lock_guard lock(shared->mutex);
        shared->messages.append(message);
    });
}

WarningCatcher::~WarningCatcher() { setSoundWarningHandler(std::move(m_previous)); }

QStringList WarningCatcher::messages() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->messages;
}

} // namespace liedolo::test
