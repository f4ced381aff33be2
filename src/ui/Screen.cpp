#include "Screen.h"

#include "ErrorReport.h"
#include "Navigator.h"

namespace liedolo {

Screen::Screen(ScreenId id, Navigator &navigator, QColor background, QSize designTwips)
    : DesignCanvas(background, designTwips), m_id(id), m_navigator(navigator)
{
    setObjectName(screenName(id));
}

TextLabel *Screen::addLabel(const QString &name, const QString &caption, const QString &colour,
                            const TwipRect &rect, double points, bool bold)
{
    return place(new TextLabel(name, caption, parseColour(colour)), rect, points, bold);
}

Button *Screen::addButton(const QString &name, const QString &caption, const QString &colour, const TwipRect &rect,
                          double points, bool bold)
{
    return place(new Button(name, caption, colour.isEmpty() ? QColor() : parseColour(colour)), rect, points, bold);
}

PictureBox *Screen::addPicture(const QString &name, const TwipRect &rect)
{
    return place(new PictureBox(name), rect);
}

TextLabel *Screen::addHeader(int width)
{
    return addLabel(QStringLiteral("lblReken"), headerCaption, QStringLiteral("&H00FF0000&"), {360, 0, width, 735},
                    27.75);
}

QImage Screen::loadPicture(AssetKind kind, const AssetFile &file)
{
    return loadPictureOrReport(assetPath(kind, file));
}

} // namespace liedolo
