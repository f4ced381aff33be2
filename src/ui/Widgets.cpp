/*
 * Implements the small widgets that screens place: a validator that caps typed text by characters
 * as a person counts them, helpers for captions, visibility and text colour, a label and a button
 * that each refit their caption to their width, a picture box that stretches its image over itself
 * with an optional marker wash, a scroll area that sizes such a box from its image and a scale,
 * and line and reading boxes coloured through their palettes.
 */
#include "Widgets.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QValidator>
#include <algorithm>

namespace liedolo {

namespace {

// Cuts what is typed or pasted after the first 'max' grapheme clusters, the
// characters as a person counts them.
class CharacterLimit : public QValidator {
public:
    CharacterLimit(int max, QObject *parent) : QValidator(parent), m_max(max) {}

    // Too long a text is cut in place rather than refused, so a paste over the limit keeps its
    // start; the cursor is kept inside what is left. With a limit of 3, "abcd" at position 4
    // becomes "abc" at position 3.
    State validate(QString &input, int &position) const override
    {
        const qsizetype end = endOfCharacters(input, m_max);
        if (end < input.size()) {
            input.truncate(end);
            position = std::min(position, int(end));
        }
        return Acceptable;
    }

private:
    // Where the first 'count' characters of 'text' end, in UTF-16 units.
    static qsizetype endOfCharacters(const QString &text, int count)
    {
        // Each step passes one grapheme cluster, so a letter with a combining accent counts once;
        // text with fewer clusters than 'count' runs out of boundaries and is kept whole, while a
        // count of 0 leaves the position at 0 and cuts everything.
        QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
        for (int seen = 0; seen < count; ++seen)
            if (boundaries.toNextBoundary() < 0)
                return text.size();
        return boundaries.position();
    }

    int m_max;
};

} // namespace

QString withoutAccessMark(const QString &caption)
{
    QString plain;
    for (int i = 0; i < caption.size(); ++i) {
        // A lone "&" at the very end has no following character and is kept as it stands; "Save &&
        // &Quit" becomes "Save & Quit".
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) {
            ++i; // "&&" stands for one "&"; "&x" marks x as the access key
        }
        plain += caption[i];
    }
    return plain;
}

