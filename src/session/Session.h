#pragma once

#include "Music.h"
#include "RunState.h"

namespace liedolo {

// How long the two timed screens stay up, in milliseconds.
struct Timings {
    int introMs = 0;   // the intro, before the start screen replaces it
    int goodbyeMs = 0; // the goodbye screen, before the program ends
};

// Everything a run shares between its screens: the run state, the two
// players and the timings. Made once by main and handed to every screen.
class Session {
public:
    Session(AudioEngine &engine, Timings timings) : m_music(engine), m_timings(timings) {}

    RunState &runState() { return m_state; }
    Music &music() { return m_music; }
    const Timings &timings() const { return m_timings; }

private:
    RunState m_state;
    Music m_music;
    Timings m_timings;
};

} // namespace liedolo
