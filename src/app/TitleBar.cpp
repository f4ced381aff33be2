#include "TitleBar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#ifdef LIEDOLO_HAS_XCB
#include <xcb/xcb.h>
#endif

namespace liedolo {

namespace {

#ifdef LIEDOLO_HAS_XCB
// The Motif window manager hints, as every X11 window manager reads them.
enum : uint32_t {
    hintsFunctions = 1,
    hintsDecorations = 2,
    functionResize = 2,
    functionMove = 4,
    decorationBorder = 2,
    decorationTitle = 8,
};

void setPlainTitleBarHints(QWidget &window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window.internalWinId())
        return;
    xcb_connection_t *connection = x11->connection();
    static const char name[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return;
    const uint32_t hints[5] = {hintsFunctions | hintsDecorations, functionResize | functionMove,
                               decorationBorder | decorationTitle, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window.internalWinId()), atom->atom, atom->atom,
                        32, 5, hints);
    xcb_flush(connection);
    free(atom);
}
#endif

// The toolkit writes its own hints whenever it maps the window: ours follow.
class PlainTitleBar : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
#ifdef LIEDOLO_HAS_XCB
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
            setPlainTitleBarHints(*static_cast<QWidget *>(watched));
#else
        Q_UNUSED(watched);
        Q_UNUSED(event);
#endif
        return false;
    }
};

} // namespace

void keepTitleBarPlain(QWidget &window)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        return;
    window.installEventFilter(new PlainTitleBar(&window));
}

} // namespace liedolo
