#include "SongPrint.h"

#include "Catalogue.h"
#include "Layout.h"
#include "TimedLyrics.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

namespace liedolo {

namespace {

constexpr double twipsPerInch = 1440.0;

const ScreenLayout &printLayout() { return screenLayout(QStringLiteral("print")); }

const ElementLayout &printElement(const char *name) { return printLayout().element(QString::fromLatin1(name)); }

// The program's screens are set in Liberation Sans (Arial's metrics); the
// paper is too.
QFont printFont(const ElementLayout &element)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setPointSizeF(element.points);
    font.setBold(element.bold);
    return font;
}

// The lyrics as stanzas of lines; empty lines part the stanzas.
std::vector<QStringList> stanzasOf(const QString &lyrics)
{
    std::vector<QStringList> stanzas(1);
    const QStringList lines = QString(lyrics).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty()) {
            if (!stanzas.back().isEmpty())
                stanzas.emplace_back();
            continue;
        }
        stanzas.back().append(line.trimmed());
    }
    if (stanzas.back().isEmpty())
        stanzas.pop_back();
    return stanzas;
}

// Paints on the device in the print layout's twips, measured from the
// paper's corner, and counts the pages.
class PaperPainter {
public:
    explicit PaperPainter(QPagedPaintDevice &device) : m_device(device)
    {
        if (!m_painter.begin(&device))
            return;
        m_pages = 1;
        // The painter starts at the corner of the printable area.
        const int dpi = device.logicalDpiX();
        m_painter.translate(-device.pageLayout().paintRectPixels(dpi).topLeft());
        // The layout is an A4 sheet; on smaller paper it shrinks as a whole.
        const QSizeF paperInches = device.pageLayout().fullRect(QPageLayout::Inch).size();
        const QSize design = printLayout().design;
        const double fit = std::min({1.0, paperInches.width() * twipsPerInch / design.width(),
                                     paperInches.height() * twipsPerInch / design.height()});
        m_painter.scale(fit, fit);
        m_unitX = device.logicalDpiX() / twipsPerInch;
        m_unitY = device.logicalDpiY() / twipsPerInch;
    }

    bool active() const { return m_painter.isActive(); }
    int pages() const { return m_pages; }
    QPainter &painter() { return m_painter; }
    const QPagedPaintDevice &device() const { return m_device; }

    QRectF area(const ElementLayout &element) const
    {
        const TwipRect &r = element.rect;
        return QRectF(r.left * m_unitX, r.top * m_unitY, r.width * m_unitX, r.height * m_unitY);
    }

    void newPage()
    {
        m_device.newPage();
        ++m_pages;
    }

private:
    QPagedPaintDevice &m_device;
    QPainter m_painter;
    double m_unitX = 1, m_unitY = 1;
    int m_pages = 0;
};

void paintTitle(PaperPainter &paper, const QString &title)
{
    const ElementLayout &layout = printElement("lblTitel");
    QPainter &painter = paper.painter();
    painter.setFont(printFont(layout));
    painter.setPen(parseColour(layout.colour));
    painter.drawText(paper.area(layout), Qt::AlignCenter | Qt::TextWordWrap, title);
}

// The picture in its own shape, as large as the box takes, at the box's top.
void paintPicture(PaperPainter &paper, const QImage &picture)
{
    if (picture.isNull())
        return;
    const QRectF box = paper.area(printElement("imgPrent"));
    const QSizeF size = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.left() + (box.width() - size.width()) / 2, box.top(), size.width(), size.height());
    paper.painter().setRenderHint(QPainter::SmoothPixmapTransform);
    paper.painter().drawImage(target, picture);
}

// Sets the lyrics line by line from the lyrics box down; a stanza that does
// not fit below the last goes to the top of the next page, and a page that
// is full goes on on the next.
class LyricsFlow {
public:
    explicit LyricsFlow(PaperPainter &paper)
        : m_paper(paper), m_area(paper.area(printElement("txtTekst"))), m_top(m_area.top())
    {
        m_paper.painter().setFont(printFont(printElement("txtTekst")));
        m_paper.painter().setPen(Qt::black);
        m_gap = QFontMetricsF(m_paper.painter().font(), &m_paper.device()).lineSpacing();
    }

