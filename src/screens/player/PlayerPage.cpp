#include "PlayerPage.h"

#include "Navigator.h"

namespace liedolo {

namespace {
struct ButtonLook {
    const char *name;
    const char *caption;
    const char *colour;
};

ButtonLook lookOf(PlayerButton button)
{
    switch (button) {
    case PlayerButton::Gewoon: return {"cmdKort", "luisteren gewoon", "&H0080FFFF&"};
    case PlayerButton::Extra: return {"cmdLang", "luisteren extra", "&H0000FF00&"};
    case PlayerButton::Gezongen: return {"cmdZang", "het lied gezongen", "&H00FF80FF&"};
    case PlayerButton::Noten: return {"cmdNoten", "het notenblad", "&H00FFFF00&"};
    }
    return {};
}

const TwipRect lyricsArea{3480, 1320, 8295, 6015};
constexpr int buttonLeft = 360, buttonWidth = 3015, buttonHeight = 615;
constexpr double buttonPoints = 15.75;

void setShown(QWidget *widget, bool shown)
{
    widget->setVisible(shown);
    widget->setEnabled(shown);
}
} // namespace

PlayerPage::PlayerPage(ScreenId id, Navigator &navigator, Session &session)
    : Screen(id, navigator), m_session(session), m_page(*SongCatalogue::instance().pageByScreen(id))
{
    const PlayerLayout &layout = m_page.player;
    addHeader();
    m_lblTitel = addLabel(QStringLiteral("lblTitel"), QString(), QStringLiteral("&H000000C0&"),
                          {360, 840, 11415, 495}, 18);
    m_lblTitel->setAlignment(Qt::AlignCenter);
    m_lblTitel->setWordWrap(false);
    m_lblTitel->setFrameShape(QFrame::Box);
    m_imgPrent = addPicture(QStringLiteral("imgPrent"), layout.picture);
    m_imgPrent->setBorder(true);
    if (layout.promptTop)
        addLabel(QStringLiteral("Label2"), QStringLiteral("Kies wat je wenst"), QStringLiteral("&H00C00000&"),
                 {360, *layout.promptTop, 3015, 495}, 18);
    addPlaceButtons();
    m_txtTekst = place(new ReadingBox(QStringLiteral("txtTekst"), parseColour(screenBackground)), lyricsArea, 14.25,
                       true);
    if (layout.sheetMusic) {
        m_imgNoten = place(new ScrollingPicture(QStringLiteral("imgNoten")), lyricsArea);
        m_imgNoten->hide();
    }
    auto *sluiten = addButton(QStringLiteral("cmdEinde"), QStringLiteral("&Sluiten"), QString(),
                              {5400, 7440, 1455, 615}, 15.75, false);
    connect(sluiten, &QPushButton::clicked, this, &PlayerPage::leave);
}

void PlayerPage::addPlaceButtons()
{
    const PlayerLayout &layout = m_page.player;
    for (int place = 0; place < int(layout.places.size()); ++place) {
        if (!layout.places[place])
            continue;
        const PlayerButton kind = *layout.places[place];
        const ButtonLook look = lookOf(kind);
        const TwipRect rect{buttonLeft, PlayerLayout::placeTop(place), buttonWidth, buttonHeight};
        Button *button = addButton(QString::fromLatin1(look.name), QString::fromLatin1(look.caption),
                                   QString::fromLatin1(look.colour), rect, buttonPoints);
        if (kind == PlayerButton::Noten) {
            m_cmdNoten = button;
            m_cmdTekst = addButton(QStringLiteral("cmdTekst"), QStringLiteral("de liedjestekst"),
                                   QStringLiteral("&H0080C0FF&"), rect, buttonPoints);
            setShown(m_cmdTekst, false);
            connect(m_cmdNoten, &QPushButton::clicked, this, [this] { showSheetMusic(true); });
            connect(m_cmdTekst, &QPushButton::clicked, this, [this] { showSheetMusic(false); });
            continue;
        }
        const AssetKind soundKind = *soundKindOf(kind);
        m_soundButtons[soundKind] = button;
        connect(button, &QPushButton::clicked, this, [this, soundKind] { playVersion(soundKind); });
    }
}

const SongEntry *PlayerPage::song() const { return m_page.entry(m_txtLied); }

void PlayerPage::load()
{
    m_txtLied = m_session.runState().txtLied;
    m_session.music().toggleBackgroundMusic();
    const SongEntry *entry = song();
    if (!entry)
        return; // every list title writes a number of its own page
    m_txtTekst->setPlainText(entry->lyrics().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_lblTitel->setText(entry->title);
    m_lblTitel->setAccessibleName(entry->title);
    if (auto picture = entry->file(AssetKind::Picture))
        loadPicture(m_imgPrent, AssetKind::Picture, *picture);
    if (m_imgNoten) {
        if (auto sheet = entry->file(AssetKind::SheetMusic))
            m_imgNoten->setImage(loadPicture(AssetKind::SheetMusic, *sheet));
    }
    applyAvailability();
}

void PlayerPage::applyAvailability()
{
    const SongEntry *entry = song();
    for (auto &[kind, button] : m_soundButtons)
        setShown(button, entry && entry->has(kind));
}

void PlayerPage::playVersion(AssetKind kind)
{
    Player &songPlayer = m_session.music().mediaPlayer2();
    songPlayer.stop();
    if (const SongEntry *entry = song())
        if (auto file = entry->file(kind))
            songPlayer.setFileName(assetPath(kind, *file));
    songPlayer.play();
}

void PlayerPage::showSheetMusic(bool sheet)
{
    if (!m_imgNoten)
        return;
    m_imgNoten->setVisible(sheet);
    m_txtTekst->setVisible(!sheet);
    setShown(m_cmdTekst, sheet);
    setShown(m_cmdNoten, !sheet);
}

void PlayerPage::leave()
{
    Music &music = m_session.music();
    music.mediaPlayer2().stop();
    Screen *list = m_page.playerReturnsToShared ? nav().shared(m_page.listPage) : nav().newCopy(m_page.listPage);
    nav().move(this, list, Fate::Close);
    music.toggleBackgroundMusic();
}

void PlayerPage::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    if (m_imgNoten)
        m_imgNoten->setScale(scale());
}

} // namespace liedolo
