// Songs of the built asset tree printed to a PDF file, as the print dialog
// prints when the user saves to a file, and read back with poppler's tools.

#include "Catalogue.h"
#include "Layout.h"
#include "PrintedSong.h"
#include "SongPrint.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

using namespace liedolo;
using namespace liedolo::testing;

namespace {

// What a poppler tool writes to its output; the test fails where it fails.
QString poppler(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString()
                      << " failed (poppler-utils installed?): " << process.errorString().toStdString() << ' '
                      << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pageCount(const QString &pdf)
{
    const auto match = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
                           .match(poppler(QStringLiteral("pdfinfo"), {pdf}));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The text layer of one page, its white space made single blanks.
QString textOfPage(const QString &pdf, int page)
{
    const QString number = QString::number(page);
    return poppler(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), number, QStringLiteral("-l"), number, pdf, QStringLiteral("-")})
        .simplified();
}

struct PdfImage {
    int page = 0;
    int width = 0;
    double ppi = 0; // the lower of its resolutions across and down, as placed on the page
    bool lossless = false;
};

// pdfimages -list: page num type width height color comp bpc enc interp
// object ID x-ppi y-ppi size ratio.
std::vector<PdfImage> imagesOf(const QString &pdf)
{
    std::vector<PdfImage> images;
    for (const QString &line : poppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(u'\n')) {
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        if (f.size() >= 14 && f[2] == QLatin1String("image"))
            images.push_back({f[0].toInt(), f[3].toInt(), std::min(f[12].toDouble(), f[13].toDouble()),
                              f[8] != QLatin1String("jpeg")});
    }
    return images;
}

struct PrintCase {
    const char *stem;
    int leastPages;
    const char *why;
};

class SongPrintTest : public ::testing::TestWithParam<PrintCase> {
protected:
    void SetUp() override { AssetRoots::pinForTests(QStringLiteral(LIEDOLO_APP_DIR), QStringLiteral(LIEDOLO_APP_DIR)); }
    void TearDown() override { AssetRoots::unpin(); }
};

} // namespace

TEST_P(SongPrintTest, TitleAndEveryVerseAsTextThenTheSheetAtPrintResolution)
{
    const SongEntry *song = songByStem(QString::fromLatin1(GetParam().stem));
    ASSERT_NE(song, nullptr);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("lied.pdf"));
    const PrintedPdf printed = printToPdf(*song, pdf);
    const int painted = printed.pages;
    ASSERT_FALSE(printed.printerError);
    ASSERT_TRUE(QFile::exists(pdf));
    const int pages = pageCount(pdf);
    EXPECT_EQ(pages, painted);
    EXPECT_GE(pages, GetParam().leastPages) << GetParam().why;

    const bool sheet = song->has(AssetKind::SheetMusic);
    const int lyricsPages = sheet ? pages - 1 : pages;
    ASSERT_GE(lyricsPages, 1);
    EXPECT_TRUE(textOfPage(pdf, 1).startsWith(song->title)) << textOfPage(pdf, 1).toStdString();
    // Every line of the lyrics, in order, over the lyrics' pages.
    QString words;
    for (int page = 1; page <= lyricsPages; ++page)
        words += textOfPage(pdf, page) + QLatin1Char(' ');
    qsizetype from = 0;
    int lines = 0;
    for (const QString &line : song->lyrics().split(QStringLiteral("\r\n"))) {
        if (line.trimmed().isEmpty())
            continue;
        ++lines;
        const qsizetype at = words.indexOf(line.simplified(), from);
        EXPECT_GE(at, 0) << "missing or out of order: " << line.toStdString();
        from = at >= 0 ? at + line.simplified().size() : from;
    }
    EXPECT_GT(lines, 0);

    const std::vector<PdfImage> images = imagesOf(pdf);
    if (!sheet) {
        for (const PdfImage &image : images)
            EXPECT_EQ(image.page, 1) << "only the picture is a picture";
        return;
    }
    EXPECT_TRUE(textOfPage(pdf, pages).startsWith(song->title));
    const int sheetDpi = screenLayout(QStringLiteral("print")).number(QStringLiteral("sheetDpi"));
    int sheets = 0;
    for (const PdfImage &image : images)
        if (image.page == pages) {
            ++sheets;
            EXPECT_GE(image.ppi, sheetDpi) << "the sheet, " << image.width << " pixels wide";
            EXPECT_TRUE(image.lossless) << "thin lines blur in a JPEG";
        }
    EXPECT_EQ(sheets, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Songs, SongPrintTest,
    ::testing::Values(PrintCase{"jacob", 2, "the words on page 1, the sheet on page 2"},
                      PrintCase{"zuszus", 2, "kind voor kind: no sheet, so many verses that they run onto page 2"}),
    [](const ::testing::TestParamInfo<PrintCase> &printCase) { return std::string(printCase.param.stem); });

// What the button does: the dialog comes up, and closed without printing it
// leaves no file behind.
TEST(SongPrintDialog, CancelledPrintsNothing)
{
    AssetRoots::pinForTests(QStringLiteral(LIEDOLO_APP_DIR), QStringLiteral(LIEDOLO_APP_DIR));
    const SongEntry *song = songByStem(QStringLiteral("jacob"));
    ASSERT_NE(song, nullptr);
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    bool shown = false;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            shown = true;
            dialog->reject();
        }
    });
    cancel.start(50);
    EXPECT_FALSE(SongPrint::printWithDialog(*song, nullptr));
    cancel.stop();
    QDir::setCurrent(before);
    AssetRoots::unpin();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
