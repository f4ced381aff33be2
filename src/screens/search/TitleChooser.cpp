#include "TitleChooser.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>

namespace liedolo {

namespace {

// Screen readers meet the chooser as they meet an editable combo box: a
// combo box named by the text in its field, holding the field and the list.
class ChooserAccessible : public QAccessibleWidget {
public:
    explicit ChooserAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::ComboBox) {}
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name || kind == QAccessible::Value)
            return static_cast<TitleChooser *>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface *chooserAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("liedolo::TitleChooser") && object && object->isWidgetType())
        return new ChooserAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

void colour(QWidget *widget, const QColor &text, const QColor &background)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Base, background);
    widget->setPalette(palette);
}

bool isChoosingKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

} // namespace

TitleChooser::TitleChooser(const QString &name, const QColor &text, const QColor &background, QWidget *parent)
    : QWidget(parent), m_field(new QLineEdit(this)), m_list(new QListWidget(this))
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(chooserAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setObjectName(name);
    m_field->setObjectName(name + QStringLiteral("Veld"));
    m_list->setObjectName(name + QStringLiteral("Lijst"));
    m_list->setAccessibleName(QStringLiteral("Liedjes"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    colour(m_field, text, background);
    colour(m_list, text, background);
    setFocusProxy(m_field);
    m_field->installEventFilter(this);
    m_list->installEventFilter(this);

    connect(m_field, &QLineEdit::textChanged, this, &TitleChooser::onFieldChanged);
    connect(m_list, &QListWidget::itemPressed, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
}

void TitleChooser::setTitles(const QStringList &titles)
{
    m_list->clear();
    m_list->addItems(titles);
    m_rowInView = -1;
}

int TitleChooser::chosenRow() const
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : m_list->row(selected.first());
}

QString TitleChooser::folded(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toCaseFolded();
}

void TitleChooser::onFieldChanged(const QString &text)
{
    m_field->setAccessibleName(text);
    if (m_choosing)
        return;
    // The typed text is no chosen title: nothing stays chosen.
    m_list->selectionModel()->clear();
    bringIntoView(text);
    emit typed(text);
}

void TitleChooser::bringIntoView(const QString &typedText)
{
    m_rowInView = -1;
    if (typedText.isEmpty())
        return;
    const QString prefix = folded(typedText);
    for (int row = 0; row < m_list->count(); ++row)
        if (folded(m_list->item(row)->text()).startsWith(prefix)) {
            m_rowInView = row;
            m_list->scrollToItem(m_list->item(row), QAbstractItemView::PositionAtTop);
            return;
        }
}

void TitleChooser::choose(int row)
{
    if (row < 0 || row >= m_list->count())
        return;
    m_choosing = true;
    m_list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    m_list->scrollToItem(m_list->item(row));
    m_field->setText(m_list->item(row)->text());
    m_choosing = false;
    emit chosen(row);
}

int TitleChooser::rowsPerPage() const
{
    const int rowHeight = std::max(1, m_list->sizeHintForRow(0));
    return std::max(1, m_list->viewport()->height() / rowHeight - 1);
}

// Moves the choice as the arrow and page keys do; from no choice, the first
// key chooses the title the typed letters brought into view.
bool TitleChooser::moveByKey(int key)
{
    const int count = m_list->count();
    if (count == 0)
        return true;
    const int from = chosenRow();
    int to = std::max(m_rowInView, 0);
    if (from >= 0) {
        const int step = key == Qt::Key_Up || key == Qt::Key_Down ? 1 : rowsPerPage();
        const bool down = key == Qt::Key_Down || key == Qt::Key_PageDown;
        to = std::clamp(from + (down ? step : -step), 0, count - 1);
    }
    if (to != from)
        choose(to);
    return true;
}

bool TitleChooser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
        return QWidget::eventFilter(watched, event); // access keys and editing shortcuts
    if (isChoosingKey(key->key()))
        return moveByKey(key->key());
    if (key->key() == Qt::Key_Escape) {
        m_field->clear();
        m_field->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    if (watched == m_list) {
        // Letters typed while the list has the focus go to the field.
        if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
            m_field->setFocus(Qt::OtherFocusReason);
            m_field->insert(key->text());
        }
        return true; // the list moves only by the choosing keys
    }
    return QWidget::eventFilter(watched, event);
}

void TitleChooser::layOut()
{
    const int fieldHeight = std::min(height(), m_field->sizeHint().height());
    m_field->setGeometry(0, 0, width(), fieldHeight);
    m_list->setGeometry(0, fieldHeight, width(), std::max(0, height() - fieldHeight));
}

void TitleChooser::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void TitleChooser::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        layOut();
}

} // namespace liedolo
