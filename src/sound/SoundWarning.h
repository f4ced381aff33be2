#pragma once

#include <QString>
#include <functional>

namespace liedolo {

// Where the sound subsystem reports what it cannot play or cannot reach (a
// missing sound file, a broken one, no sound server). None of these is fatal:
// the player concerned simply stays silent. By default each warning is one
// line on stderr. Handlers may be called from the audio and loader threads.
using SoundWarningHandler = std::function<void(const QString &message)>;

// Installs 'handler' (an empty one restores the default) and returns the
// handler that was installed before.
SoundWarningHandler setSoundWarningHandler(SoundWarningHandler handler);

void soundWarning(const QString &message);

} // namespace liedolo
