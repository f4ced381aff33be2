#include "ClassView.h"

#include "Widgets.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

namespace liedolo {

ClassView::ClassView(QWidget *page) : QWidget(page->window()), m_page(page)
{
    setObjectName(QStringLiteral("klasScherm"));
    setAccessibleName(QStringLiteral("Klasscherm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    parentWidget()->installEventFilter(this); // follows the window's size
    page->installEventFilter(this);           // and goes with the page
}

ClassView *ClassView::showLyrics(QWidget *page, const QString &text, const QColor &background)
{
    auto *view = new ClassView(page);
    view->m_lyrics = new ReadingBox(QStringLiteral("klasTekst"), background, view);
    view->m_lyrics->setPlainText(text);
    view->m_lyrics->setFrameShape(QFrame::NoFrame);
    view->m_lyrics->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->cover(view->m_lyrics);
    return view;
}

ClassView *ClassView::showSheet(QWidget *page, const QImage &sheet)
{
    auto *view = new ClassView(page);
    view->m_sheet = new ScrollingPicture(QStringLiteral("klasNoten"), view);
    view->m_sheet->setImage(sheet);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::white);
    view->setPalette(palette);
    view->cover(view->m_sheet);
    return view;
}

void ClassView::cover(QWidget *content)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // A double click on the text or the music closes the view, as on the page
    // it opened it.
    content->installEventFilter(this);
    if (auto *area = qobject_cast<QAbstractScrollArea *>(content))
        area->viewport()->installEventFilter(this);
    setGeometry(parentWidget()->rect());
    fitContent();
    show();
    raise();
    setFocus();
}

void ClassView::follow(const TimedLyrics &words, SingAlong::Position position, const QColor &lineColour)
{
    if (!m_lyrics)
        return;
    if (!m_singAlong)
        m_singAlong = new SingAlong(m_lyrics, this);
    m_singAlong->follow(words, std::move(position), lineColour);
}

void ClassView::fitContent()
{
    if (m_lyrics) {
        QFont font = m_lyrics->font();
        font.setPixelSize(std::max(12, height() / linesPerWindow * 2 / 3));
        font.setBold(true);
        m_lyrics->setFont(font);
        const int margin = width() / 12;
        m_lyrics->document()->setDocumentMargin(margin);
    }
    if (m_sheet) {
        // The music as wide as the window allows: the picture's own width is
        // its pixels over their density.
        const QImage &image = m_sheet->image();
        const double ownWidth = image.width() / std::max(1.0, image.devicePixelRatio());
        if (ownWidth > 0)
            m_sheet->setScale((width() - m_sheet->verticalScrollBar()->sizeHint().width()) / ownWidth);
    }
}

void ClassView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ClassView::mouseDoubleClickEvent(QMouseEvent *) { close(); }

void ClassView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitContent();
}

bool ClassView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
    if (watched == m_page) {
        if (event->type() == QEvent::Hide)
            close();
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        close();
        return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return false;
}

} // namespace liedolo
