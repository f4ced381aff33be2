#include "MidiFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace liedolo {

namespace {

// The sequencer keeps at most this many tracks.
constexpr int maxTracks = 128;

class Reader {
public:
    Reader(const QByteArray &data, qsizetype from, qsizetype to)
        : d(reinterpret_cast<const uint8_t *>(data.constData())), pos(from), end(to)
    {}

    bool atEnd() const { return pos >= end; }
    qsizetype left() const { return end - pos; }
    qsizetype position() const { return pos; }

    bool byte(uint8_t *out)
    {
        if (pos >= end)
            return false;
        *out = d[pos++];
        return true;
    }
    bool skip(qsizetype n)
    {
        if (n < 0 || n > left())
            return false;
        pos += n;
        return true;
    }
    bool u16(uint32_t *out)
    {
        if (left() < 2)
            return false;
        *out = uint32_t(d[pos]) << 8 | d[pos + 1];
        pos += 2;
        return true;
    }
    bool u32(uint32_t *out)
    {
        if (left() < 4)
            return false;
        *out = uint32_t(d[pos]) << 24 | uint32_t(d[pos + 1]) << 16 | uint32_t(d[pos + 2]) << 8 | d[pos + 3];
        pos += 4;
        return true;
    }
    bool u32le(uint32_t *out)
    {
        if (left() < 4)
            return false;
        *out = uint32_t(d[pos + 3]) << 24 | uint32_t(d[pos + 2]) << 16 | uint32_t(d[pos + 1]) << 8 | d[pos];
        pos += 4;
        return true;
    }
    bool tag(const char *expected)
    {
        if (left() < 4)
            return false;
        for (int i = 0; i < 4; ++i)
            if (d[pos + i] != uint8_t(expected[i]))
                return false;
        pos += 4;
        return true;
    }
    // A variable-length quantity, at most four bytes as in the file format.
    bool varLen(uint32_t *out)
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!byte(&b))
                return false;
            value = value << 7 | (b & 0x7f);
            if (!(b & 0x80)) {
                *out = value;
                return true;
            }
        }
        return false;
    }

private:
    const uint8_t *d;
    qsizetype pos, end;
};

const QString damaged = QStringLiteral("damaged MIDI data");

int channelDataBytes(uint8_t status) { return (status & 0xf0) == 0xc0 || (status & 0xf0) == 0xd0 ? 1 : 2; }

QString checkTrack(Reader &r)
{
    uint8_t running = 0;
    while (!r.atEnd()) {
        uint32_t delta;
        uint8_t status;
        if (!r.varLen(&delta) || !r.byte(&status))
            return damaged;
        if (status < 0x80) {
            if (!running)
                return damaged;
            // Running status: this byte was the first data byte.
            if (!r.skip(channelDataBytes(running) - 1))
                return damaged;
            continue;
        }
        if (status < 0xf0) {
            running = status;
            if (!r.skip(channelDataBytes(status)))
                return damaged;
        } else if (status == 0xff) {
            uint8_t type;
            uint32_t length;
            if (!r.byte(&type) || !r.varLen(&length) || !r.skip(length))
                return damaged;
            if (type == 0x2f)
                return {}; // end of track; anything after it in the chunk is ignored
            running = 0;
        } else if (status == 0xf0 || status == 0xf7) {
            uint32_t length;
            if (!r.varLen(&length) || !r.skip(length))
                return damaged;
            running = 0;
        } else {
            return damaged;
        }
    }
    return {}; // a track that ends without an end-of-track event still plays
}

// A message of the file with its time still in ticks.
struct TickedEvent {
    uint64_t tick;
    uint8_t status; // channel message, 0xf0 system exclusive, 0xff tempo
    uint8_t data1, data2;
    uint32_t value; // tempo: microseconds a quarter note
    uint32_t sysexOffset, sysexLength;
};

constexpr uint32_t defaultTempo = 500000; // 120 quarter notes a minute

// Reads the messages of one track that has passed checkTrack; returns the
// tick at which the track ends.
uint64_t readTrack(const QByteArray &data, Reader &r, std::vector<TickedEvent> *events, std::vector<uint8_t> *sysex)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(data.constData());
    uint64_t tick = 0;
    uint8_t running = 0;
    while (!r.atEnd()) {
        uint32_t delta = 0;
        uint8_t status = 0;
        r.varLen(&delta);
        r.byte(&status);
        tick += delta;
        TickedEvent e{tick, 0, 0, 0, 0, 0, 0};
        if (status < 0xf0) {
            if (status < 0x80) {
                e.data1 = status; // running status: this was the first data byte
                status = running;
            } else {
                r.byte(&e.data1);
            }
            running = status;
            e.status = status;
            if (channelDataBytes(status) == 2)
                r.byte(&e.data2);
            e.data1 &= 0x7f;
            e.data2 &= 0x7f;
            events->push_back(e);
            continue;
        }
        running = 0;
        if (status == 0xff) {
            uint8_t type = 0;
            uint32_t length = 0;
            r.byte(&type);
            r.varLen(&length);
            const qsizetype at = r.position();
            r.skip(length);
            if (type == 0x2f)
                return tick;
            if (type == 0x51 && length == 3) {
                e.status = 0xff;
                e.value = uint32_t(bytes[at]) << 16 | uint32_t(bytes[at + 1]) << 8 | bytes[at + 2];
                if (e.value > 0)
                    events->push_back(e);
            }
            continue;
        }
        uint32_t length = 0;
        r.varLen(&length);
        const qsizetype at = r.position();
        r.skip(length);
        // A complete system exclusive message; 0xf7 escapes and continued
        // packets are not sent on.
        if (status == 0xf0 && length > 0 && bytes[at + length - 1] == 0xf7) {
            e.status = 0xf0;
            e.sysexOffset = uint32_t(sysex->size());
            e.sysexLength = length - 1;
            sysex->insert(sysex->end(), bytes + at, bytes + at + length - 1);
            events->push_back(e);
        }
    }
    return tick;
}

