#include "StartScreen.h"

#include "Navigator.h"
#include "SharedPictures.h"

#include <QMessageBox>
#include <QTimer>

namespace liedolo {

namespace {
const QString clownPicture = QStringLiteral(":/pictures/clown.png");
} // namespace

StartScreen::StartScreen(Navigator &navigator, Session &session)
    : Screen(ScreenId::frmStart, navigator, "start"), m_session(session)
{
    addLabel("lblReken");
    m_imgLiedolo = addPicture("imgLiedolo");
    addLabel("lblNaam");
    m_txtNaam = addTextBox("txtNaam");
    m_txtNaam->setMaxCharacters(layout().number("nameMaxLength"));
    m_txtNaam->setAlignment(Qt::AlignCenter);
    m_txtNaam->setAccessibleName(layout().text("nameBoxName"));
    setFocusProxy(m_txtNaam); // arriving here, the child can type a name at once
    connect(m_txtNaam, &QLineEdit::textChanged, this,
            [this](const QString &name) { m_session.runState().txtNaam = name; });
    addLabel("Label3")->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto *starten = addButton("cmdMenu1");
    addPicture("Image1")->setImage(SharedPictures::get(clownPicture));
    auto *brenvik = addButton("cmdBrenvik");
    auto *stoppen = addButton("cmdEinde");
    auto *info = addButton("cmdInfo");
    connect(starten, &QPushButton::clicked, this, &StartScreen::openMenu);
    connect(info, &QPushButton::clicked, this, &StartScreen::openInfo);
    connect(brenvik, &QPushButton::clicked, this, &StartScreen::openAgreement);
    connect(stoppen, &QPushButton::clicked, this, &StartScreen::askToStop);
    setTabOrder(m_txtNaam, starten);
}

void StartScreen::load() { loadPicture(m_imgLiedolo, AssetKind::Decoration, SongCatalogue::startPicture()); }

// A picture that cannot be read is not kept: the screen reports it when it
// loads, as it would without this.
void StartScreen::decodePicturesAhead()
{
    SharedPictures::get(clownPicture);
    SharedPictures::get(assetPath(AssetKind::Decoration, SongCatalogue::startPicture()));
}

QString StartScreen::name() const { return m_txtNaam->text(); }

void StartScreen::openMenu() { nav().move(this, nav().newCopy(ScreenId::frmMenu), Fate::Hide); }

void StartScreen::openInfo()
{
    nav().move(this, nav().newCopy(ScreenId::frmInfo), Fate::Hide,
               [this] { m_session.runState().txtInfo = SongCatalogue::infoReturns().codeFor(id()); });
}

void StartScreen::openAgreement() { nav().move(this, nav().newCopy(ScreenId::frmGebruik), Fate::Hide); }

void StartScreen::closeRequested()
{
    // Asked after the close event has been handled, so the window manager's
    // request is answered before the question blocks.
    if (!m_asking)
        QTimer::singleShot(0, this, &StartScreen::askToStop);
}

MusicIntent StartScreen::musicIntent(ScreenId)
{
    // The background music starts with the start screen, before its load
    // steps, and all sound ends with it.
    MusicIntent intent;
    intent.arrival = MusicIntent::Arrival::StartBackground;
    intent.backgroundMusic = assetPath(AssetKind::BackgroundMusic, SongCatalogue::backgroundMusic());
    intent.leaving = MusicIntent::Leaving::Silence;
    return intent;
}

void StartScreen::askToStop()
{
    if (m_asking)
        return;
    QMessageBox box(QMessageBox::NoIcon, layout().text("stopCaption"), layout().text("stopQuestion"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::Yes);
    m_asking = true;
    const int answer = box.exec();
    m_asking = false;
    if (answer != QMessageBox::Yes)
        return;
    // The goodbye screen reads the name from the run state as it comes up.
    nav().show(nav().shared(ScreenId::frmEinde));
    // The run ends with the start screen, and all sound with it.
    nav().close(this);
}

} // namespace liedolo
