#include "MidiSequencer.h"

#include <algorithm>

namespace liedolo {

void MidiSequencer::start(const MidiSong *song, int passes)
{
    m_song = passes > 0 ? song : nullptr;
    m_passesLeft = passes;
    m_next = 0;
    m_position = 0;
}

void MidiSequencer::sendDueEvents(MidiSink &sink)
{
    const std::vector<MidiEvent> &events = m_song->events;
    for (; m_next < events.size() && events[m_next].frame <= m_position; ++m_next) {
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
        if (m_position >= m_song->passFrames) {
            if (--m_passesLeft == 0) {
                m_song = nullptr;
                break;
            }
            sink.restart();
            m_position = 0;
            m_next = 0;
            continue;
        }
        if (done == frames)
            break;
        uint64_t until = m_song->passFrames;
        if (m_next < m_song->events.size())
            until = std::min(until, m_song->events[m_next].frame);
        const int n = int(std::min<uint64_t>(uint64_t(frames - done), until - m_position));
        sink.render(done, n);
        done += n;
        m_position += uint64_t(n);
    }
    return done;
}

} // namespace liedolo
