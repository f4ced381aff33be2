#include "ListPage.h"

#include "Navigator.h"

namespace liedolo {

namespace {
constexpr int firstRowTop = 1320, rowSpacing = 600, titleHeight = 495;
} // namespace

ListPage::ListPage(ScreenId id, Navigator &navigator, Session &session)
    : Screen(id, navigator), m_session(session), m_page(*SongCatalogue::instance().pageByScreen(id))
{
    addHeader();
    addLabel(QStringLiteral("Label1"), QStringLiteral("KLIK OP DE NAAM VAN HET LIEDJE DAT JE WENST"),
             QStringLiteral("&H000000FF&"), {360, 720, m_page.promptWidth, 495}, 18);
    // The decoration lies under the titles: the longest captions reach into its box.
    m_imgLiedolo = addPicture(QStringLiteral("imgLiedolo"), m_page.decorationBox);
    for (const SongEntry &entry : m_page.entries) {
        auto *title = addLabel(entry.label, entry.caption, entry.colour,
                               {360, firstRowTop + rowSpacing * (entry.row - 1), entry.width, titleHeight}, 18);
        title->setClickable(true);
        title->setWordWrap(false); // a title is one line; only the label reacts to a click
        const SongNumber number = entry.number;
        connect(title, &TextLabel::clicked, this, [this, number] { chooseTitle(number); });
    }
    if (m_page.musicToggle) {
        auto *music = addButton(QStringLiteral("cmdMediaPlayer"), QStringLiteral("&MUZIEK AAN/UIT"),
                                QStringLiteral("&H00FFC0C0&"), {360, 7440, 1215, 615}, 9.75);
        connect(music, &QPushButton::clicked, this, [this] { m_session.music().toggleBackgroundMusic(); });
    }
    if (!m_page.infoCode.isEmpty()) {
        auto *info = addButton(QStringLiteral("cmdInfo"), QStringLiteral(" INFO &LIEDOLO"),
                               QStringLiteral("&H00FFC0C0&"), {1680, 7440, 1215, 615}, 9.75);
        connect(info, &QPushButton::clicked, this, &ListPage::openInfo);
    }
    auto *last = addButton(QStringLiteral("cmdEinde"), m_page.last.caption, QString(), {5400, 7440, 1455, 615},
                           15.75, false);
    connect(last, &QPushButton::clicked, this, &ListPage::openNextPage);
}

void ListPage::load() { loadPicture(m_imgLiedolo, AssetKind::Decoration, m_page.decoration); }

void ListPage::chooseTitle(const SongNumber &number)
{
    m_session.runState().txtLied = number;
    openPlayer();
}

void ListPage::openPlayer()
{
    if (!m_page.playerPage)
        return;
    Music &music = m_session.music();
    nav().move(this, nav().newCopy(*m_page.playerPage), Fate::Hide);
    music.mediaPlayer1().stop();
}

void ListPage::openNextPage()
{
    Screen *next = m_page.last.targetShared ? nav().shared(m_page.last.target) : nav().newCopy(m_page.last.target);
    nav().move(this, next, Fate::Close);
}

void ListPage::openInfo()
{
    const QString code = m_page.infoCode;
    nav().move(this, nav().newCopy(ScreenId::frmInfo), Fate::Hide, [this, code] { m_session.runState().txtInfo = code; });
}

} // namespace liedolo