void setShown(QWidget *widget, bool shown)
{
    widget->setVisible(shown);
    // Hidden and disabled go together, so a hidden widget takes no input and a shown one does.
    widget->setEnabled(shown);
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    // Three roles are set because labels, edit boxes and buttons each draw their text in a
    // different one.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

TextLabel::TextLabel(const QString &name, const QString &caption, const QColor &colour, QWidget *parent)
    : Refitting<QLabel>(caption, parent)
{
    setObjectName(name);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAccessibleName(caption.trimmed());
    if (colour.isValid())
        setTextColour(this, colour);
}

void TextLabel::setClickable(bool clickable)
{
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TextLabel::mouseReleaseEvent(QMouseEvent *event)
{
    Refitting<QLabel>::mouseReleaseEvent(event);
    // The click fires only when the release falls inside the label, so a press dragged off it does
    // nothing.
    if (m_clickable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// A one-line caption whose font runs a little wider than the one the page
// was designed with is narrowed just enough to fit its label.
void TextLabel::fitCaption()
{
    // The guard keeps this from running again while it sets the font below.
    if (wordWrap() || m_fitting)
        return;
    m_fitting = true;
    QFont narrowed = font();
    // Measured at normal width, so an earlier narrowing does not skew the new measure; narrowing
    // stops at 90 percent. Width 190 and advance 200 give 95; width 150 gives 75, raised to 90,
    // and the text still runs over.
    narrowed.setStretch(QFont::Unstretched);
    const double advance = QFontMetricsF(narrowed).horizontalAdvance(text().trimmed());
    if (advance > width() && advance > 0)
        narrowed.setStretch(std::max(90, int(100.0 * width() / advance)));
    if (narrowed != font())
        setFont(narrowed);
    m_fitting = false;
}

Button::Button(const QString &name, const QString &caption, const QColor &colour, QWidget *parent)
    : Refitting<QPushButton>(caption, parent), m_caption(caption)
{
    setObjectName(name);
    setAccessibleName(withoutAccessMark(caption).trimmed());
    if (colour.isValid()) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Button, colour);
        setPalette(palette);
    }
}

void Button::fitCaption()
{
    const QString trimmed = m_caption.trimmed();
    // The caption is always rebuilt from the one given, so one that fits again returns to a single
    // line.
    const int room = width() - 8;
    QString shown = m_caption;
    if (fontMetrics().horizontalAdvance(withoutAccessMark(m_caption)) > room && trimmed.contains(QLatin1Char(' '))) {
        // Break at the blank nearest the middle of the caption.
        int best = -1;
        // Ties keep the earlier blank: "Play the song" has 13 characters, middle 6, blanks at 4
        // and 8, both 2 away, so it breaks as "Play" over "the song".
        for (int i = trimmed.indexOf(QLatin1Char(' ')); i >= 0; i = trimmed.indexOf(QLatin1Char(' '), i + 1))
            if (best < 0 || std::abs(i - trimmed.size() / 2) < std::abs(best - trimmed.size() / 2))
                best = i;
        shown = trimmed.left(best) + QLatin1Char('\n') + trimmed.mid(best + 1);
    }
    if (text() != shown)
        setText(shown);
}

PictureBox::PictureBox(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    setAccessibleName(name);
}

void PictureBox::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void PictureBox::setMarker(const QRect &imageRect)
{
    if (imageRect == m_marker)
        return;
    m_marker = imageRect;
    update();
}

QRect PictureBox::onWidget(const QRect &imageRect) const
{
    if (m_image.isNull() || imageRect.isEmpty())
        return {};
    // The marker is in image pixels and the image fills the widget without keeping its shape, so
    // each axis scales on its own: a 1000x500 image in a 500x250 box turns (100,50,200,100) into
    // (50,25,100,50).
    const double sx = double(width()) / m_image.width(), sy = double(height()) / m_image.height();
    return QRectF(imageRect.x() * sx, imageRect.y() * sy, imageRect.width() * sx, imageRect.height() * sy)
        .toAlignedRect();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), m_image);
    }
    if (!m_marker.isEmpty()) {
        // Quiet: a light wash the notes stay readable through.
        painter.fillRect(onWidget(m_marker), QColor(255, 214, 0, 60));
    }
    if (m_border) {
        painter.setPen(QPen(Qt::black, 1));
        // Pulled in by one pixel so the right and bottom edges of the 1-pixel pen fall inside the
        // widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

ScrollingPicture::ScrollingPicture(const QString &name, QWidget *parent)
    : QScrollArea(parent), m_picture(new PictureBox(name + QStringLiteral("Picture")))
{
    setObjectName(name);
    setAccessibleName(name);
    setFrameShape(QFrame::NoFrame);
    setWidget(m_picture);
    // The picture keeps the size resizePicture gives it, and the area scrolls over it instead of
    // squeezing it.
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    viewport()->setAutoFillBackground(false);
}

void ScrollingPicture::setImage(const QImage &image)
{
    m_picture->setImage(image);
    resizePicture();
}

void ScrollingPicture::setScale(double scale)
{
    m_scale = scale;
    resizePicture();
}

void ScrollingPicture::setMarker(const QRect &imageRect)
{
    m_picture->setMarker(imageRect);
    if (!imageRect.isEmpty()) {
        const QRect shown = m_picture->onWidget(imageRect);
        // Half the marker's size as margins scrolls so the whole marked area shows where it fits.
        ensureVisible(shown.center().x(), shown.center().y(), shown.width() / 2, shown.height() / 2);
    }
}

void ScrollingPicture::resizePicture()
{
    // Its own size: the picture's pixels at 96 dots per inch, scaled with the page.
    const QImage &image = m_picture->image();
    // A ratio below 1 counts as 1; a 1200x800 image at ratio 2 and scale 1.5 becomes 900x600.
    const double ownWidth = image.width() / std::max(1.0, image.devicePixelRatio());
    const double ownHeight = image.height() / std::max(1.0, image.devicePixelRatio());
    m_picture->resize(int(ownWidth * m_scale), int(ownHeight * m_scale));
}

TextBox::TextBox(const QString &name, const QColor &text, const QColor &background, QWidget *parent) : QLineEdit(parent)
{
    setObjectName(name);
    setAccessibleName(name);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Base, background);
    setPalette(palette);
}

void TextBox::setMaxCharacters(int count) { setValidator(new CharacterLimit(count, this)); }

ReadingBox::ReadingBox(const QString &name, const QColor &background, QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(name);
    setAccessibleName(name);
    setReadOnly(true);
    // A bar that came and went would change the text's width and rewrap it; kept always on, the
    // wrapping stays put.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, background);
    setPalette(palette);
}

} // namespace liedolo
