#pragma once

#include <QImage>
#include <QString>

namespace liedolo {

// The general error report: a failure nothing else handles is shown in a
// modal message that names it, and the program ends with a non-zero exit
// status once the message is closed.
class ErrorReport {
public:
    static void fatal(const QString &what);
    static bool failed() { return s_failed; }
    static void resetForTests() { s_failed = false; }
    static constexpr int exitStatus = 2;

private:
    static inline bool s_failed = false;
};

// Loads a picture or reports why it could not be loaded (and returns null).
QImage loadPictureOrReport(const QString &path);

} // namespace liedolo
