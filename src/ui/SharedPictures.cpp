#include "SharedPictures.h"

#include <QCache>

namespace liedolo {

namespace {
// Costs in KiB, so that the budget fits QCache's int.
QCache<QString, QImage> &kept()
{
    static QCache<QString, QImage> pictures(int(SharedPictures::keptBytes / 1024));
    return pictures;
}
} // namespace

QImage SharedPictures::get(const QString &path, const Decoder &decode)
{
    if (const QImage *picture = kept().object(path))
        return *picture;
    QImage picture = decode(path);
    if (!picture.isNull())
        kept().insert(path, new QImage(picture), int(std::max<qsizetype>(1, picture.sizeInBytes() / 1024)));
    return picture;
}

void SharedPictures::clear() { kept().clear(); }

} // namespace liedolo