// Puts the messages in time order and turns ticks into frames along the
// tempo map; tempo changes themselves are not passed on.
void timeEvents(std::vector<TickedEvent> &ticked, uint64_t endTick, uint32_t division, int sampleRate, MidiSong *song)
{
    std::stable_sort(ticked.begin(), ticked.end(),
                     [](const TickedEvent &a, const TickedEvent &b) { return a.tick < b.tick; });
    double micros = 0;
    uint64_t lastTick = 0;
    uint32_t tempo = defaultTempo;
    auto advanceTo = [&](uint64_t tick) {
        micros += double(tick - lastTick) * tempo / division;
        lastTick = tick;
        return uint64_t(std::llround(micros * sampleRate / 1e6));
    };
    song->events.reserve(ticked.size());
    for (const TickedEvent &t : ticked) {
        const uint64_t frame = advanceTo(t.tick);
        if (t.status == 0xff) {
            tempo = t.value;
            continue;
        }
        song->events.push_back({frame, t.status, t.data1, t.data2, t.sysexOffset, t.sysexLength});
    }
    song->passFrames = advanceTo(std::max(endTick, lastTick));
}

} // namespace

bool looksLikeMidi(const QByteArray &head)
{
    return head.startsWith("MThd") || (head.startsWith("RIFF") && head.mid(8, 4) == "RMID");
}

namespace {

// Where the Standard MIDI File lies within 'data', once it is checked.
struct SmfBounds {
    qsizetype begin, end;
};

QString checkSmf(const QByteArray &data, SmfBounds *bounds)
{
    qsizetype begin = 0, end = data.size();

    if (data.startsWith("RIFF") && data.mid(8, 4) == "RMID") {
        Reader riff(data, 12, data.size());
        for (;;) {
            uint32_t length;
            const bool isData = riff.tag("data");
            if (!isData && !riff.skip(4))
                return QStringLiteral("not a MIDI file (no MIDI data in the RIFF file)");
            if (!riff.u32le(&length) || qsizetype(length) > riff.left())
                return QStringLiteral("file is truncated");
            if (isData) {
                begin = riff.position();
                end = begin + length;
                break;
            }
            riff.skip(length + (length & 1));
        }
    }

    Reader r(data, begin, end);
    uint32_t headerLength, format, tracks, division;
    if (!r.tag("MThd"))
        return QStringLiteral("not a MIDI file");
    if (!r.u32(&headerLength) || headerLength < 6 || !r.u16(&format) || !r.u16(&tracks) || !r.u16(&division) ||
        !r.skip(headerLength - 6))
        return QStringLiteral("file is truncated");
    if (format > 2)
        return QStringLiteral("unknown MIDI file format %1").arg(format);
    if (tracks == 0)
        return QStringLiteral("MIDI file has no tracks");
    if (tracks > maxTracks)
        return QStringLiteral("MIDI file has more than %1 tracks").arg(maxTracks);
    if (division & 0x8000)
        return QStringLiteral("MIDI file uses SMPTE timing, which is not supported");
    if (division == 0)
        return QStringLiteral("MIDI file has no time division");

    for (uint32_t t = 0; t < tracks;) {
        uint32_t length;
        const bool isTrack = r.tag("MTrk");
        if (!isTrack && !r.skip(4))
            return QStringLiteral("file is truncated");
        if (!r.u32(&length) || qsizetype(length) > r.left())
            return QStringLiteral("file is truncated");
        if (!isTrack) { // chunks of unknown kind are allowed and skipped
            r.skip(length);
            continue;
        }
        Reader track(data, r.position(), r.position() + length);
        if (QString reason = checkTrack(track); !reason.isEmpty())
            return reason;
        r.skip(length);
        ++t;
    }

    *bounds = {begin, end};
    return {};
}

} // namespace

QString checkMidiFile(const QByteArray &data, QByteArray *smf)
{
    smf->clear();
    SmfBounds bounds{};
    if (QString reason = checkSmf(data, &bounds); !reason.isEmpty())
        return reason;
    *smf = data.mid(bounds.begin, bounds.end - bounds.begin);
    return {};
}

QString readMidiSong(const QByteArray &data, int sampleRate, MidiSong *song)
{
    *song = MidiSong();
    SmfBounds bounds{};
    if (QString reason = checkSmf(data, &bounds); !reason.isEmpty())
        return reason;

    // The file has been checked: from here on every read succeeds.
    Reader r(data, bounds.begin, bounds.end);
    uint32_t headerLength = 6, format = 0, tracks = 0, division = 1;
    r.tag("MThd");
    r.u32(&headerLength);
    r.u16(&format);
    r.u16(&tracks);
    r.u16(&division);
    r.skip(headerLength - 6);

    std::vector<TickedEvent> ticked;
    uint64_t endTick = 0;
    for (uint32_t t = 0; t < tracks;) {
        uint32_t length = 0;
        const bool isTrack = r.tag("MTrk");
        if (!isTrack)
            r.skip(4);
        r.u32(&length);
        if (isTrack) {
            Reader track(data, r.position(), r.position() + length);
            endTick = std::max(endTick, readTrack(data, track, &ticked, &song->sysex));
            ++t;
        }
        r.skip(length);
    }
    timeEvents(ticked, endTick, division, sampleRate, song);
    return {};
}

} // namespace liedolo
