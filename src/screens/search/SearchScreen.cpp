#include "SearchScreen.h"

#include "ErrorReport.h"
#include "Navigator.h"
#include "SharedPictures.h"

#include <QDir>
#include <QMessageBox>

#include <cstdio>

namespace liedolo {

namespace {
const char *const markBoxes[] = {"txtZoek2", "txtZoek3", "txtZoek4", "txtZoek5"};
const char *const resultLabels[] = {"lblZoek5", "lblZoek6", "lblZoek7", "lblZoek8", "lblZoek9", "lblZoek10"};

TextBox *readOnlyCentred(TextBox *box)
{
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignCenter);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}
} // namespace

SearchScreen::SearchScreen(Navigator &navigator, Session &session)
    : Screen(ScreenId::frmLijst1, navigator, "search"), m_session(session)
{
    addLabel("lblReken");
    addLabel("lblBoom");
    addLabel("Label3");
    const ElementLayout &field = layout().element(QStringLiteral("cboZoek"));
    m_cboZoek = place(new TitleChooser(field.name, parseColour(field.colour), parseColour(field.background)),
                      field.rect, field.points, field.bold);
    setFocusProxy(m_cboZoek); // arriving here, the child can type at once
    connect(m_cboZoek, &TitleChooser::typed, this, &SearchScreen::showStartLook);
    connect(m_cboZoek, &TitleChooser::chosen, this, &SearchScreen::choose);

    m_image1 = addPicture("Image1");
    m_image1->setImage(SharedPictures::get(QStringLiteral(":/pictures/denker.png")));
    m_image2 = addPicture("Image2");
    m_image2->setImage(SharedPictures::get(QStringLiteral(":/pictures/boeken.png")));
    addResultPanel();

    connect(addButton("cmdMediaPlayer"), &QPushButton::clicked, this,
            [this] { m_session.music().toggleBackgroundMusic(); });
    connect(addButton("cmdHelp"), &QPushButton::clicked, this, &SearchScreen::openHelp);
    connect(addButton("cmdEinde"), &QPushButton::clicked, this,
            [this] { nav().move(this, nav().newCopy(ScreenId::frmMenu), Fate::Close); });
    setTabOrder(m_cboZoek, m_cmdZoek);
    showStartLook();
}

void SearchScreen::addResultPanel()
{
    for (const char *name : resultLabels)
        m_resultLabels.push_back(addLabel(name));
    m_txtZoek1 = readOnlyCentred(addTextBox(QStringLiteral("txtZoek1")));
    for (std::size_t i = 0; i < m_marks.size(); ++i)
        m_marks[i] = readOnlyCentred(addTextBox(QString::fromLatin1(markBoxes[i])));
    m_lblZoek = addLabel("lblZoek");
    m_lblZoek2 = addLabel("lblZoek2");
    m_cmdZoek = addButton("cmdZoek");
    connect(m_cmdZoek, &QPushButton::clicked, this, &SearchScreen::openListPage);
}

void SearchScreen::load()
{
    SongIndexLoad loaded = loadSongIndex();
    if (loaded.status == SongIndexStatus::NoDecoder) {
        ErrorReport::fatal(QStringLiteral("De lijst met liedjes \"%1\" kan niet gelezen worden: deze versie van Qt "
                                          "kent de tekenset Windows-1252 niet.")
                               .arg(loaded.path));
        return;
    }
    m_index = std::move(loaded.table);
    m_cboZoek->setTitles(m_index.titles());
    if (loaded.status == SongIndexStatus::Missing) {
        // The program goes on with an empty list; a grown-up can put it right.
        std::fprintf(stderr, "Liedolo: de lijst met liedjes ontbreekt: %s\n", qPrintable(loaded.path));
        QMessageBox box(QMessageBox::NoIcon, layout().text(QStringLiteral("missingCaption")),
                        layout().text(QStringLiteral("missingText")), QMessageBox::Ok, this);
        box.setInformativeText(QDir::toNativeSeparators(loaded.path));
        box.exec();
    }
}

