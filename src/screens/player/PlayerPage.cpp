#include "PlayerPage.h"

#include "ClassView.h"
#include "DesignCanvas.h"
#include "Navigator.h"
#include "SongPrint.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace liedolo {

namespace {
// The control each button of the place column is.
QString controlName(PlayerButton button)
{
    switch (button) {
    case PlayerButton::Gewoon: return QStringLiteral("cmdKort");
    case PlayerButton::Extra: return QStringLiteral("cmdLang");
    case PlayerButton::Gezongen: return QStringLiteral("cmdZang");
    case PlayerButton::Noten: return QStringLiteral("cmdNoten");
    }
    return {};
}

// The sheet music is drawn at a whole multiple of the lyrics area's width in
// pixels, so it stays sharp on screens larger than full HD; it is shown at
// the area's width, whatever multiple the file holds.
QImage atAreaWidth(QImage sheet, const TwipRect &area)
{
    const int areaPixels = area.width / DesignCanvas::twipsPerPixel;
    if (!sheet.isNull() && areaPixels > 0)
        sheet.setDevicePixelRatio(std::max(1L, std::lround(double(sheet.width()) / areaPixels)));
    return sheet;
}
} // namespace

PlayerPage::PlayerPage(ScreenId id, Navigator &navigator, Session &session)
    : Screen(id, navigator, "player"), m_session(session), m_page(*SongCatalogue::instance().pageByScreen(id))
{
    const PlayerLayout &player = m_page.player;
    addLabel("lblReken");
    m_lblTitel = addLabel("lblTitel");
    m_lblTitel->setAlignment(Qt::AlignCenter);
    m_lblTitel->setWordWrap(false);
    m_lblTitel->setFrameShape(QFrame::Box);
    ElementLayout picture;
    picture.name = QStringLiteral("imgPrent");
    picture.rect = player.picture;
    m_imgPrent = addPicture(picture);
    // The tall pictures of the pages that play at once stand without a frame.
    m_imgPrent->setBorder(!player.playsOnOpen);
    if (player.promptTop) {
        ElementLayout prompt = layout().element("Label2");
        prompt.rect.top = *player.promptTop;
        addLabel(prompt);
    }
    addPlaceButtons();
    m_txtTekst = addReadingBox("txtTekst");
    m_singAlong = new SingAlong(m_txtTekst, this);
    connect(m_singAlong, &SingAlong::barChanged, this, &PlayerPage::markBar);
    m_txtTekst->viewport()->installEventFilter(this);
    if (player.sheetMusic) {
        m_imgNoten = addScrollingPicture("imgNoten");
        m_imgNoten->hide();
        m_imgNoten->viewport()->installEventFilter(this);
    }
    connect(addButton("cmdEinde"), &QPushButton::clicked, this, &PlayerPage::leave);
    m_practice = addPracticeStrip();
    connect(m_practice, &PracticeStrip::practiceChanged, this,
            [this](int tempoPercent, int semitones) { m_session.music().practise(tempoPercent, semitones); });
    connect(m_practice, &PracticeStrip::printRequested, this, &PlayerPage::printSong);
}

Button *PlayerPage::addPlaceButton(const QString &name, int place)
{
    ElementLayout button = layout().element(name);
    button.rect.top = PlayerLayout::placeTop(place);
    return addButton(button);
}

