#pragma once

#include "DesignCanvas.h"
#include "Layout.h"
#include "PracticeStrip.h"
#include "ScreenId.h"
#include "Widgets.h"

namespace liedolo {

class Navigator;

// A screen of the program: a design canvas laid out from its kind's entry in
// the layout data, with load steps the navigator runs once per build.
class Screen : public DesignCanvas {
    Q_OBJECT
public:
    // 'layoutKind' names the screen kind's layout ("start", "list", ...).
    Screen(ScreenId id, Navigator &navigator, const QString &layoutKind);
    ScreenId id() const { return m_id; }
    Navigator &nav() const { return m_navigator; }
    const ScreenLayout &layout() const { return m_layout; }

    // The load steps; the navigator runs them once per build, before the
    // screen is first shown.
    virtual void load() {}
    virtual QString caption() const { return m_layout.caption; }
    // A screen with a window of its own (the small intro) rather than a page
    // of the maximised host window.
    virtual bool ownWindow() const { return false; }
    // The window system asks to close the window while this screen is in
    // front (a title-bar button, Alt+F4, a task-bar menu). A screen is left
    // only by its own buttons, so by default the request is refused and the
    // screen stays.
    virtual void closeRequested() {}

protected:
    // Element builders: each places the element its layout names, or the
    // element given (a layout element with what the catalogue adds).
    TextLabel *addLabel(const QString &name) { return addLabel(m_layout.element(name)); }
    TextLabel *addLabel(const ElementLayout &element);
    Button *addButton(const QString &name) { return addButton(m_layout.element(name)); }
    Button *addButton(const ElementLayout &element);
    PictureBox *addPicture(const QString &name) { return addPicture(m_layout.element(name)); }
    PictureBox *addPicture(const ElementLayout &element);
    TextBox *addTextBox(const QString &name);
    ReadingBox *addReadingBox(const QString &name);
    ScrollingPicture *addScrollingPicture(const QString &name);
    // The practice strip and its opening button, from the layout's elements
    // of those names (see PracticeStrip), shut.
    PracticeStrip *addPracticeStrip();

    // Loads a picture from a file of the asset tree, or takes it from the
    // pictures already decoded (general error report, and a null image, when
    // it cannot be read).
    static QImage loadPicture(AssetKind kind, const AssetFile &file);
    static void loadPicture(PictureBox *box, AssetKind kind, const AssetFile &file)
    {
        box->setImage(loadPicture(kind, file));
    }

private:
    Screen(ScreenId id, Navigator &navigator, const ScreenLayout &layout);

    ScreenId m_id;
    Navigator &m_navigator;
    const ScreenLayout &m_layout;
};

} // namespace liedolo