bool SearchScreen::showsResult() const { return !m_cmdZoek->isHidden() || !m_txtZoek1->isHidden(); }

// Typing, and every change of the entry text the screen makes itself.
void SearchScreen::showStartLook()
{
    m_txtZoek1->clear();
    m_txtZoek1->hide();
    for (TextBox *mark : m_marks)
        mark->hide();
    for (TextLabel *label : m_resultLabels)
        label->hide();
    m_lblZoek->hide();
    m_lblZoek2->hide();
    m_image1->show();
    m_image2->show();
    m_cmdZoek->setEnabled(false);
    m_cmdZoek->hide();
}

void SearchScreen::showResultLook()
{
    for (TextLabel *label : m_resultLabels)
        label->show();
    m_lblZoek->show();
    m_lblZoek2->show();
    m_txtZoek1->show();
    for (TextBox *mark : m_marks)
        mark->show();
    m_image1->hide();
    m_image2->hide();
    m_cmdZoek->setEnabled(true);
    m_cmdZoek->show();
}

void SearchScreen::choose(int row)
{
    const SongIndexEntry entry = m_index.entry(row);
    m_txtZoek1->setText(entry.part);
    const QString marks[] = {entry.textMark, entry.notesMark, entry.musicMark, entry.singingMark};
    for (std::size_t i = 0; i < m_marks.size(); ++i)
        m_marks[i]->setText(marks[i]);
    m_txtLijst = entry.pageCode;
    showResultLook();

    if (m_txtZoek1->text().isEmpty()) {
        message(QStringLiteral("emptyPartCaption"), QStringLiteral("emptyPartText"));
        m_cboZoek->setText(QString()); // counts as typing: the start look is back
        m_cboZoek->setFocus(Qt::OtherFocusReason);
    }
    colourMarks();
    if (isVolume2(m_txtLijst)) {
        m_lblZoek->hide();
        m_lblZoek2->hide();
        m_cmdZoek->hide(); // hidden, though still enabled
        message(QStringLiteral("volume2Caption"), QStringLiteral("volume2Text"));
    }
}

// "ja" dark blue, "neen" light red, compared exactly; any other text keeps
// the colour its box had last.
void SearchScreen::colourMarks()
{
    const struct {
        const char *mark, *colour;
    } rules[] = {{"ja", "jaColour"}, {"neen", "neenColour"}};
    for (const auto &rule : rules) {
        const QColor colour = parseColour(layout().text(QString::fromLatin1(rule.colour)));
        for (TextBox *box : m_marks)
            if (box->text() == QLatin1String(rule.mark))
                setTextColour(box, colour);
    }
}

bool SearchScreen::isVolume2(const PageCode &code) const
{
    for (int n = layout().number(QStringLiteral("volume2FirstCode"));
         n <= layout().number(QStringLiteral("volume2LastCode")); ++n)
        if (code == QString::number(n))
            return true;
    return false;
}

void SearchScreen::openListPage()
{
    const CataloguePage *page = SongCatalogue::instance().pageByCode(m_txtLijst);
    if (!page || m_txtLijst.isEmpty()) {
        // No page of this program holds the song: say so and stay here.
        message(QStringLiteral("unknownCodeCaption"), QStringLiteral("unknownCodeText"));
        return;
    }
    nav().move(this, nav().newCopy(page->listPage), Fate::Close);
}

void SearchScreen::openHelp()
{
    m_session.runState().txtHelp = SongCatalogue::helpReturns().codeFor(id());
    nav().move(this, nav().newCopy(ScreenId::frmHelp), Fate::Hide);
}

void SearchScreen::message(const QString &captionName, const QString &textName)
{
    QMessageBox box(QMessageBox::NoIcon, layout().text(captionName), layout().text(textName), QMessageBox::Ok, this);
    box.exec();
}

} // namespace liedolo
