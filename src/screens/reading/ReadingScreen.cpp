#include "ReadingScreen.h"

#include "Navigator.h"
#include "SharedPictures.h"

#include <QFile>

namespace liedolo {

namespace {

const char *layoutKindOf(ScreenId id)
{
    switch (id) {
    case ScreenId::frmGebruik: return "agreement";
    case ScreenId::frmHelp: return "help";
    default: return "info";
    }
}

// The texts are compiled in from content/texts, UTF-8.
QString readingText(const QString &file)
{
    QFile in(QStringLiteral(":/texts/") + file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(in.readAll());
}

bool hasPrefix(const QString &name, std::initializer_list<const char *> prefixes)
{
    for (const char *prefix : prefixes)
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

// A label whose caption stays underlined whatever font the page gives it.
class UnderlinedLabel : public TextLabel {
public:
    using TextLabel::TextLabel;

protected:
    void changeEvent(QEvent *event) override
    {
        TextLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange && !font().underline()) {
            QFont underlined = font();
            underlined.setUnderline(true);
            setFont(underlined);
        }
    }
};

} // namespace

ReadingScreen::ReadingScreen(ScreenId id, Navigator &navigator, Session &session)
    : Screen(id, navigator, layoutKindOf(id)), m_session(session)
{
    for (const ElementLayout &element : layout().elements)
        addElement(element);
}

// The layout says what stands on the screen; the name tells the kind of
// element: a box of text, a button, a picture or a label.
void ReadingScreen::addElement(const ElementLayout &element)
{
    const QString &name = element.name;
    if (name.startsWith(QLatin1String("Text"))) {
        addTextBox(element);
    } else if (name.startsWith(QLatin1String("cmd"))) {
        connect(addButton(element), &QPushButton::clicked, this, &ReadingScreen::leave);
    } else if (name.startsWith(QLatin1String("img"))) {
        addPicture(element)->setImage(SharedPictures::get(layout().text(QStringLiteral("picture"))));
    } else if (hasPrefix(name, {"lbl", "Label"})) {
        const auto underlined = layout().texts.find(QStringLiteral("underlined"));
        if (underlined != layout().texts.end() && underlined->second == name)
            place(new UnderlinedLabel(name, element.caption, parseColour(element.colour)), element.rect, element.points,
                  element.bold);
        else
            addLabel(element);
    }
}

void ReadingScreen::addTextBox(const ElementLayout &element)
{
    ReadingBox *box = addReadingBox(element.name);
    if (!element.colour.isEmpty()) { // the text alone: the scroll bar keeps the toolkit's colours
        QPalette palette = box->palette();
        palette.setColor(QPalette::Text, parseColour(element.colour));
        box->setPalette(palette);
    }
    // The help's box can be typed in and has no scroll bar: its text fits.
    // What the child types lives only in this copy of the screen.
    const bool editable =
        layout().numbers.count(QStringLiteral("editable")) && layout().number(QStringLiteral("editable"));
    box->setReadOnly(!editable);
    if (editable)
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setPlainText(readingText(layout().text(QStringLiteral("text"))));
    box->setAccessibleName(withoutAccessMark(caption()));
    m_box = box;
}

void ReadingScreen::leave()
{
    // Every way in sets the code; were it ever unknown, the start screen is
    // a way back that always exists.
    const RunState &state = m_session.runState();
    switch (id()) {
    case ScreenId::frmInfo:
        nav().returnTo(this, SongCatalogue::infoReturns().screenFor(state.txtInfo).value_or(ScreenId::frmStart));
        return;
    case ScreenId::frmHelp:
        nav().returnTo(this, SongCatalogue::helpReturns().screenFor(state.txtHelp).value_or(ScreenId::frmStart));
        return;
    default: // the agreement: accepting leads back to the start screen
        nav().move(this, nav().shared(ScreenId::frmStart), Fate::Close);
        return;
    }
}

} // namespace liedolo
