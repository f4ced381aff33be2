#pragma once

#include <QString>

namespace liedolo {
// Lyrics built into the program from content/songs, keyed by song stem.
// CR LF line ends; empty when no song of that stem exists.
QString lyricsFor(const QString &stem);
} // namespace liedolo
