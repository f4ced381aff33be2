#include "GoodbyeScreen.h"

#include "Navigator.h"

namespace liedolo {

GoodbyeScreen::GoodbyeScreen(Navigator &navigator, Session &session)
    : Screen(ScreenId::frmEinde, navigator, "goodbye"), m_session(session)
{
    m_imgLiedolo = addPicture("imgLiedolo");
    addLabel("Label2");
    m_txtNaam2 = addTextBox("txtNaam2");
    m_txtNaam2->setReadOnly(true);
    m_txtNaam2->setFrame(false);
    m_txtNaam2->setFocusPolicy(Qt::NoFocus);
    addLabel("Label1");
    m_timer1.setSingleShot(true);
    m_timer1.setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5 % early
    m_timer1.setInterval(session.timings().goodbyeMs);
    connect(&m_timer1, &QTimer::timeout, this, [this] { nav().endProgram(0); });
}

void GoodbyeScreen::load()
{
    loadPicture(m_imgLiedolo, AssetKind::Decoration, SongCatalogue::startPicture());
    const QString &name = m_session.runState().txtNaam;
    showName(name.isEmpty() ? layout().text("nameless") : name);
    m_timer1.start();
}

void GoodbyeScreen::showName(const QString &name)
{
    m_txtNaam2->setText(name);
    m_txtNaam2->setAccessibleName(name);
}

QString GoodbyeScreen::shownName() const { return m_txtNaam2->text(); }

} // namespace liedolo
