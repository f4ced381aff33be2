#pragma once

#include "Navigator.h"
#include "ScreenRegistry.h"
#include "Session.h"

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

    // Shows the intro; the rest of the run follows from its timer.
    void begin();

private:
    void applyMusicIntents();

    Session m_session;
    ScreenRegistry m_registry;
    Navigator m_navigator;
};

} // namespace liedolo
