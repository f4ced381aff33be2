#include "AssetPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace liedolo {

namespace {
struct PinnedRoots {
    bool pinned = false;
    QString program, current;
};
PinnedRoots &pinned()
{
    static PinnedRoots roots;
    return roots;
}

// Drops the blanks a stored name may end in: they are not part of the file name.
QString withoutTrailingBlanks(QString name)
{
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return name;
}
} // namespace

QString usualFolder(AssetKind kind)
{
    switch (kind) {
    case AssetKind::Picture: return QStringLiteral("Beeld");
    case AssetKind::SheetMusic: return QStringLiteral("Beeld2");
    case AssetKind::Decoration: return QStringLiteral("Beeld3");
    case AssetKind::NormalTune: return QStringLiteral("Geluid");
    case AssetKind::ExtraTune: return QStringLiteral("Geluid2");
    case AssetKind::SungVersion: return QStringLiteral("Geluid3");
    case AssetKind::Tune: return QStringLiteral("Geluid4");
    case AssetKind::KindTune: return QStringLiteral("Geluid6");
    case AssetKind::BackgroundMusic: return QStringLiteral("Geluid");
    case AssetKind::SongIndex: return QStringLiteral("Data");
    }
    return {};
}

bool isPictureKind(AssetKind kind)
{
    return kind == AssetKind::Picture || kind == AssetKind::SheetMusic || kind == AssetKind::Decoration;
}

QString AssetRoots::programFolder()
{
    if (pinned().pinned)
        return pinned().program;
    return QCoreApplication::applicationDirPath();
}

QString AssetRoots::currentFolder()
{
    if (pinned().pinned)
        return pinned().current;
    return QDir::currentPath();
}

void AssetRoots::pinForTests(const QString &program, const QString &current) { pinned() = {true, program, current}; }

void AssetRoots::unpin() { pinned() = {}; }

QString resolveCaseInsensitive(const QString &base, const QStringList &components)
{
    QString path = base;
    for (const QString &component : components) {
        const QString exact = path + QDir::separator() + component;
        if (QFileInfo::exists(exact)) {
            path = exact;
            continue;
        }
        const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        auto match = std::find_if(entries.begin(), entries.end(), [&](const QString &entry) {
            return entry.compare(component, Qt::CaseInsensitive) == 0;
        });
        path += QDir::separator() + (match != entries.end() ? *match : component);
    }
    return QDir::toNativeSeparators(path);
}

QString assetPath(AssetKind kind, const AssetFile &file)
{
    const QString base = isPictureKind(kind) ? AssetRoots::programFolder() : AssetRoots::currentFolder();
    return resolveCaseInsensitive(QDir::toNativeSeparators(base), {file.folder, withoutTrailingBlanks(file.name)});
}

} // namespace liedolo
