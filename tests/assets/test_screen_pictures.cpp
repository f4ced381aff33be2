// The pictures compiled into a static library: the logo, the clown and the
// tune pages' note pictures. A program that links it must find them under
// :/pictures at their painted sizes; those of the note pictures are twice
// the pixel sizes the catalogue gives them.
#include "Catalogue.h"
#include "JsonReader.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <gtest/gtest.h>

using namespace liedolo;

namespace {

// The note pictures as the catalogue document writes them: resource path and
// the pixel size the screens show them at.
std::map<QString, QSize> notePicturesOfTheCatalogue()
{
    const QJsonObject top =
        QJsonDocument::fromJson(json::readResource(QStringLiteral(":/content/catalogue.json"))).object();
    std::map<QString, QSize> out;
    for (const QJsonValue &section : top.value(QStringLiteral("sections")).toArray())
        for (const QJsonValue &page : section.toObject().value(QStringLiteral("pages")).toArray()) {
            const QJsonObject picture = page.toObject().value(QStringLiteral("notePicture")).toObject();
            if (picture.isEmpty())
                continue;
            const QJsonArray pixels = picture.value(QStringLiteral("pixels")).toArray();
            out[QStringLiteral(":/pictures/") + picture.value(QStringLiteral("name")).toString()] =
                QSize(pixels.at(0).toInt(), pixels.at(1).toInt());
        }
    return out;
}

} // namespace

TEST(ScreenPictures, LogoAndClownLoadFromTheLinkedLibrary)
{
    const struct {
        const char *path;
        QSize size;
    } pictures[] = {{":/pictures/logo.png", {720, 408}}, {":/pictures/clown.png", {340, 352}}};
    for (const auto &p : pictures) {
        const QImage image(QString::fromLatin1(p.path));
        ASSERT_FALSE(image.isNull()) << p.path;
        EXPECT_EQ(image.size(), p.size) << p.path;
        // Painted, not blank: more than a handful of colours.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 20) << p.path;
    }
}

TEST(ScreenPictures, NotePicturesAtTwiceTheCataloguesSizeOnAClearGround)
{
    const auto pictures = notePicturesOfTheCatalogue();
    ASSERT_FALSE(pictures.empty());
    // Every page that shows a note picture names one the library carries.
    for (const CatalogueSection &section : SongCatalogue::instance().sections())
        for (const CataloguePage &page : section.pages)
            if (!page.notePicture.isEmpty()) {
                EXPECT_TRUE(pictures.count(page.notePicture)) << page.notePicture.toStdString();
            }
    for (const auto &[path, shown] : pictures) {
        SCOPED_TRACE(path.toStdString());
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), shown * 2);
        // A note on a transparent ground: the corners are clear, and the
        // note covers a fair part of the picture, so it reads when stretched.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn += qAlpha(image.pixel(x, y)) > 128;
        const double share = double(drawn) / (image.width() * image.height());
        EXPECT_GT(share, 0.15);
        EXPECT_LT(share, 0.7);
    }
}
