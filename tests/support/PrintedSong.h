#pragma once

// A song of the catalogue printed to a PDF file, as the print dialog prints
// when the user saves to a file.
#include "Catalogue.h"
#include "SongPrint.h"

#include <QPrinter>
#include <QString>

namespace liedolo::testing {

inline const SongEntry *songByStem(const QString &stem)
{
    for (const CatalogueSection &section : SongCatalogue::instance().sections())
        for (const CataloguePage &page : section.pages)
            for (const SongEntry &entry : page.entries)
                if (entry.stem == stem)
                    return &entry;
    return nullptr;
}

struct PrintedPdf {
    int pages = 0;             // as SongPrint::paint() says
    bool printerError = false; // the printer itself failed
};

// Prints the song on A4 to 'pdf' at the printer's high resolution.
inline PrintedPdf printToPdf(const SongEntry &song, const QString &pdf)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    PrintedPdf printed;
    printed.pages = SongPrint::paint(song, printer);
    printed.printerError = printer.printerState() == QPrinter::Error;
    return printed;
}

} // namespace liedolo::testing
