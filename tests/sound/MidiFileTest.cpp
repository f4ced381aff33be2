#include "MidiFile.h"
#include "SoundTestSupport.h"

#include <gtest/gtest.h>

using namespace liedolo;

namespace {

QByteArray withHeaderField(QByteArray file, int offset, const QByteArray &bytes)
{
    file.replace(offset, bytes.size(), bytes);
    return file;
}

// The test file's track chunk, its events replaced.
QByteArray withTrack(const QByteArray &events)
{
    QByteArray file = test::shortMidi(0.1, 0.25).left(14);
    file.append("MTrk");
    const quint32 n = quint32(events.size());
    file.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    file.append(events);
    return file;
}

QByteArray riffWrapped(const QByteArray &smf)
{
    auto le32 = [](quint32 v) {
        QByteArray b;
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xff));
        return b;
    };
    QByteArray body = "RMID" + QByteArray("data") + le32(quint32(smf.size())) + smf;
    return "RIFF" + le32(quint32(body.size())) + body;
}

struct Case {
    const char *name;
    QByteArray bytes;
    bool valid;
    const char *reasonPart;
};

} // namespace

TEST(MidiFileCheck, AcceptsPlayableFilesAndNamesWhatIsWrongWithOthers)
{
    const QByteArray good = test::shortMidi(0.1, 0.25);
    const Case cases[] = {
        {"plain file", good, true, ""},
        {"wrapped in RIFF", riffWrapped(good), true, ""},
        {"unknown chunk before the track", good.left(14) + QByteArray("XTRA\0\0\0\2ab", 10) + good.mid(14), true, ""},
        {"running status",
         withTrack(QByteArray::fromHex("00903c40"
                                       "603c00"
                                       "00ff2f00")),
         true, ""},
        {"track without end-of-track event",
         withTrack(QByteArray::fromHex("00903c40"
                                       "60803c00")),
         true, ""},
        {"empty", QByteArray(), false, "not a MIDI file"},
        {"random bytes", QByteArray::fromHex("8a13f2c9e0017fbb23440091ffee0010"), false, "not a MIDI file"},
        {"header cut short", good.left(10), false, "truncated"},
        {"track cut short", good.left(good.size() - 5), false, "truncated"},
        {"no tracks", withHeaderField(good, 10, QByteArray::fromHex("0000")), false, "no tracks"},
        {"SMPTE timing", withHeaderField(good, 12, QByteArray::fromHex("e728")), false, "SMPTE"},
        {"data byte before any status",
         withTrack(QByteArray::fromHex("003c40"
                                       "00ff2f00")),
         false, "damaged"},
        {"meta event longer than its track", withTrack(QByteArray::fromHex("00ff0364616263")), false, "damaged"},
        {"system common message in a file",
         withTrack(QByteArray::fromHex("00f2"
                                       "00ff2f00")),
         false, "damaged"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray smf;
        const QString reason = checkMidiFile(c.bytes, &smf);
        if (c.valid) {
            EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
            EXPECT_TRUE(smf.startsWith("MThd"));
        } else {
            EXPECT_TRUE(reason.contains(QLatin1String(c.reasonPart))) << reason.toStdString();
            EXPECT_TRUE(smf.isEmpty());
        }
    }
}
