#include "ErrorReport.h"

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>
#include <cstdio>

namespace liedolo {

void ErrorReport::fatal(const QString &what)
{
    // The first failure decides; what follows from it is not reported again.
    if (s_failed)
        return;
    s_failed = true;
    std::fprintf(stderr, "Liedolo: %s\n", qPrintable(what));
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Liedolo1"),
                    QStringLiteral("Er is een fout opgetreden en het programma stopt.\n\n%1").arg(what),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
    QCoreApplication::exit(exitStatus);
}

QImage loadPictureOrReport(const QString &path)
{
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        ErrorReport::fatal(
            QStringLiteral("Het prentje \"%1\" kan niet geladen worden: %2.").arg(path, reader.errorString()));
    return image;
}

} // namespace liedolo
