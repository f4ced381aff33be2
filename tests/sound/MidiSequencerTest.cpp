// A MIDI file read into timed messages and walked pass by pass, checked with
// a recorder in place of the synthesizer: what is sent, at which frame, and
// where the passes begin and end.
#include "MidiFile.h"
#include "MidiSequencer.h"
#include "SoundTestSupport.h"

#include <gtest/gtest.h>

using namespace liedolo;

namespace {

constexpr int rate = 48000;

QByteArray be32(quint32 v)
{
    QByteArray b;
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(char((v >> shift) & 0xff));
    return b;
}

QByteArray smf(int format, const QList<QByteArray> &tracks, int division = 480)
{
    QByteArray file = "MThd" + be32(6);
    file.append(char(0)).append(char(format)).append(char(0)).append(char(tracks.size()));
    file.append(char(division >> 8)).append(char(division & 0xff));
    for (const QByteArray &events : tracks)
        file += "MTrk" + be32(quint32(events.size())) + events;
    return file;
}

// Everything the sequencer does, one line each, with the frame it happens at.
class Recorder : public MidiSink {
public:
    void send(const MidiEvent &e, const uint8_t *sysex) override
    {
        QString line = QStringLiteral("%1 %2 %3 %4").arg(m_frame).arg(e.status, 2, 16).arg(e.data1).arg(e.data2);
        if (sysex)
            line += QStringLiteral(" [%1]").arg(
                QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(sysex), int(e.sysexLength)).toHex()));
        log << line;
    }
    void restart() override { log << QStringLiteral("%1 restart").arg(m_frame); }
    void render(int, int frames) override { m_frame += frames; }

    QStringList log;

private:
    long m_frame = 0;
};

} // namespace

// Two tracks at 480 ticks a quarter note: the tempo, set in the first track,
// halves after one quarter note (0.5 s), so the second track's notes, a
// quarter note apart, come at 0, 0.5 and 1.5 s. Running status, pitch bend,
// program change, a controller, drums on channel 10 and a system exclusive
// message all pass through with their bytes.
TEST(MidiSong, MergesTracksAlongTheTempoMap)
{
    const QByteArray conductor = QByteArray::fromHex("00ff510307a120"   // 500000 us a quarter note
                                                     "8360ff51030f4240" // after 480 ticks: 1000000 us
                                                     "00f005"
                                                     "7e7f0901f7" // GM system on
                                                     "00ff2f00");
    const QByteArray notes = QByteArray::fromHex("00c005"     // program 6 on channel 1
                                                 "00b0075a"   // volume 90
                                                 "00903c40"   // note on
                                                 "83603e40"   // running status: the next note, 480 ticks later
                                                 "00e00040"   // pitch bend, centre
                                                 "00993024"   // drums (channel 10): note 48
                                                 "8360803c00" // 480 ticks later: note off
                                                 "8360ff2f00");
    MidiSong song;
    ASSERT_TRUE(readMidiSong(smf(1, {conductor, notes}), rate, &song).isEmpty());

    std::vector<std::pair<uint64_t, int>> timing;
    for (const MidiEvent &e : song.events)
        timing.emplace_back(e.frame, e.status);
    const std::vector<std::pair<uint64_t, int>> expected = {
        {0, 0xc0}, {0, 0xb0}, {0, 0x90}, {24000, 0xf0}, {24000, 0x90}, {24000, 0xe0}, {24000, 0x99}, {72000, 0x80},
    };
    EXPECT_EQ(timing, expected);
    EXPECT_EQ(song.events[4].data1, 0x3e);        // the running-status note
    EXPECT_EQ(song.events[5].data2, 0x40);        // pitch bend, most significant byte
    EXPECT_EQ(song.passFrames, uint64_t(120000)); // the second track ends 480 ticks after its last note: 2.5 s
    ASSERT_EQ(song.events[3].sysexLength, 4u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(song.sysex.data()) + song.events[3].sysexOffset, 4).toHex(),
              "7e7f0901");
}

TEST(MidiSong, RefusesWhatCheckMidiFileRefuses)
{
    MidiSong song;
    const QString reason = readMidiSong(test::shortMidi(0.1, 0.25).left(30), rate, &song);
    EXPECT_TRUE(reason.contains(QLatin1String("truncated"))) << reason.toStdString();
    EXPECT_TRUE(song.events.empty());
}

// Three passes of a 1000-frame song with an event at 0 and one at 990,
// played in blocks of 480: each event at its frame whatever the block edges,
// the synthesizer reset between passes, and the last pass ending inside its
// block.
TEST(MidiSequencer, PlaysEachPassFromTheStartAndEndsAfterTheLast)
{
    MidiSong song;
    song.events = {{0, 0x90, 60, 100, 0, 0}, {990, 0x80, 60, 0, 0, 0}};
    song.passFrames = 1000;

    Recorder recorder;
    MidiSequencer sequencer;
    sequencer.start(&song, 3);
    std::vector<int> filled;
    while (sequencer.playing())
        filled.push_back(sequencer.play(480, recorder));

    EXPECT_EQ(filled, (std::vector<int>{480, 480, 480, 480, 480, 480, 120}));
    EXPECT_EQ(recorder.log, (QStringList{
                                QStringLiteral("0 90 60 100"),
                                QStringLiteral("990 80 60 0"),
                                QStringLiteral("1000 restart"),
                                QStringLiteral("1000 90 60 100"),
                                QStringLiteral("1990 80 60 0"),
                                QStringLiteral("2000 restart"),
                                QStringLiteral("2000 90 60 100"),
                                QStringLiteral("2990 80 60 0"),
                            }));
}

TEST(MidiSequencer, SendsSystemExclusiveBytesAndSurvivesAnEmptySong)
{
    MidiSong song;
    song.sysex = {0x7e, 0x7f, 0x09, 0x01};
    song.events = {{0, 0xf0, 0, 0, 0, 4}};
    song.passFrames = 0;

    Recorder recorder;
    MidiSequencer sequencer;
    sequencer.start(&song, 2);
    EXPECT_EQ(sequencer.play(480, recorder), 0);
    EXPECT_FALSE(sequencer.playing());
    EXPECT_EQ(recorder.log, (QStringList{QStringLiteral("0 f0 0 0 [7e7f0901]"), QStringLiteral("0 restart"),
                                         QStringLiteral("0 f0 0 0 [7e7f0901]")}));
}
