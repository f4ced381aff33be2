#pragma once

#include "AudioEngine.h"
#include "SoundWarning.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace liedolo::test {

// The small soundfont: loads in a fraction of the large one's time.
QString testSoundfont();

// A one-track MIDI file, tempo 120 (division 480, so 960 ticks a second):
// piano without reverb or chorus, one note from 0 to 'noteSeconds', the track
// ending at 'passSeconds'.
QByteArray shortMidi(double noteSeconds, double passSeconds);

// A one-track MIDI file (format 0, division 480) around the given track events.
QByteArray midiFile(const QByteArray &trackEvents);
// One track event: its time after the one before, in ticks, and its bytes.
QByteArray trackEvent(uint32_t deltaTicks, std::initializer_list<int> bytes);

void writeFile(const QString &path, const QByteArray &bytes);

// Renders 'seconds' of interleaved stereo from an offline engine.
std::vector<float> render(AudioEngine &engine, double seconds);
int frames(double seconds);

// Largest absolute sample among frames [from, to) of interleaved stereo.
float peak(const std::vector<float> &audio, double fromSeconds, double toSeconds);
float peak(const std::vector<float> &audio);

// Collects the sound subsystem's warnings while it lives.
class WarningCatcher {
public:
    WarningCatcher();
    ~WarningCatcher();
    QStringList messages() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    SoundWarningHandler m_previous;
};

} // namespace liedolo::test
