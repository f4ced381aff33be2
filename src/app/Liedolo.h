#pragma once

#include "Navigator.h"

class QApplication;

namespace liedolo {

// Builds the screen of a kind: one class per kind of screen.
Screen *createScreen(ScreenId id, Navigator &navigator);

// Everything the toolkit needs before the first window: Dutch texts for the
// toolkit's own dialogs and menus, the style, the fonts.
void prepareApplication(QApplication &app);

// Shows the intro; the rest of the run follows from its timer.
void beginRun(Navigator &navigator);

} // namespace liedolo
