#pragma once

class QPagedPaintDevice;
class QWidget;

namespace liedolo {

struct SongEntry;

// A song on paper, laid out by the print layout ("print" in the layout data):
// on the first page the title, the picture and the lyrics, which go on over
// further pages where they do not fit; then, where the song has sheet music,
// a page with the title and the sheet with every verse, drawn for print. The
// words are painted as text, so a PDF made of it holds them as text.
class SongPrint {
public:
    // Paints the song onto the device from its current page on; the layout
    // is placed from the paper's corner and made smaller where the paper is.
    // Returns the number of pages painted, 0 where the device could not be
    // painted on.
    static int paint(const SongEntry &song, QPagedPaintDevice &device);

    // Opens the desktop's print dialog, which also saves to a PDF file, and
    // prints the song where the user chose when the dialog is accepted.
    // Returns whether it printed.
    static bool printWithDialog(const SongEntry &song, QWidget *parent);
};

} // namespace liedolo
