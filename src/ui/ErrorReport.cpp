#include "ErrorReport.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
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

namespace {

// The image reader says "file not found" for every file it cannot open; one
// that is there but cannot be opened is named for what it is.
QString whyNotLoaded(const QString &path, const QImageReader &reader)
{
    const QFileInfo info(path);
    if (reader.error() != QImageReader::FileNotFoundError || !info.exists())
        return reader.errorString();
    if (!info.isReadable())
        return QStringLiteral("geen toegang, het bestand mag niet gelezen worden");
    if (QFile file(path); !file.open(QIODevice::ReadOnly))
        return QStringLiteral("het bestand kan niet geopend worden");
    return reader.errorString();
}

} // namespace

QImage loadPictureOrReport(const QString &path)
{
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        ErrorReport::fatal(
            QStringLiteral("Het prentje \"%1\" kan niet geladen worden: %2.").arg(path, whyNotLoaded(path, reader)));
    return image;
}

} // namespace liedolo