void PlayerPage::addPlaceButtons()
{
    const PlayerLayout &player = m_page.player;
    for (int place = 0; place < int(player.places.size()); ++place) {
        if (!player.places[place])
            continue;
        const PlayerButton kind = *player.places[place];
        Button *button = addPlaceButton(controlName(kind), place);
        if (kind == PlayerButton::Noten) {
            m_cmdNoten = button;
            m_cmdTekst = addPlaceButton(QStringLiteral("cmdTekst"), place);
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
    const SongEntry *entry = song();
    if (!entry)
        return; // every list title writes a number of its own page
    m_txtTekst->setPlainText(entry->lyrics().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_lblTitel->setText(entry->title);
    m_lblTitel->setAccessibleName(entry->title);
    if (auto picture = entry->file(AssetKind::Picture))
        loadPicture(m_imgPrent, AssetKind::Picture, *picture);
    if (m_imgNoten) {
        if (auto sheet = entry->file(AssetKind::SheetMusic)) {
            m_imgNoten->setImage(atAreaWidth(loadPicture(AssetKind::SheetMusic, *sheet),
                                             layout().element(QStringLiteral("imgNoten")).rect));
            m_sheetBars =
                readSheetBars(assetPath(AssetKind::SheetMusic, sheetBarsFile(*sheet))).value_or(std::vector<QRect>{});
        }
    }
    applyAvailability();
    if (m_page.player.playsOnOpen)
        playVersion(AssetKind::KindTune);
}

void PlayerPage::applyAvailability()
{
    const SongEntry *entry = song();
    for (auto &[kind, button] : m_soundButtons)
        setShown(button, entry && entry->has(kind));
}

void PlayerPage::playVersion(AssetKind kind)
{
    const SongEntry *entry = song();
    const std::optional<AssetFile> file = entry ? entry->file(kind) : std::nullopt;
    m_session.music().playSong(file ? std::optional(assetPath(kind, *file)) : std::nullopt);
    if (file)
        singAlongWith(kind, *file);
}

// The words light up as the version sings them, where it has timed words
// that are this song's lyrics; without them the text simply stays as it is.
void PlayerPage::singAlongWith(AssetKind kind, const AssetFile &sound)
{
    m_wordsPlaying = TimedLyrics::read(assetPath(kind, timedWordsFile(sound)));
    if (m_wordsPlaying && !m_wordsPlaying->problemsAgainst(song()->lyrics(), false).isEmpty())
        m_wordsPlaying.reset();
    if (!m_wordsPlaying) {
        m_singAlong->stop();
        return;
    }
    m_singAlong->follow(*m_wordsPlaying, heardPosition(), m_lblTitel->palette().color(QPalette::WindowText));
}

SingAlong::Position PlayerPage::heardPosition()
{
    Player &songs = m_session.music().mediaPlayer2();
    return [&songs] { return songs.heardSeconds(); };
}

// A double click on the lyrics or the sheet music shows them to the whole
// class, filling the window.
bool PlayerPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_txtTekst->viewport()) {
            showForTheClass(false);
            return true;
        }
        if (m_imgNoten && watched == m_imgNoten->viewport()) {
            showForTheClass(true);
            return true;
        }
    }
    return Screen::eventFilter(watched, event);
}

void PlayerPage::showForTheClass(bool sheet)
{
    if (sheet) {
        ClassView::showSheet(this, m_imgNoten->image());
        return;
    }
    ClassView *view =
        ClassView::showLyrics(this, m_txtTekst->toPlainText(), m_txtTekst->palette().color(QPalette::Base));
    if (m_wordsPlaying && m_session.music().mediaPlayer2().playState() == Playing)
        view->follow(*m_wordsPlaying, heardPosition(), m_lblTitel->palette().color(QPalette::WindowText));
}

// With the sheet music showing, a quiet marker goes over the bar being played
// (the timed words count the bars of every pass; the sheet has them once).
void PlayerPage::markBar(int bar)
{
    if (!m_imgNoten)
        return;
    const bool known = bar >= 0 && !m_sheetBars.empty();
    m_imgNoten->setMarker(known ? m_sheetBars[size_t(bar) % m_sheetBars.size()] : QRect());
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

void PlayerPage::printSong()
{
    if (const SongEntry *entry = song())
        SongPrint::printWithDialog(*entry, this);
}

void PlayerPage::leave()
{
    // The song stops as the page goes (the session sees to it); its words
    // stop lighting now.
    m_singAlong->stop();
    m_wordsPlaying.reset();
    Screen *list = m_page.playerReturnsToShared ? nav().shared(m_page.listPage) : nav().newCopy(m_page.listPage);
    nav().move(this, list, Fate::Close);
}

MusicIntent PlayerPage::musicIntent(ScreenId)
{
    MusicIntent intent;
    intent.arrival = MusicIntent::Arrival::BackgroundOff;
    intent.leaving = MusicIntent::Leaving::StopSongAndToggleBackground;
    return intent;
}

void PlayerPage::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    if (m_imgNoten)
        m_imgNoten->setScale(scale());
}

} // namespace liedolo
