// The logo and the clown are compiled into a static library; a program that
// links it must find them under :/pictures at their painted sizes.
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

TEST(ScreenPictures, LoadFromTheLinkedLibrary)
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
