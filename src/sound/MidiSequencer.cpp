#include "MidiSequencer.h"

#include <algorithm>

namespace liedolo {

namespace {
constexpr uint64_t hundredths = 100;
} // namespace

void MidiSequencer::start(const MidiSong *song, int passes, int percent)
{
    m_song = passes > 0 ? song : nullptr;
    m_passes = passes;
    m_passesLeft = passes;
    m_percent = percent;
    m_next = 0;
    m_position = 0;
}

int64_t MidiSequencer::songHundredths() const
{
    if (!m_song)
        return 0;
    const auto passesDone = uint64_t(m_passes - m_passesLeft);
    return int64_t(passesDone * m_song->passFrames * hundredths + m_position);
}

void MidiSequencer::sendDueEvents(MidiSink &sink)
{
    const std::vector<MidiEvent> &events = m_song->events;
    for (; m_next < events.size() && events[m_next].frame * hundredths <= m_position; ++m_next) {
        const MidiEvent &e = events[m_next];
        sink.send(e, e.status == 0xf0 ? m_song->sysex.data() + e.sysexOffset : nullptr);
    }
}

int MidiSequencer::play(int frames, MidiSink &sink)
{
    int done = 0;
    while (m_song) {
        sendDueEvents(sink);
        // The end of a pass is dealt with as soon as it is reached, also at
        // the very end of a block, so that the last pass ends in its block.
        // What a slower or faster frame went past the end counts in the next
        // pass, so that the passes keep their length on average.
        const uint64_t passEnd = m_song->passFrames * hundredths;
        if (m_position >= passEnd) {
            if (--m_passesLeft == 0) {
                m_song = nullptr;
                break;
            }
            sink.restart();
            m_position -= passEnd;
            m_next = 0;
            continue;
        }
        if (done == frames)
            break;
        uint64_t until = passEnd;
        if (m_next < m_song->events.size())
            until = std::min(until, m_song->events[m_next].frame * hundredths);
        // The frames it takes to get there, the last one reaching or passing it.
        const uint64_t step = uint64_t(m_percent);
        const uint64_t needed = (until - m_position + step - 1) / step;
        const int n = int(std::min<uint64_t>(uint64_t(frames - done), needed));
        sink.render(done, n);
        done += n;
        m_position += uint64_t(n) * step;
    }
    return done;
}

} // namespace liedolo
