#pragma once

#include "DeferredEngine.h"
#include "Navigator.h"
#include "ScreenRegistry.h"
#include "Session.h"

#include <functional>
#include <memory>

class QApplication;

namespace liedolo {

class AudioEngine;

// How long the intro and the goodbye screen stay up in the program.
Timings programTimings();

// Everything the toolkit needs before the first window: Dutch texts for the
// toolkit's own dialogs and menus, the style, the fonts.
void prepareApplication(QApplication &app);

// The composition root: one session, the registry of screen kinds and the
// navigator that builds screens through it. Tests make one with their own
// engine and timings.
class Program {
public:
    Program(AudioEngine &engine, Timings timings = programTimings());

    Session &session() { return m_session; }
    Navigator &navigator() { return m_navigator; }

    // Shows the intro; the rest of the run follows from its timer. Once the
    // intro's first frame is up, 'behindFirstFrame' runs and the start
    // screen's pictures are decoded: what the intro does not show waits
    // until it stands.
    void begin(const std::function<void()> &behindFirstFrame = {});

private:
    Screen *build(ScreenId id, Navigator &navigator);
    void applyMusicIntents();

    Session m_session;
    ScreenRegistry m_registry;
    Navigator m_navigator;
};

// The program as main runs it: on the live sound engine, which starts behind
// the intro's first frame (or at the first sound, should the intro never be
// painted).
class LiveProgram {
public:
    LiveProgram();
    void begin();
    AudioEngine &engine() { return m_engine; }
    Program &program() { return m_program; }

private:
    DeferredEngine m_engine;
    Program m_program;
};

} // namespace liedolo
