#pragma once

class QWidget;

namespace liedolo {

// Asks the window manager for a title bar with the caption only: no window
// menu, no minimise, maximise or close button, and no such functions. The
// toolkit on X11 restricts the functions but leaves the decorations to the
// window manager's defaults, which many draw in full; this states them. Kept
// for the window's life, also when it is shown again. Does nothing on other
// window systems.
void keepTitleBarPlain(QWidget &window);

} // namespace liedolo
