#pragma once

#include <QByteArray>
#include <QString>

namespace liedolo {

// Checks that 'data' is a Standard MIDI File the synthesizer's sequencer can
// load, and returns it ready for the sequencer: a RIFF "RMID" wrapper is taken
// off. Returns an empty string on success, otherwise the reason (in words fit
// for a warning) and leaves 'smf' empty.
//
// The sequencer itself reports a broken file only on the audio thread, by
// playing nothing; checking beforehand lets a broken file be reported once
// and keeps a damaged track from being fed to it at all.
QString checkMidiFile(const QByteArray &data, QByteArray *smf);

// True when the bytes begin like a MIDI file (plain or RIFF-wrapped).
bool looksLikeMidi(const QByteArray &head);

} // namespace liedolo
