#pragma once

// The places, captions, colours and fonts of the screens' fixed elements, read
// from content/layout.json (compiled into the program) at first use.

#include "Design.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <map>
#include <vector>

namespace liedolo {

struct ElementLayout {
    QString name;       // control name: "lblNaam", "cmdEinde"
    QString caption;    // exact text, "&" marks the access key; may be empty
    QString colour;     // "&H00BBGGRR&": text colour of a label or text box, face of a button; empty: the toolkit's own
    QString background; // text boxes: the field's colour; empty otherwise
    TwipRect rect;
    double points = 0; // font size
    bool bold = true;
};

struct ScreenLayout {
    QString kind;       // "list", "player", ...
    QString caption;    // window caption
    QString background; // page colour, "&H00BBGGRR&"
    QSize design;       // design size in twips
    std::vector<ElementLayout> elements;
    std::map<QString, int> numbers;   // named numbers: row spacing, timer lengths, place tops...
    std::map<QString, QString> texts; // named texts: messages, accessible names, return codes

    // Each throws std::out_of_range naming the screen kind and the name.
    const ElementLayout &element(const QString &name) const;
    int number(const QString &name) const;
    const QString &text(const QString &name) const;
};

// Throws std::out_of_range for an unknown kind; a malformed layout file
// throws json::Error naming the place of the fault.
const ScreenLayout &screenLayout(const QString &kind);
std::vector<QString> screenLayoutKinds();

// Reads a layout document: every kind, references resolved.
std::map<QString, ScreenLayout> parseScreenLayouts(const QByteArray &json, const QString &source);

} // namespace liedolo