    void add(const QStringList &stanza)
    {
        if (m_top > m_area.top())
            m_top += m_gap;
        const double height = heightOf(stanza);
        if (m_top + height > m_area.bottom() && m_top > m_area.top() && height <= nextArea().height())
            turnPage();
        for (const QString &line : stanza) {
            const QRectF box = lineBox(line);
            if (box.bottom() > m_area.bottom() && m_top > m_area.top())
                turnPage();
            m_paper.painter().drawText(lineBox(line), Qt::AlignHCenter | Qt::TextWordWrap, line);
            m_top += box.height();
        }
    }

private:
    QRectF nextArea() const { return m_paper.area(printElement("txtVervolg")); }

    QRectF lineBox(const QString &line)
    {
        const QRectF room(m_area.left(), m_top, m_area.width(), m_area.height());
        return m_paper.painter().boundingRect(room, Qt::AlignHCenter | Qt::TextWordWrap, line);
    }

    double heightOf(const QStringList &stanza)
    {
        double height = 0;
        for (const QString &line : stanza)
            height += lineBox(line).height();
        return height;
    }

    void turnPage()
    {
        m_paper.newPage();
        m_area = nextArea();
        m_top = m_area.top();
    }

    PaperPainter &m_paper;
    QRectF m_area;
    double m_top;
    double m_gap = 0;
};

// The sheet for paper at no fewer pixels to the inch than the layout asks:
// as wide as the sheet area where the picture has the pixels for it,
// narrower where not, smaller still where it would not fit the area's height.
void paintSheet(PaperPainter &paper, const QImage &sheet)
{
    const QRectF area = paper.area(printElement("imgNoten"));
    const double dpi = paper.device().logicalDpiX();
    const double widthAtPrintResolution = sheet.width() * dpi / printLayout().number(QStringLiteral("sheetDpi"));
    QSizeF size(std::min(area.width(), widthAtPrintResolution), 0);
    size.setHeight(size.width() * sheet.height() / sheet.width());
    if (size.height() > area.height())
        size = size.scaled(area.size(), Qt::KeepAspectRatio);
    const QRectF target(area.left() + (area.width() - size.width()) / 2, area.top(), size.width(), size.height());
    // Stored without loss: the compression of photographs blurs thin lines.
    paper.painter().setRenderHint(QPainter::LosslessImageRendering);
    paper.painter().setRenderHint(QPainter::SmoothPixmapTransform);
    paper.painter().drawImage(target, sheet);
}

QImage pictureOf(const SongEntry &song, AssetKind kind)
{
    const std::optional<AssetFile> file = song.file(kind);
    if (!file)
        return {};
    return QImage(assetPath(kind, kind == AssetKind::SheetMusic ? printSheetFile(*file) : *file));
}

} // namespace

int SongPrint::paint(const SongEntry &song, QPagedPaintDevice &device)
{
    PaperPainter paper(device);
    if (!paper.active())
        return 0;
    paintTitle(paper, song.title);
    paintPicture(paper, pictureOf(song, AssetKind::Picture));
    LyricsFlow lyrics(paper);
    for (const QStringList &stanza : stanzasOf(song.lyrics()))
        lyrics.add(stanza);
    // A sheet missing from the asset tree leaves the paper without it
    // rather than with the screen's coarse one.
    if (const QImage sheet = pictureOf(song, AssetKind::SheetMusic); !sheet.isNull()) {
        paper.newPage();
        paintTitle(paper, song.title);
        paintSheet(paper, sheet);
    }
    return paper.pages();
}

bool SongPrint::printWithDialog(const SongEntry &song, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    const QSize design = printLayout().design;
    printer.setPageSize(QPageSize(QSizeF(design) / twipsPerInch, QPageSize::Inch));
    printer.setDocName(song.title);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return paint(song, printer) > 0;
}

} // namespace liedolo
