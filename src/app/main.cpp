#include "DesktopEnding.h"
#include "ErrorReport.h"
#include "Liedolo.h"

#include <QApplication>
#include <exception>

namespace {

// Any failure that escapes a handler ends in the general error report, not
// in a crash without a word.
class LiedoloApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception &failure) {
            liedolo::ErrorReport::fatal(
                QStringLiteral("Onverwachte fout: %1").arg(QString::fromLocal8Bit(failure.what())));
        } catch (...) {
            liedolo::ErrorReport::fatal(QStringLiteral("Onverwachte fout."));
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    LiedoloApplication app(argc, argv);
    liedolo::prepareApplication(app);
    // The soundfont loads on a thread of its own while the intro shows.
    liedolo::LiveProgram live;
    QObject::connect(&live.program().navigator(), &liedolo::Navigator::programEnded, &app,
                     [](int status) { QCoreApplication::exit(status); });
    liedolo::DesktopEnding desktopEnding(live.program().navigator());
    live.begin();
    const int status = app.exec();
    liedolo::fadeOutBeforeExit(live.engine());
    return status;
}
