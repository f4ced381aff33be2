#include "IntroScreen.h"

#include "Navigator.h"

#include <QGuiApplication>
#include <QScreen>

namespace liedolo {

namespace {
constexpr int frameLeft = 240, frameTop = 240; // the contents lie in a frame at this place

TwipRect inFrame(int left, int top, int width, int height)
{
    return {frameLeft + left, frameTop + top, width, height};
}
} // namespace

IntroScreen::IntroScreen(Navigator &navigator, Session &session)
    : Screen(ScreenId::frmIntro, navigator, parseColour(QStringLiteral("&H00E0E0E0&")), design)
{
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    const QSize pixels(design.width() / twipsPerPixel, design.height() / twipsPerPixel);
    resize(pixels);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(pixels.width() / 2, pixels.height() / 2));

    auto *logo = addPicture(QStringLiteral("logo"), inFrame(120, 240, 3495, 2175));
    logo->setImage(QImage(QStringLiteral(":/pictures/logo.png")));
    logo->setAccessibleName(QStringLiteral("BRENVIK"));
    addLabel(QStringLiteral("lblProduct"), QStringLiteral("Liedolo"), QStringLiteral("&H000000FF&"),
             inFrame(3960, 840, 2400, 855), 32.25);
    addLabel(QStringLiteral("lblDeel"), QStringLiteral("1"), QStringLiteral("&H00008000&"),
             inFrame(6360, 1680, 600, 855), 32.25);
    addLabel(QStringLiteral("lblVersion"), QStringLiteral("Versie 2.0"), QStringLiteral("&H00FF0000&"),
             inFrame(4440, 2400, 1800, 330), 12)
        ->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    const QString blue = QStringLiteral("&H00FF0000&");
    addLabel(QStringLiteral("lblRegel1"), QStringLiteral(" HET VOLGENDE SCHERM BEVAT INFORMATIE :"), blue,
             inFrame(600, 2880, 6375, 255), 9.75);
    addLabel(QStringLiteral("lblRegel2"), QStringLiteral(" "), blue, inFrame(600, 3360, 6375, 255), 9.75);
    addLabel(QStringLiteral("lblRegel3"), QStringLiteral(" KLIK OP DE KNOP \"INFO BRENVIK\" VOOR UITLEG."), blue,
             inFrame(600, 3600, 6375, 255), 9.75);
    addLabel(QStringLiteral("lblRegel4"), QStringLiteral(" WIL JE WETEN HOE HET PROGRAMMA WERKT ?"), blue,
             inFrame(600, 4080, 5055, 255), 9.75);
    addLabel(QStringLiteral("lblRegel5"), QStringLiteral(" DAN KLIK JE OP DE KNOP \"INFO LIEDOLO\". "), blue,
             inFrame(600, 4320, 5415, 255), 9.75);
    addLabel(QStringLiteral("lblDank"),
             QStringLiteral("Met dank aan : juf Anneke - meester Bart - de zangers van De Notenkraker - "
                            "de kinderen van klas 3B - \u2026"),
             QStringLiteral("&H000000FF&"), inFrame(600, 4800, 5535, 735), 9.75);

    m_timer1.setSingleShot(true);
    m_timer1.setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5 % early
    m_timer1.setInterval(session.timings().introMs);
    connect(&m_timer1, &QTimer::timeout, this, &IntroScreen::showStart);
}

void IntroScreen::load() { m_timer1.start(); }

void IntroScreen::showStart()
{
    nav().show(nav().shared(ScreenId::frmStart));
    nav().close(this);
}

} // namespace liedolo
