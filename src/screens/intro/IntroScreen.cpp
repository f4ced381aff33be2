#include "IntroScreen.h"

#include "Navigator.h"

#include <QGuiApplication>
#include <QScreen>

namespace liedolo {

IntroScreen::IntroScreen(Navigator &navigator, Session &session) : Screen(ScreenId::frmIntro, navigator, "intro")
{
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    const QSize pixels = layout().design / twipsPerPixel;
    resize(pixels);
    if (QScreen *display = QGuiApplication::primaryScreen())
        move(display->availableGeometry().center() - QPoint(pixels.width() / 2, pixels.height() / 2));

    auto *logo = addPicture("logo");
    logo->setImage(QImage(QStringLiteral(":/pictures/logo.png")));
    logo->setAccessibleName(layout().text("logoName"));
    addLabel("lblProduct");
    addLabel("lblDeel");
    addLabel("lblVersion")->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    for (const char *line : {"lblRegel1", "lblRegel2", "lblRegel3", "lblRegel4", "lblRegel5", "lblDank"})
        addLabel(QString::fromLatin1(line));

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
