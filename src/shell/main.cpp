#include "AudioEngine.h"
#include "Liedolo.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    liedolo::prepareApplication(app);
    // The soundfont loads on a thread of its own while the intro shows.
    auto engine = liedolo::AudioEngine::createLive(liedolo::AudioEngine::defaultSoundfont());
    liedolo::Navigator navigator(liedolo::createScreen, *engine);
    QObject::connect(&navigator, &liedolo::Navigator::programEnded, &app, [](int status) { QCoreApplication::exit(status); });
    liedolo::beginRun(navigator);
    return app.exec();
}
