#include "MidiFile.h"

#include <cstdint>

namespace liedolo {

namespace {

// The sequencer keeps at most this many tracks.
constexpr int maxTracks = 128;

class Reader {
public:
    Reader(const QByteArray &data, qsizetype begin, qsizetype end)
        : d(reinterpret_cast<const uint8_t *>(data.constData())), pos(begin), end(end) {}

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
            const int dataBytes = (running & 0xf0) == 0xc0 || (running & 0xf0) == 0xd0 ? 1 : 2;
            if (!r.skip(dataBytes - 1))
                return damaged;
            continue;
        }
        if (status < 0xf0) {
            running = status;
            const int dataBytes = (status & 0xf0) == 0xc0 || (status & 0xf0) == 0xd0 ? 1 : 2;
            if (!r.skip(dataBytes))
                return damaged;
        } else if (status == 0xff) {
            uint8_t type;
            uint32_t length;
            if (!r.byte(&type) || !r.varLen(&length) || !r.skip(length))
                return damaged;
            if (type == 0x2f)
                return {};  // end of track; anything after it in the chunk is ignored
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
    return {};  // a track that ends without an end-of-track event still plays
}

} // namespace

bool looksLikeMidi(const QByteArray &head)
{
    return head.startsWith("MThd") || (head.startsWith("RIFF") && head.mid(8, 4) == "RMID");
}

QString checkMidiFile(const QByteArray &data, QByteArray *smf)
{
    smf->clear();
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
    if (!r.u32(&headerLength) || headerLength < 6 || !r.u16(&format) || !r.u16(&tracks)
        || !r.u16(&division) || !r.skip(headerLength - 6))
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
        if (!isTrack) {  // chunks of unknown kind are allowed and skipped
            r.skip(length);
            continue;
        }
        Reader track(data, r.position(), r.position() + length);
        if (QString reason = checkTrack(track); !reason.isEmpty())
            return reason;
        r.skip(length);
        ++t;
    }

    *smf = data.mid(begin, end - begin);
    return {};
}

} // namespace liedolo
