#pragma once

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

namespace liedolo {

// Caption without the access-key mark, as screen readers should say it.
QString withoutAccessMark(const QString &caption);
// Gives a widget's text (label, field or button caption) the colour.
void setTextColour(QWidget *widget, const QColor &colour);
// Shows and enables a widget, or hides and disables it, so that a hidden
// button's access key cannot press it either.
void setShown(QWidget *widget, bool shown);

// Fits its caption again whenever its size or font changes.
template <class Base>
class Refitting : public Base {
public:
    using Base::Base;

protected:
    virtual void fitCaption() = 0;
    void resizeEvent(QResizeEvent *event) override
    {
        Base::resizeEvent(event);
        fitCaption();
    }
    void changeEvent(QEvent *event) override
    {
        Base::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            fitCaption();
    }
};

// A label that wraps its caption at word boundaries and can be clicked.
class TextLabel : public Refitting<QLabel> {
    Q_OBJECT
public:
    TextLabel(const QString &name, const QString &caption, const QColor &colour, QWidget *parent = nullptr);
    void setClickable(bool clickable);
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void fitCaption() override;

private:
    bool m_clickable = false;
    bool m_fitting = false;
};

// A button with an access key from its "&" caption; coloured when given a colour.
// Like the buttons the pages were designed with, a caption too wide for its
// button wraps onto a second line at a blank.
class Button : public Refitting<QPushButton> {
    Q_OBJECT
public:
    Button(const QString &name, const QString &caption, const QColor &colour = QColor(), QWidget *parent = nullptr);
    QString caption() const { return m_caption; }

protected:
    void fitCaption() override;

private:
    QString m_caption;
};

// A picture stretched to its box, drawn smoothly so large screens stay sharp.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(const QString &name, QWidget *parent = nullptr);
    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    void setBorder(bool border)
    {
        m_border = border;
        update();
    }
    // A soft mark over part of the picture (in the image's pixels); an empty
    // rectangle takes it away.
    void setMarker(const QRect &imageRect);
    const QRect &marker() const { return m_marker; }
    // Where a part of the image lies on the widget as it is drawn.
    QRect onWidget(const QRect &imageRect) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    bool m_border = false;
    QRect m_marker;
};

// Picture shown at its own size (scaled with the page) that scrolls where it
// is larger than its area.
class ScrollingPicture : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollingPicture(const QString &name, QWidget *parent = nullptr);
    void setImage(const QImage &image);
    const QImage &image() const { return m_picture->image(); }
    void setScale(double scale);
    // Marks a part of the picture (its pixels) and scrolls it into view.
    void setMarker(const QRect &imageRect);
    const QRect &marker() const { return m_picture->marker(); }

private:
    void resizePicture();
    PictureBox *m_picture;
    double m_scale = 1.0;
};

// Single-line text box with a length limit.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    TextBox(const QString &name, const QColor &text, const QColor &background, QWidget *parent = nullptr);

    // Keeps at most 'count' characters as a person counts them: an emoji, or
    // a letter with its accents, is one, and none is ever cut in half.
    // (QLineEdit's own limit counts UTF-16 units.)
    void setMaxCharacters(int count);
};

// Multi-line read-only text with a vertical scroll bar.
class ReadingBox : public QPlainTextEdit {
    Q_OBJECT
public:
    ReadingBox(const QString &name, const QColor &background, QWidget *parent = nullptr);
};

} // namespace liedolo
