#include "FreedMemory.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace liedolo {

namespace {
bool returnPending = false;

void returnFreedMemory()
{
    returnPending = false;
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
} // namespace

void returnFreedMemoryWhenGone(QObject *object)
{
    QObject::connect(object, &QObject::destroyed, [] {
        // The object's children are still being deleted now: return what is
        // free once the event loop runs again.
        if (returnPending || !QCoreApplication::instance())
            return;
        returnPending = true;
        QTimer::singleShot(0, QCoreApplication::instance(), &returnFreedMemory);
    });
}

} // namespace liedolo
