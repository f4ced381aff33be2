#pragma once

#include "DesignCanvas.h"
#include "ScreenId.h"
#include "Widgets.h"

namespace liedolo {

class Navigator;

// The maximised screens share the caption and the green background.
inline const QString screenCaption = QStringLiteral("LIEDOLO   1");
inline const QString screenBackground = QStringLiteral("&H00C0FFC0&");
inline const QString headerCaption = QStringLiteral("Liedolo : veel noten op je zang.");

class Screen : public DesignCanvas {
    Q_OBJECT
public:
    Screen(ScreenId id, Navigator &navigator, QColor background = parseColour(screenBackground),
           QSize designTwips = pageDesign);
    ScreenId id() const { return m_id; }
    Navigator &nav() const { return m_navigator; }

    // The load steps; the navigator runs them once per build, before the
    // screen is first shown.
    virtual void load() {}
    virtual QString caption() const { return screenCaption; }
    // A screen with a window of its own (the small intro) rather than a page
    // of the maximised host window.
    virtual bool ownWindow() const { return false; }

protected:
    // Element builders: colours in the "&H00BBGGRR&" form, places in twips.
    TextLabel *addLabel(const QString &name, const QString &caption, const QString &colour, const TwipRect &rect,
                        double points, bool bold = true);
    Button *addButton(const QString &name, const QString &caption, const QString &colour, const TwipRect &rect,
                      double points, bool bold = true);
    PictureBox *addPicture(const QString &name, const TwipRect &rect);
    // The blue header every maximised screen carries.
    TextLabel *addHeader(int width = 10815);
    // Loads a picture from a file of the asset tree (general error report,
    // and a null image, when it cannot be read).
    static QImage loadPicture(AssetKind kind, const AssetFile &file);
    static void loadPicture(PictureBox *box, AssetKind kind, const AssetFile &file)
    {
        box->setImage(loadPicture(kind, file));
    }

private:
    ScreenId m_id;
    Navigator &m_navigator;
};

} // namespace liedolo
