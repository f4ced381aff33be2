#include "SoundWarning.h"

#include <cstdio>
#include <mutex>

namespace liedolo {

namespace {
std::mutex &handlerMutex()
{
    static std::mutex mutex;
    return mutex;
}

SoundWarningHandler &installedHandler()
{
    static SoundWarningHandler handler;
    return handler;
}
} // namespace

SoundWarningHandler setSoundWarningHandler(SoundWarningHandler handler)
{
    std::lock_guard lock(handlerMutex());
    SoundWarningHandler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}

void soundWarning(const QString &message)
{
    // Held while the handler runs so that a handler being replaced is never
    // called after setSoundWarningHandler has returned.
    std::lock_guard lock(handlerMutex());
    if (installedHandler()) {
        installedHandler()(message);
        return;
    }
    const QByteArray line = "liedolo: " + message.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace liedolo
