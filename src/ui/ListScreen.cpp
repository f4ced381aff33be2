#include "ListScreen.h"

#include "Navigator.h"
#include "SharedPictures.h"

namespace liedolo {

ListScreen::ListScreen(ScreenId id, Navigator &navigator)
    : Screen(id, navigator, "list"), m_page(*SongCatalogue::instance().pageByScreen(id))
{
    addLabel("lblReken");
    ElementLayout prompt = layout().element("Label1");
    prompt.rect.width = m_page.promptWidth;
    addLabel(prompt);
    // The decoration lies under the titles: the longest captions reach into its box.
    ElementLayout decoration;
    decoration.name = QStringLiteral("imgLiedolo");
    decoration.rect = m_page.decorationBox;
    m_imgLiedolo = addPicture(decoration);
    for (const SongEntry &entry : m_page.entries)
        addTitle(entry);
    addBottomRow();
}

void ListScreen::addTitle(const SongEntry &entry)
{
    ElementLayout title = layout().element("lbl01");
    title.name = entry.label;
    title.caption = entry.caption;
    title.colour = entry.colour;
    title.rect.top += layout().number("rowSpacing") * (entry.row - 1);
    title.rect.width = entry.width;
    TextLabel *label = addLabel(title);
    label->setClickable(true);
    label->setWordWrap(false); // a title is one line; only the label reacts to a click
    connect(label, &TextLabel::clicked, this, [this, &entry] { chooseTitle(entry); });
    if (!m_page.markerSize.isEmpty() && (entry.playsInPlace || entry.has(AssetKind::Tune)))
        addMarker(entry, title.rect);
}

void ListScreen::addMarker(const SongEntry &entry, const TwipRect &title)
{
    // Beside the title's right edge, a little higher than the title itself.
    ElementLayout box;
    box.name = QStringLiteral("img") + entry.label.right(2);
    box.rect = {title.left + title.width + layout().number("markerGap"), title.top - layout().number("markerRise"),
                m_page.markerSize.width(), m_page.markerSize.height()};
    PictureBox *marker = addPicture(box);
    if (!m_page.notePicture.isEmpty())
        marker->setImage(SharedPictures::get(m_page.notePicture));
    marker->hide();
    m_markers[entry.number] = marker;
}

void ListScreen::addBottomRow()
{
    if (m_page.musicToggle)
        connect(addButton("cmdMediaPlayer"), &QPushButton::clicked, this, [this] { toggleMusic(); });
    if (!m_page.infoCode.isEmpty()) {
        ElementLayout info = layout().element("cmdInfo");
        if (!m_page.musicToggle) // without the music button the information button takes its place
            info.rect.left = layout().element("cmdMediaPlayer").rect.left;
        connect(addButton(info), &QPushButton::clicked, this, [this] { pressInfo(); });
    }
    ElementLayout last = layout().element("cmdEinde");
    last.caption = m_page.last.caption;
    connect(addButton(last), &QPushButton::clicked, this, [this] { pressLast(); });
}

void ListScreen::load() { loadPicture(m_imgLiedolo, AssetKind::Decoration, m_page.decoration); }

PictureBox *ListScreen::marker(const SongNumber &number) const
{
    auto it = m_markers.find(number);
    return it == m_markers.end() ? nullptr : it->second;
}

std::optional<QString> ListScreen::pathOf(const SongNumber &number, AssetKind kind) const
{
    if (const SongEntry *entry = m_page.entry(number))
        if (auto file = entry->file(kind))
            return assetPath(kind, *file);
    return std::nullopt;
}

void ListScreen::hideMarkers()
{
    for (auto &[number, marker] : m_markers)
        marker->hide();
}

void ListScreen::showMarker(const SongNumber &number)
{
    if (PictureBox *box = marker(number))
        box->show();
}

void ListScreen::pressLast()
{
    Screen *next = m_page.last.targetShared ? nav().shared(m_page.last.target) : nav().newCopy(m_page.last.target);
    nav().move(this, next, Fate::Close);
}

} // namespace liedolo
