#pragma once

#include <QString>

namespace liedolo {

// The values that screens hand to each other. They live for the whole run and
// are only ever overwritten, never cleared.
struct RunState {
    QString txtNaam; // the child's name, as typed on the start screen
    QString txtLied; // SongNumber of the title last clicked on a list page
    QString txtInfo; // where the information screen returns to
    QString txtHelp; // where the help screen returns to
};

} // namespace liedolo
