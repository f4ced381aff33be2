#pragma once

#include "Catalogue.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace liedolo {

// A page drawn on a fixed design surface measured in twips. Every element
// keeps its twips rectangle and font size; the whole surface scales uniformly
// to the widget's size and is centred, the background colour filling the
// margins, so a page looks the same from 800x600 to 4K.
class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr int twipsPerPixel = 15;
    DesignCanvas(QColor background, QSize designTwips, QWidget *parent = nullptr);

    // Places a child element; fontPoints 0 keeps the widget's font.
    template <class W>
    W *place(W *widget, const TwipRect &rect, double fontPoints = 0, bool bold = false)
    {
        addPlaced(widget, rect, fontPoints, bold);
        return widget;
    }
    TwipRect placedRect(QWidget *widget) const;

    double scale() const { return m_scale; }
    QColor background() const { return m_background; }
    QRect toPixels(const TwipRect &rect) const;
    QFont scaledFont(double points, bool bold) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Placed {
        QPointer<QWidget> widget;
        TwipRect rect;
        double fontPoints;
        bool bold;
    };
    void addPlaced(QWidget *widget, const TwipRect &rect, double fontPoints, bool bold);
    void applyGeometry(const Placed &placed) const;
    void relayout();

    QColor m_background;
    QSize m_design;
    std::vector<Placed> m_placed;
    double m_scale = 1.0;
    QPoint m_origin;
};

} // namespace liedolo
