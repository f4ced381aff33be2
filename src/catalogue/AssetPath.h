#pragma once

#include <QString>

namespace liedolo {

// The kind of an asset decides its base folder (program folder for pictures,
// current folder for sounds and the song index) and its usual folder.
enum class AssetKind {
    Picture,
    SheetMusic,
    Decoration,
    NormalTune,
    ExtraTune,
    SungVersion,
    Tune,
    KindTune,
    BackgroundMusic,
    SongIndex,
};

QString usualFolder(AssetKind kind);
bool isPictureKind(AssetKind kind);

// A file as the catalogue stores it: the folder it lies in and its stored name
// (which may carry a trailing blank that is not part of the file name).
struct AssetFile {
    QString folder;
    QString name;
    bool operator==(const AssetFile &) const = default;
};

// Folders the paths are built on. Taken at the moment of use unless a test
// pins them.
struct AssetRoots {
    static QString programFolder();
    static QString currentFolder();
    static void pinForTests(const QString &program, const QString &current);
    static void unpin();
};

// Full path of a stored file: base folder of the kind, its folder, its name.
// Each component is matched without regard to letter case when the exact name
// is absent, so the stored lower-case names work on case-sensitive disks.
QString assetPath(AssetKind kind, const AssetFile &file);

// Resolves 'base/rel1/rel2/...' component by component, case-insensitively
// where the exact component does not exist. Returns the joined path even when
// nothing matches, so the caller reports the name it looked for.
QString resolveCaseInsensitive(const QString &base, const QStringList &components);

} // namespace liedolo
