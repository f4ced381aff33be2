#include "Liedolo.h"

#include "GoodbyeScreen.h"
#include "IntroScreen.h"
#include "ListPage.h"
#include "MenuScreen.h"
#include "PlaceholderScreen.h"
#include "PlayerPage.h"
#include "StartScreen.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

namespace liedolo {

Screen *createScreen(ScreenId id, Navigator &navigator)
{
    switch (id) {
    case ScreenId::frmIntro: return new IntroScreen(navigator);
    case ScreenId::frmStart: return new StartScreen(navigator);
    case ScreenId::frmEinde: return new GoodbyeScreen(navigator);
    case ScreenId::frmMenu: return new MenuScreen(navigator);
    default: break;
    }
    if (const CataloguePage *page = SongCatalogue::instance().pageByScreen(id)) {
        // Pages whose titles play in place, and the kind voor kind player
        // pages, have screens of their own kind still to come.
        const bool listPage = page->listPage == id && page->playerPage && !page->player.playsOnOpen;
        const bool playerPage = page->playerPage == id && !page->player.playsOnOpen;
        if (listPage || (id == ScreenId::frmKinderen))
            return new ListPage(id, navigator);
        if (playerPage)
            return new PlayerPage(id, navigator);
    }
    return new PlaceholderScreen(id, navigator);
}

void prepareApplication(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Belgium));
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setApplicationName(QStringLiteral("Liedolo1"));
    app.setApplicationDisplayName(QStringLiteral("Liedolo1"));
    // The toolkit's own texts (message-box buttons, context menus) in Dutch.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalogue : {"qtbase_nl", "qt_nl"}) {
        auto *translator = new QTranslator(&app);
        if (translator->load(QString::fromLatin1(catalogue), folder) ||
            translator->load(QString::fromLatin1(catalogue), QCoreApplication::applicationDirPath() +
                                                                 QStringLiteral("/translations")))
            app.installTranslator(translator);
        else
            delete translator;
    }
}

void beginRun(Navigator &navigator) { navigator.show(navigator.newCopy(ScreenId::frmIntro)); }

} // namespace liedolo
