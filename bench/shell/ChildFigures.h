#pragma once

// What a benchmark's child process measures of itself, shared by the
// program's children and the bare window they are held against.
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace liedolo::bench {

// Ends the process as soon as its first frame is on the screen: the parent
// times the child from its start to its end. Made before the first window
// is shown, which may paint at once.
class EndAfterFirstFrame : public QObject {
public:
    EndAfterFirstFrame() { qApp->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Queued: the frame is put on the screen after its paint events.
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, [] {
                std::fflush(stdout);
                std::_Exit(0);
            });
        return false;
    }
};

// A figure of /proc/self/smaps_rollup ("Rss", "Pss"), in KiB.
inline long memoryKb(const char *figure)
{
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(figure) + ':';
    for (const QByteArray &line : rollup.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Prints resident and proportional memory, in KiB, for the parent to read.
inline void printMemory() { std::printf("%ld %ld\n", memoryKb("Rss"), memoryKb("Pss")); }

// Runs the event loop for a while.
inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace liedolo::bench
