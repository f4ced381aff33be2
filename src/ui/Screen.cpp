#include "Screen.h"

#include "ErrorReport.h"
#include "Navigator.h"
#include "SharedPictures.h"

#include <QFrame>

namespace liedolo {

Screen::Screen(ScreenId id, Navigator &navigator, const QString &layoutKind)
    : Screen(id, navigator, screenLayout(layoutKind))
{}

Screen::Screen(ScreenId id, Navigator &navigator, const ScreenLayout &layout)
    : DesignCanvas(parseColour(layout.background), layout.design), m_id(id), m_navigator(navigator), m_layout(layout)
{
    setObjectName(screenName(id));
}

TextLabel *Screen::addLabel(const ElementLayout &element)
{
    return place(new TextLabel(element.name, element.caption, parseColour(element.colour)), element.rect,
                 element.points, element.bold);
}

Button *Screen::addButton(const ElementLayout &element)
{
    const QColor face = element.colour.isEmpty() ? QColor() : parseColour(element.colour);
    return place(new Button(element.name, element.caption, face), element.rect, element.points, element.bold);
}

PictureBox *Screen::addPicture(const ElementLayout &element)
{
    return place(new PictureBox(element.name), element.rect);
}

TextBox *Screen::addTextBox(const QString &name)
{
    const ElementLayout &element = m_layout.element(name);
    return place(new TextBox(name, parseColour(element.colour), parseColour(element.background)), element.rect,
                 element.points, element.bold);
}

ReadingBox *Screen::addReadingBox(const QString &name)
{
    const ElementLayout &element = m_layout.element(name);
    return place(new ReadingBox(name, parseColour(element.background)), element.rect, element.points, element.bold);
}

ScrollingPicture *Screen::addScrollingPicture(const QString &name)
{
    return place(new ScrollingPicture(name), m_layout.element(name).rect);
}

PracticeStrip *Screen::addPracticeStrip()
{
    PracticeStrip::Parts parts;
    parts.open = addButton(QStringLiteral("cmdOefenen"));
    const ElementLayout &panel = m_layout.element(QStringLiteral("fraOefenen"));
    auto *frame = place(new QFrame, panel.rect);
    frame->setObjectName(panel.name);
    frame->setFrameShape(QFrame::Box);
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, parseColour(panel.background));
    frame->setPalette(palette);
    parts.panel = frame;
    parts.slower = addButton(QStringLiteral("cmdLangzamer"));
    parts.tempo = addLabel(QStringLiteral("lblTempo"));
    parts.faster = addButton(QStringLiteral("cmdSneller"));
    parts.lower = addButton(QStringLiteral("cmdLager"));
    parts.key = addLabel(QStringLiteral("lblToon"));
    parts.higher = addButton(QStringLiteral("cmdHoger"));
    parts.print = addButton(QStringLiteral("cmdAfdrukken"));
    return new PracticeStrip(parts, m_layout, this);
}

QImage Screen::loadPicture(AssetKind kind, const AssetFile &file)
{
    return SharedPictures::get(assetPath(kind, file), loadPictureOrReport);
}

} // namespace liedolo
