#include "DesignCanvas.h"

#include <QPainter>
#include <QResizeEvent>
#include <cmath>

namespace liedolo {

DesignCanvas::DesignCanvas(QColor background, QSize designTwips, QWidget *parent)
    : QWidget(parent), m_background(background), m_design(designTwips)
{
    setAutoFillBackground(false);
}

void DesignCanvas::addPlaced(QWidget *widget, const TwipRect &rect, double fontPoints, bool bold)
{
    widget->setParent(this);
    m_placed.push_back({widget, rect, fontPoints, bold});
    applyGeometry(m_placed.back());
}

TwipRect DesignCanvas::placedRect(QWidget *widget) const
{
    for (const Placed &placed : m_placed)
        if (placed.widget == widget)
            return placed.rect;
    return {};
}

QRect DesignCanvas::toPixels(const TwipRect &rect) const
{
    const double unit = m_scale / twipsPerPixel;
    const int left = m_origin.x() + int(std::lround(rect.left * unit));
    const int top = m_origin.y() + int(std::lround(rect.top * unit));
    const int right = m_origin.x() + int(std::lround((rect.left + rect.width) * unit));
    const int bottom = m_origin.y() + int(std::lround((rect.top + rect.height) * unit));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QFont DesignCanvas::scaledFont(double points, bool bold) const
{
    // The pages were designed in Arial at 96 dots per inch; Liberation Sans
    // has the same metrics, so label widths hold.
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    const double dpi = logicalDpiY() > 0 ? logicalDpiY() : 96.0;
    font.setPointSizeF(std::max(1.0, points * m_scale * 96.0 / dpi));
    font.setBold(bold);
    // Unhinted glyphs advance in exact proportion to the size, so a caption
    // that fits its label at one scale fits it at every scale.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void DesignCanvas::applyGeometry(const Placed &placed) const
{
    if (!placed.widget)
        return;
    placed.widget->setGeometry(toPixels(placed.rect));
    if (placed.fontPoints > 0)
        placed.widget->setFont(scaledFont(placed.fontPoints, placed.bold));
}

void DesignCanvas::relayout()
{
    const double designW = double(m_design.width()) / twipsPerPixel;
    const double designH = double(m_design.height()) / twipsPerPixel;
    m_scale = std::min(width() / designW, height() / designH);
    if (m_scale <= 0)
        m_scale = 1.0;
    m_origin = QPoint(int((width() - designW * m_scale) / 2), int((height() - designH * m_scale) / 2));
    for (const Placed &placed : m_placed)
        applyGeometry(placed);
}

void DesignCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void DesignCanvas::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), m_background); }

} // namespace liedolo
