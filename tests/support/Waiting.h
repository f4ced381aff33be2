#pragma once

#include <QElapsedTimer>
#include <QTest>
#include <functional>

namespace liedolo::testing {

// Lets the event loop run until the condition holds; false when it did not
// within the time given, so a test fails instead of hanging.
inline bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

} // namespace liedolo::testing
