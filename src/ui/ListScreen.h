#pragma once

#include "Screen.h"

#include <map>
#include <optional>

namespace liedolo {

// The base of every page that lists ten titles: the header, the prompt, the
// decoration, the title labels in their rows, the note markers beside the
// titles that play on the page, and the bottom row of buttons. What a click
// does is the concrete page's.
class ListScreen : public Screen {
    Q_OBJECT
public:
    ListScreen(ScreenId id, Navigator &navigator);
    const CataloguePage &page() const { return m_page; }
    void load() override;

    // The marker beside a title that plays on the page; none for other titles.
    PictureBox *marker(const SongNumber &number) const;

protected:
    virtual void chooseTitle(const SongEntry &entry) = 0;
    virtual void toggleMusic() {} // cmdMediaPlayer, on pages that have it
    virtual void pressInfo() {}   // cmdInfo, on pages that have it

    void hideMarkers();
    // Where the entry's file of the given kind lies; none when it has none.
    std::optional<QString> pathOf(const SongNumber &number, AssetKind kind) const;
    void showMarker(const SongNumber &number);

private:
    // cmdEinde, "&Verder" or "&Sluiten": on to the page it names, a new copy
    // or the shared one; this page closes.
    void pressLast();
    void addTitle(const SongEntry &entry);
    void addMarker(const SongEntry &entry, const TwipRect &title);
    void addBottomRow();

    const CataloguePage &m_page;
    PictureBox *m_imgLiedolo = nullptr;
    std::map<SongNumber, PictureBox *> m_markers;
};

} // namespace liedolo
