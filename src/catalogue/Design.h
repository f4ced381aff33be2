#pragma once

#include <QColor>
#include <QString>

namespace liedolo {

// A rectangle on the design canvas in twips (15 twips = 1 pixel at 96 dpi).
struct TwipRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TwipRect &) const = default;
};

// Parses the "&H00BBGGRR&" colour form of the screen definitions; an invalid
// colour for anything else.
QColor parseColour(const QString &text);

} // namespace liedolo
