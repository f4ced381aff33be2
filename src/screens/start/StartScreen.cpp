#include "StartScreen.h"

#include "Navigator.h"

#include <QMessageBox>

namespace liedolo {

StartScreen::StartScreen(Navigator &navigator, Session &session)
    : Screen(ScreenId::frmStart, navigator), m_session(session)
{
    addHeader();
    m_imgLiedolo = addPicture(QStringLiteral("imgLiedolo"), {360, 840, 6135, 7455});
    addLabel(QStringLiteral("lblNaam"), QStringLiteral("      Dag vriendje.      Vul even je naam in."),
             QStringLiteral("&H000000FF&"), {7560, 840, 3615, 855}, 18);
    m_txtNaam = place(new TextBox(QStringLiteral("txtNaam"), parseColour(QStringLiteral("&H00800080&")),
                                  parseColour(QStringLiteral("&H00C0FFFF&"))),
                      {7800, 1800, 3135, 495}, 15.75, true);
    m_txtNaam->setMaxLength(15);
    m_txtNaam->setAlignment(Qt::AlignCenter);
    m_txtNaam->setAccessibleName(QStringLiteral("Je naam"));
    setFocusProxy(m_txtNaam); // arriving here, the child can type a name at once
    connect(m_txtNaam, &QLineEdit::textChanged, this, [this](const QString &name) { m_session.runState().txtNaam = name; });
    addLabel(QStringLiteral("Label3"), QStringLiteral("Klik dan nu even op :"), QStringLiteral("&H000000FF&"),
             {7560, 2400, 3855, 495}, 18)
        ->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto *starten = addButton(QStringLiteral("cmdMenu1"), QStringLiteral("Starten"), QStringLiteral("&H0000FFFF&"),
                              {8280, 3000, 2175, 735}, 20.25);
    auto *clown = addPicture(QStringLiteral("Image1"), {7080, 3840, 3735, 3495});
    clown->setImage(QImage(QStringLiteral(":/pictures/clown.png")));
    auto *brenvik = addButton(QStringLiteral("cmdBrenvik"), QStringLiteral(" INFO &BRENVIK"),
                              QStringLiteral("&H00FFC0C0&"), {7320, 7440, 1215, 615}, 9.75);
    auto *stoppen = addButton(QStringLiteral("cmdEinde"), QStringLiteral("&Stoppen"), QString(),
                              {8640, 7440, 1455, 615}, 15.75, false);
    auto *info = addButton(QStringLiteral("cmdInfo"), QStringLiteral(" INFO &LIEDOLO"), QStringLiteral("&H00FFC0C0&"),
                           {10200, 7440, 1215, 615}, 9.75);
    connect(starten, &QPushButton::clicked, this, &StartScreen::openMenu);
    connect(info, &QPushButton::clicked, this, &StartScreen::openInfo);
    connect(brenvik, &QPushButton::clicked, this, &StartScreen::openAgreement);
    connect(stoppen, &QPushButton::clicked, this, &StartScreen::askToStop);
    setTabOrder(m_txtNaam, starten);
}

void StartScreen::load()
{
    m_session.music().startBackgroundMusic(assetPath(AssetKind::BackgroundMusic, SongCatalogue::backgroundMusic()));
    loadPicture(m_imgLiedolo, AssetKind::Decoration, SongCatalogue::startPicture());
}

QString StartScreen::name() const { return m_txtNaam->text(); }

void StartScreen::openMenu() { nav().move(this, nav().newCopy(ScreenId::frmMenu), Fate::Hide); }

void StartScreen::openInfo()
{
    nav().move(this, nav().newCopy(ScreenId::frmInfo), Fate::Hide, [this] { m_session.runState().txtInfo = QStringLiteral("1"); });
}

void StartScreen::openAgreement() { nav().move(this, nav().newCopy(ScreenId::frmGebruik), Fate::Hide); }

void StartScreen::askToStop()
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Spijtig - berichtje"),
                    QStringLiteral("Ben je zeker dat je wil stoppen ?"), QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::Yes);
    if (box.exec() != QMessageBox::Yes)
        return;
    // The goodbye screen reads the name from the run state as it comes up.
    nav().show(nav().shared(ScreenId::frmEinde));
    // The run ends with the start screen, and all sound with it.
    nav().close(this);
    m_session.music().silence();
}

} // namespace liedolo
