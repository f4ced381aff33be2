#include "GoodbyeScreen.h"

#include "Navigator.h"

namespace liedolo {

GoodbyeScreen::GoodbyeScreen(Navigator &navigator, Session &session)
    : Screen(ScreenId::frmEinde, navigator), m_session(session)
{
    m_imgLiedolo = addPicture(QStringLiteral("imgLiedolo"), {2640, 0, 6375, 6135});
    addLabel(QStringLiteral("Label2"), QStringLiteral("Bedankt,  "), QStringLiteral("&H000000FF&"),
             {3960, 6240, 1455, 375}, 15.75);
    m_txtNaam2 = place(new TextBox(QStringLiteral("txtNaam2"), parseColour(QStringLiteral("&H00800080&")),
                                   parseColour(screenBackground)),
                       {5520, 6120, 3375, 465}, 18, true);
    m_txtNaam2->setReadOnly(true);
    m_txtNaam2->setFrame(false);
    m_txtNaam2->setFocusPolicy(Qt::NoFocus);
    const QString thanks = QStringLiteral("Vond je het de moeite waard ?") + QString(18, QLatin1Char(' ')) +
                           QStringLiteral("Fijn zo !") + QString(16, QLatin1Char(' ')) +
                           QStringLiteral("Bedankt voor je moeite en ...") + QString(10, QLatin1Char(' ')) +
                           QStringLiteral("tot een volgende keer !");
    addLabel(QStringLiteral("Label1"), thanks, QStringLiteral("&H000000FF&"), {3960, 6600, 4815, 1455}, 15.75);
    m_timer1.setSingleShot(true);
    m_timer1.setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5 % early
    m_timer1.setInterval(session.timings().goodbyeMs);
    connect(&m_timer1, &QTimer::timeout, this, [this] { nav().endProgram(0); });
}

void GoodbyeScreen::load()
{
    loadPicture(m_imgLiedolo, AssetKind::Decoration, SongCatalogue::startPicture());
    const QString &name = m_session.runState().txtNaam;
    showName(name.isEmpty() ? QStringLiteral("vriendje") : name);
    m_timer1.start();
}

void GoodbyeScreen::showName(const QString &name)
{
    m_txtNaam2->setText(name);
    m_txtNaam2->setAccessibleName(name);
}

QString GoodbyeScreen::shownName() const { return m_txtNaam2->text(); }

} // namespace liedolo
