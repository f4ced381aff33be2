#pragma once

#include <QLineEdit>
#include <QListWidget>
#include <QWidget>

namespace liedolo {

// An entry field with its list of titles always open beneath it.
//
// Typing brings the first title, in list order, that begins with the typed
// letters into view (letter case and accents left aside) and raises typed().
// Clicking a title, or moving through the list with the arrow keys, Page Up
// or Page Down, chooses it: the title goes into the field and chosen() is
// raised, typed() is not. Escape empties the field, which is typing. The
// list is never sorted: its rows are the rows the screen gave it.
class TitleChooser : public QWidget {
    Q_OBJECT
public:
    TitleChooser(const QString &name, const QColor &text, const QColor &background, QWidget *parent = nullptr);

    void setTitles(const QStringList &titles);
    // The row of the chosen title; -1 when none is chosen.
    int chosenRow() const;
    // The first row brought into view by the typed letters; -1 when none.
    int rowInView() const { return m_rowInView; }
    QString text() const { return m_field->text(); }
    // A change made by the screen itself: counts as typing.
    void setText(const QString &text) { m_field->setText(text); }
    QLineEdit *field() const { return m_field; }
    QListWidget *list() const { return m_list; }

    // The form typed letters and titles are compared in: case folded,
    // accents dropped ("Één" -> "een").
    static QString folded(const QString &text);

signals:
    void typed(const QString &text);
    void chosen(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onFieldChanged(const QString &text);
    void bringIntoView(const QString &typedText);
    void choose(int row);
    bool moveByKey(int key);
    int rowsPerPage() const;
    void layOut();

    QLineEdit *m_field;
    QListWidget *m_list;
    int m_rowInView = -1;
    bool m_choosing = false;
};

} // namespace liedolo
