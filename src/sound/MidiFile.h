#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace liedolo {

// Checks that 'data' is a Standard MIDI File we can play, and returns the
// file itself in 'smf': a RIFF "RMID" wrapper is taken off. Returns an empty
// string on success, otherwise the reason (in words fit for a warning) and
// leaves 'smf' empty.
QString checkMidiFile(const QByteArray &data, QByteArray *smf);

// One message for the synthesizer, at its place in one pass of the song.
struct MidiEvent {
    uint64_t frame = 0; // from the start of the pass, at the song's sample rate
    uint8_t status = 0; // a channel message (0x80 to 0xef), or 0xf0 for system exclusive
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    uint32_t sysexOffset = 0; // system exclusive: its bytes in MidiSong::sysex,
    uint32_t sysexLength = 0; // without the leading 0xf0 and the closing 0xf7
};

// A MIDI file turned into timed messages: all tracks merged in time order
// (at the same moment, the earlier track first), the tempo map applied, so
// that playing it needs no more than walking the list.
struct MidiSong {
    std::vector<MidiEvent> events;
    std::vector<uint8_t> sysex;
    uint64_t passFrames = 0; // where the last track ends
};

// Checks 'data' as checkMidiFile does and reads it into 'song' for playing at
// 'sampleRate'. Returns an empty string on success, otherwise the reason.
QString readMidiSong(const QByteArray &data, int sampleRate, MidiSong *song);

// True when the bytes begin like a MIDI file (plain or RIFF-wrapped).
bool looksLikeMidi(const QByteArray &head);

} // namespace liedolo
