// liedolo-paint: draws one picture for the program from a one-line picture
// spec "<emoji ...> ; <scene> ; <description>": a simple, bright scene as the
// ground, the first emoji large in the middle and the others smaller around
// it, and optionally a line of text (the maker's logo).
//
// The emoji come from the colour emoji font as bitmaps of about 136 pixels;
// they are enlarged with a bicubic filter and their outline is sharpened, so
// that they stay crisp at the sizes of the decoration pictures.

#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <random>

namespace {

// Font family looked up by name. renderGlyphs draws every emoji with it, and main stops before any
// drawing if the font database does not list it.
const char *const emojiFamily = "Noto Color Emoji";
const char *const textFamily = "Liberation Sans";

// Writes the message to standard error with the tool's prefix and ends the process with status 1.
// usage ends with status 2 instead, so a caller can tell bad arguments from a failed picture.
[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "liedolo-paint: %s\n", qPrintable(message));
    std::exit(1);
}

// The three fields of a spec line, filled only by parseSpec.
struct Spec {
    QStringList emoji;
    QString scene;
    QString description;
};

// Splits on every ';'. At least two parts are required, so the description may be left out. The
// description rejoins all parts after the second, so semicolons inside it survive: "A B ; Meadow ;
// x; y" gives emoji {A, B}, scene "meadow" and description "x; y". The scene is lowercased so that
// Scene::draw can match it against its lowercase names.
Spec parseSpec(const QString &line)
{
    const QStringList parts = line.split(QLatin1Char(';'));
    if (parts.size() < 2)
        fail(QStringLiteral("picture spec needs '<emoji> ; <scene> ; <description>': \"%1\"").arg(line));
    Spec spec;
    // Splitting on runs of whitespace and skipping empty parts lets the emoji be separated by any
    // spacing, with leading or trailing blanks.
    spec.emoji = parts[0].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    spec.scene = parts[1].trimmed().toLower();
    spec.description = parts.mid(2).join(QLatin1Char(';')).trimmed();
    // The cap of four matches the largest layout that placements has, so later code can index
    // places[i] for every emoji.
    if (spec.emoji.isEmpty() || spec.emoji.size() > 4)
        fail(QStringLiteral("picture spec needs one to four emoji, has %1: \"%2\"").arg(spec.emoji.size()).arg(line));
    return spec;
}

// ---------------------------------------------------------------- emoji

double cubicWeight(double x)
{
    // Catmull-Rom: sharp enough for flat cartoon colours, no ringing to speak of.
    x = std::fabs(x);
    // For distance x from the sample: at 0 the weight is 1, and at 1 and 2 it is 0. Halfway
    // between pixels the four taps get 0.5625, 0.5625, -0.0625 and -0.0625, which sum to 1. The
    // negative lobe is what keeps edges crisp.
    if (x < 1)
        return 1.5 * x * x * x - 2.5 * x * x + 1;
    if (x < 2)
        return -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
    return 0;
}

// Bicubic resize of a premultiplied ARGB image.
QImage bicubic(const QImage &source, int width, int height)
{
    // Filtering premultiplied values keeps transparent pixels from bleeding their (meaningless)
    // colour into neighbouring edges.
    const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    // Source pixels per output pixel. Below 1 when enlarging, for example 136 to 272 gives 0.5.
    const double sx = double(src.width()) / width, sy = double(src.height()) / height;
    // Coordinates outside the source are clamped to the nearest edge pixel, so the border is
    // repeated instead of fading to black.
    auto pixel = [&](int x, int y) {
        x = std::clamp(x, 0, src.width() - 1);
        y = std::clamp(y, 0, src.height() - 1);
        return reinterpret_cast<const QRgb *>(src.constScanLine(y))[x];
    };
    for (int y = 0; y < height; ++y) {
        // Maps output pixel centres onto source pixel centres. With sy 0.5, output row 0 maps to
        // -0.25, so iy is -1 and the four taps are rows -2..1, clamped to row 0 where negative.
        const double fy = (y + 0.5) * sy - 0.5;
        const int iy = int(std::floor(fy));
        // The vertical weights depend only on the row, so they are computed once per output row
        // rather than per pixel.
        double wy[4];
        for (int k = 0; k < 4; ++k)
            wy[k] = cubicWeight(fy - (iy - 1 + k));
        QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double fx = (x + 0.5) * sx - 0.5;
            const int ix = int(std::floor(fx));
            double wx[4];
            for (int k = 0; k < 4; ++k)
                wx[k] = cubicWeight(fx - (ix - 1 + k));
            // Accumulators in the order alpha, red, green, blue, matching the reads below.
            double acc[4] = {0, 0, 0, 0};
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const QRgb p = pixel(ix - 1 + i, iy - 1 + j);
                    const double w = wx[i] * wy[j];
                    acc[0] += w * qAlpha(p);
                    acc[1] += w * qRed(p);
                    acc[2] += w * qGreen(p);
                    acc[3] += w * qBlue(p);
                }
            // The negative lobes can push sums below 0 or above 255. Alpha is clamped to 0..255
            // and each colour to 0..alpha, so the result stays a valid premultiplied pixel (no
            // channel above its alpha).
            const int a = std::clamp(int(std::lround(acc[0])), 0, 255);
            line[x] = qRgba(std::clamp(int(std::lround(acc[1])), 0, a), std::clamp(int(std::lround(acc[2])), 0, a),
                            std::clamp(int(std::lround(acc[3])), 0, a), a);
        }
    }
    return out;
}

// Steepens the alpha ramp at the edge of an enlarged glyph, so the outline
// is as sharp as at the glyph's own size.
void sharpenOutline(QImage &image, double factor)
{
    // drawEmoji passes the enlargement factor. Up to 1.2 times the blur is too small to matter and
    // the image is left untouched.
    if (factor <= 1.2)
        return;
    // The steepness is the enlargement capped at 4, so very large figures do not get a
    // stair-stepped, aliased rim.
    const double k = std::min(factor, 4.0);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const int a = qAlpha(p);
            // Fully transparent and fully opaque pixels are not part of the edge ramp and stay as
            // they are.
            if (a == 0 || a == 255)
                continue;
            // Pushes alpha away from the midpoint 128 by factor k. With k 2, alpha 100 becomes 72
            // and alpha 160 becomes 192, so the soft ramp becomes about k times narrower.
            const int na = std::clamp(int(std::lround((a - 128) * k + 128)), 0, 255);
            // A pixel whose new alpha is 0 must be all zero in premultiplied form, so it is
            // cleared rather than scaled.
            if (na == 0) {
                line[x] = 0;
                continue;
            }
            // Keep the colour (unpremultiply, then premultiply with the new alpha).
            auto channel = [&](int c) { return std::clamp(c * na / a, 0, na); };
            line[x] = qRgba(channel(qRed(p)), channel(qGreen(p)), channel(qBlue(p)), na);
        }
    }
}

// Draws the string centred on a 320 by 320 transparent canvas with the given pen. The canvas is
// large enough that the glyph is not clipped, and emojiBitmap crops it afterwards.
QImage renderGlyphs(const QString &emoji, const QColor &pen)
{
    QFont font(QString::fromLatin1(emojiFamily));
    font.setPixelSize(109); // the font's bitmap strike: drawn without scaling
    QImage canvas(320, 320, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.setFont(font);
    p.setPen(pen);
    p.drawText(QRect(0, 0, 320, 320), Qt::AlignCenter, emoji);
    return canvas;
}

// The emoji at its bitmap size, cropped to its visible pixels.
QImage emojiBitmap(const QString &emoji)
{
    // The glyph is drawn twice with pens of very different colours, and the two canvases must be
    // identical.
    const QImage canvas = renderGlyphs(emoji, Qt::green);
    // A glyph the colour font lacks comes from a fallback font drawn in the
    // pen's colour; a colour glyph looks the same whatever the pen.
    if (canvas != renderGlyphs(emoji, Qt::magenta))
        fail(QStringLiteral("\"%1\" does not render as a colour emoji").arg(emoji));
    // Bounding box of the visible pixels. The start values (left at the width, right at -1) mean
    // right stays negative when no pixel qualifies. Alpha of 8 or less counts as empty, so a faint
    // fringe does not widen the box.
    int left = canvas.width(), top = canvas.height(), right = -1, bottom = -1;
    for (int y = 0; y < canvas.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x)
            if (qAlpha(line[x]) > 8) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (right < 0)
        fail(QStringLiteral("the emoji font has no picture for \"%1\"").arg(emoji));
    // The bounds are inclusive, hence the +1 on both sizes.
    return canvas.copy(left, top, right - left + 1, bottom - top + 1);
}

// Draws the emoji so that its larger side is 'size' pixels, centred on 'centre'.
void drawEmoji(QPainter &p, const QString &emoji, QPointF centre, double size, bool shadow)
{
    // The bitmap is rendered anew on each call, two renderings per emoji.
    const QImage bitmap = emojiBitmap(emoji);
    // Scale from the larger side. A 130 by 120 crop drawn at size 400 gives scale about 3.08 and a
    // 400 by 369 image.
    const double scale = size / std::max(bitmap.width(), bitmap.height());
    // At least one pixel on each side, so a tiny size never asks for an empty image.
    const int w = std::max(1, int(std::lround(bitmap.width() * scale)));
    const int h = std::max(1, int(std::lround(bitmap.height() * scale)));
    // Enlarging goes through the bicubic filter above. Shrinking uses Qt's smooth scaling, which
    // averages pixels.
    QImage big =
        scale > 1.0 ? bicubic(bitmap, w, h) : bitmap.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Has an effect only when the figure was enlarged more than 1.2 times.
    sharpenOutline(big, scale);
    const QPointF topLeft(centre.x() - w / 2.0, centre.y() - h / 2.0);
    if (shadow) {
        // A soft shadow on the ground grounds the figure in the scene.
        const QRectF shade(centre.x() - w * 0.42, topLeft.y() + h * 0.9, w * 0.84, h * 0.14);
        QRadialGradient g(shade.center(), shade.width() / 2);
        g.setColorAt(0, QColor(0, 0, 0, 70));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        // A radial gradient is circular. The painter is squashed vertically about the shade's
        // centre by height/width, turning the circle of radius width/2 into an ellipse the size of
        // the shade rect.
        p.save();
        p.translate(shade.center());
        p.scale(1.0, shade.height() / shade.width());
        p.translate(-shade.center());
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(shade.center(), shade.width() / 2, shade.width() / 2);
        // Restore undoes the squash and the brush, so the figure below is drawn unscaled.
        p.restore();
    }
    // Drawn after the shadow so that the figure covers the shade's upper part.
    p.drawImage(topLeft, big);
}

// ---------------------------------------------------------------- scenes

class Scene {
public:
    // All helpers draw through the one painter the caller owns. The constructor leaves it with no
    // pen, and every helper that sets a pen either restores the painter or sets NoPen again
    // afterwards, so fills never get outlines. The generator is seeded by the caller; main passes
    // a hash of the spec line, so the same line gives the same random layout.
    Scene(QPainter &painter, int width, int height, quint32 seed) : p(painter), w(width), h(height), rng(seed)
    {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
    }

    // Each call takes the next number from the shared generator. Adding or removing a call in a
    // scene therefore shifts every later random position in that scene.
    double rand(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

    // A negative y1 (the default) stands for the full height. The band from y0 to y1 gets a
    // top-to-bottom gradient.
    void vertical(QColor top, QColor bottom, double y0 = 0, double y1 = -1)
    {
        if (y1 < 0)
            y1 = h;
        QLinearGradient g(0, y0, 0, y1);
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.fillRect(QRectF(0, y0, w, y1 - y0), g);
    }

    // Twelve rays, one every 30 degrees, from 1.3 to 1.65 radii out, then the disc. save and
    // restore keep the ray pen from leaking into later fills.
    void sun(double x, double y, double r, QColor colour = QColor(255, 214, 64))
    {
        p.save();
        p.setPen(QPen(colour, r * 0.16, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 12; ++i) {
            const double a = i * M_PI / 6;
            p.drawLine(QPointF(x + std::cos(a) * r * 1.3, y + std::sin(a) * r * 1.3),
                       QPointF(x + std::cos(a) * r * 1.65, y + std::sin(a) * r * 1.65));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(x, y), r, r);
        p.restore();
    }

    // Three overlapping ellipses on a rounded base give the flat-bottomed cartoon cloud. The brush
    // is left set to the cloud's colour.
    void cloud(double x, double y, double s, QColor colour = QColor(255, 255, 255, 235))
    {
        p.setBrush(colour);
        p.drawEllipse(QPointF(x, y), s * 0.55, s * 0.38);
        p.drawEllipse(QPointF(x - s * 0.45, y + s * 0.1), s * 0.4, s * 0.28);
        p.drawEllipse(QPointF(x + s * 0.45, y + s * 0.1), s * 0.42, s * 0.3);
        p.drawRoundedRect(QRectF(x - s * 0.8, y + s * 0.05, s * 1.6, s * 0.33), s * 0.16, s * 0.16);
    }

    // A band of rolling hills from 'base' (fraction of the height) down.
    void hills(QColor colour, double base, double amplitude, double waves, double phase)
    {
        // The path starts at the bottom-left corner, follows the sine ridge and closes through the
        // bottom-right corner, so everything below the ridge is filled.
        QPainterPath path;
        path.moveTo(0, h);
        const int steps = 64;
        for (int i = 0; i <= steps; ++i) {
            const double x = double(w) * i / steps;
            // waves counts half periods across the width: 2 gives one full sine period. With h
            // 600, base 0.62 and amplitude 0.05, the ridge runs between y 342 and 402.
            const double y = h * base - h * amplitude * std::sin(phase + waves * M_PI * i / steps);
            path.lineTo(x, y);
        }
        path.lineTo(w, h);
        path.closeSubpath();
        p.setBrush(colour);
        p.drawPath(path);
    }

    void flower(double x, double y, double r, QColor petals)
    {
        // The stem hangs 2.6 radii down from the flower's centre. It is drawn with a pen, then the
        // pen is removed for the petals.
        p.setPen(QPen(QColor(60, 150, 60), r * 0.35));
        p.drawLine(QPointF(x, y), QPointF(x, y + r * 2.6));
        p.setPen(Qt::NoPen);
        p.setBrush(petals);
        for (int i = 0; i < 5; ++i) {
            // Five petals, 72 degrees apart, each centred one radius from the middle.
            const double a = i * 2 * M_PI / 5;
            p.drawEllipse(QPointF(x + std::cos(a) * r, y + std::sin(a) * r), r * 0.7, r * 0.7);
        }
        p.setBrush(QColor(255, 220, 60));
        p.drawEllipse(QPointF(x, y), r * 0.6, r * 0.6);
    }

    void star(double x, double y, double r, QColor colour)
    {
        QPainterPath path;
        for (int i = 0; i < 10; ++i) {
            // Ten points, one every 36 degrees starting straight up, alternating between the full
            // radius and 45% of it, give a five-pointed star.
            const double a = -M_PI / 2 + i * M_PI / 5;
            const double rr = i % 2 ? r * 0.45 : r;
            const QPointF pt(x + std::cos(a) * rr, y + std::sin(a) * rr);
            // The first point opens the path and the rest extend it.
            i ? path.lineTo(pt) : path.moveTo(pt);
        }
        path.closeSubpath();
        p.setBrush(colour);
        p.drawPath(path);
    }

    void tree(double x, double ground, double s, QColor leaves)
    {
        p.setBrush(QColor(140, 90, 50));
        // The trunk's foot sits slightly below 'ground', so it meets hills drawn over it without a
        // gap.
        p.drawRoundedRect(QRectF(x - s * 0.09, ground - s * 0.55, s * 0.18, s * 0.6), s * 0.05, s * 0.05);
        p.setBrush(leaves);
        p.drawEllipse(QPointF(x, ground - s * 0.8), s * 0.42, s * 0.42);
        p.drawEllipse(QPointF(x - s * 0.28, ground - s * 0.6), s * 0.28, s * 0.26);
        p.drawEllipse(QPointF(x + s * 0.28, ground - s * 0.6), s * 0.28, s * 0.26);
    }

    void pine(double x, double ground, double s, QColor leaves)
    {
        p.setBrush(QColor(130, 85, 45));
        p.drawRect(QRectF(x - s * 0.07, ground - s * 0.25, s * 0.14, s * 0.27));
        p.setBrush(leaves);
        // Three stacked triangles, each 0.45 size units tall. From top to bottom they start 0.25
        // lower and are 0.1 wider on each side: the top one begins at 1.1 size units above the
        // ground with half-width 0.22, the bottom one at 0.6 with 0.42.
        for (int i = 0; i < 3; ++i) {
            const double top = ground - s * (1.1 - i * 0.25);
            const double half = s * (0.22 + i * 0.1);
            QPolygonF tri;
            tri << QPointF(x, top) << QPointF(x - half, top + s * 0.45) << QPointF(x + half, top + s * 0.45);
            p.drawPolygon(tri);
        }
    }

    void house(double x, double ground, double width, double height, QColor wall, QColor roof)
    {
        // A Dutch gabled front: a wall with a stepped-free pointed gable.
        p.setBrush(wall);
        // 'x' is the wall's left edge and 'ground' its foot. The gable's apex rises 0.55 of the
        // width above the wall top.
        QPolygonF front;
        front << QPointF(x, ground) << QPointF(x, ground - height)
              << QPointF(x + width / 2, ground - height - width * 0.55) << QPointF(x + width, ground - height)
              << QPointF(x + width, ground);
        p.drawPolygon(front);
        // The roof edge is a thick round-jointed line reaching 3% past each side of the gable, so
        // it overhangs the wall.
        p.setPen(QPen(roof, width * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF() << QPointF(x - width * 0.03, ground - height + width * 0.02)
                                   << QPointF(x + width / 2, ground - height - width * 0.57)
                                   << QPointF(x + width * 1.03, ground - height + width * 0.02));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 250, 205));
        const double win = width * 0.22;
        // A two by two grid of square windows, each 22% of the width, above the door.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                p.drawRect(
                    QRectF(x + width * (0.18 + c * 0.42), ground - height + height * (0.12 + r * 0.3), win, win));
        p.setBrush(roof.darker(120));
        p.drawRoundedRect(QRectF(x + width * 0.38, ground - height * 0.32, width * 0.24, height * 0.32), 3, 3);
    }

    void raindrop(double x, double y, double s, QColor colour)
    {
        QPainterPath drop;
        // A pointed tip at y - s and a rounded bottom at y + 0.6 s, made from two mirrored cubic
        // curves.
        drop.moveTo(x, y - s);
        drop.cubicTo(x + s * 0.7, y - s * 0.1, x + s * 0.6, y + s * 0.6, x, y + s * 0.6);
        drop.cubicTo(x - s * 0.6, y + s * 0.6, x - s * 0.7, y - s * 0.1, x, y - s);
        p.setBrush(colour);
        p.drawPath(drop);
    }

    void leaf(double x, double y, double s, double angle, QColor colour)
    {
        p.save();
        // The leaf is built along the x axis in its own coordinates, then moved and turned by
        // 'angle' degrees.
        p.translate(x, y);
        p.rotate(angle);
        p.setBrush(colour);
        QPainterPath path;
        path.moveTo(-s, 0);
        path.quadTo(0, -s * 0.7, s, 0);
        path.quadTo(0, s * 0.7, -s, 0);
        p.drawPath(path);
        p.setPen(QPen(colour.darker(140), s * 0.08));
        p.drawLine(QPointF(-s * 0.9, 0), QPointF(s * 0.9, 0));
        p.restore();
        p.setPen(Qt::NoPen);
    }

    void waves(double y, double amplitude, QColor colour, double phase)
    {
        QPainterPath path;
        path.moveTo(0, h);
        const int steps = 96;
        for (int i = 0; i <= steps; ++i) {
            const double x = double(w) * i / steps;
            // Unlike hills, the wave length is fixed at three full periods across the width, and
            // 'y' and 'amplitude' are in pixels, not fractions.
            path.lineTo(x, y - amplitude * std::sin(phase + x / w * 6 * M_PI));
        }
        path.lineTo(w, h);
        path.closeSubpath();
        p.setBrush(colour);
        p.drawPath(path);
    }

    // Sizes are taken from the smaller side, so suns, clouds and flowers keep their shape in wide
    // or tall pictures.
    double m() const { return std::min(w, h); }

    // ---- the scenes

    void meadow()
    {
        // The sky gradient ends at 0.7 of the height. The hill ridges, which lie higher, cover
        // everything below it.
        vertical(QColor(120, 200, 255), QColor(205, 238, 255), 0, h * 0.7);
        sun(w * 0.5, h * 0.11, m() * 0.065);
        cloud(w * 0.78, h * 0.1, m() * 0.2);
        cloud(w * 0.22, h * 0.3, m() * 0.14);
        hills(QColor(140, 210, 90), 0.62, 0.05, 2.0, 0.3);
        hills(QColor(105, 190, 70), 0.74, 0.04, 3.0, 1.7);
        const QColor colours[] = {QColor(255, 110, 150), QColor(255, 255, 255), QColor(250, 200, 40),
                                  QColor(180, 120, 255)};
        // Nine flowers in the lower band, cycling through the four colours.
        for (int i = 0; i < 9; ++i)
            flower(rand(0.04, 0.96) * w, h * rand(0.8, 0.95), m() * rand(0.014, 0.022), colours[i % 4]);
    }

    void sky()
    {
        // main reads this after drawing to decide whether the main figure gets a shadow.
        grounded = false; // nothing to cast a shadow on
        vertical(QColor(90, 180, 255), QColor(200, 235, 255));
        sun(w * 0.5, h * 0.11, m() * 0.065);
        cloud(w * 0.2, h * 0.15, m() * 0.24);
        cloud(w * 0.72, h * 0.45, m() * 0.18);
        cloud(w * 0.18, h * 0.72, m() * 0.2);
        cloud(w * 0.8, h * 0.88, m() * 0.26);
    }

    void sea()
    {
        vertical(QColor(110, 195, 255), QColor(215, 242, 255), 0, h * 0.5);
        sun(w * 0.5, h * 0.11, m() * 0.065);
        cloud(w * 0.2, h * 0.3, m() * 0.16);
        // The water starts at 0.48 of the height, slightly above where the sky ends, so no white
        // seam shows at the horizon.
        vertical(QColor(40, 150, 220), QColor(20, 95, 185), h * 0.48, h);
        // Three wave bands, lower ones darker and taller, give depth.
        waves(h * 0.6, h * 0.012, QColor(70, 170, 235), 0.5);
        waves(h * 0.72, h * 0.015, QColor(45, 140, 215), 1.8);
        waves(h * 0.85, h * 0.018, QColor(30, 115, 200), 3.1);
        p.setPen(QPen(QColor(255, 255, 255, 170), m() * 0.008, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 10; ++i) {
            const double x = rand(0.05, 0.95) * w, y = rand(0.55, 0.97) * h;
            // Each foam mark is the upper half of a flat ellipse. Qt measures arc angles in
            // sixteenths of a degree.
            p.drawArc(QRectF(x, y, m() * 0.06, m() * 0.02), 0, 180 * 16);
        }
        p.setPen(Qt::NoPen);
    }

    void night()
    {
        vertical(QColor(25, 35, 100), QColor(70, 80, 160));
        for (int i = 0; i < 26; ++i)
            star(rand(0.02, 0.98) * w, rand(0.02, 0.7) * h, m() * rand(0.008, 0.02), QColor(255, 240, 150));
        // A friendly crescent moon.
        p.setBrush(QColor(255, 236, 140));
        p.drawEllipse(QPointF(w * 0.5, h * 0.13), m() * 0.085, m() * 0.085);
        // The crescent comes from covering part of the moon with a disc in roughly the gradient's
        // colour at that height. Changing the sky colours means changing this colour too.
        p.setBrush(QColor(30, 40, 108));
        p.drawEllipse(QPointF(w * 0.535, h * 0.11), m() * 0.075, m() * 0.075);
        hills(QColor(40, 90, 90), 0.8, 0.03, 2.0, 0.8);
        hills(QColor(30, 70, 75), 0.88, 0.025, 3.0, 2.2);
    }

    void room()
    {
        // Wallpaper with soft stripes, a window, a wooden floor.
        p.fillRect(QRectF(0, 0, w, h), QColor(255, 236, 200));
        p.setBrush(QColor(255, 222, 180));
        // Stripes 0.05 of the smaller side wide, repeated every 0.1, stopping at the floor line.
        for (double x = 0; x < w; x += m() * 0.1)
            p.drawRect(QRectF(x, 0, m() * 0.05, h * 0.74));
        p.setBrush(QColor(255, 255, 255));
        const QRectF window(w * 0.35, h * 0.06, w * 0.3, h * 0.24);
        p.drawRoundedRect(window.adjusted(-m() * 0.015, -m() * 0.015, m() * 0.015, m() * 0.015), 6, 6);
        QLinearGradient sky(window.topLeft(), window.bottomLeft());
        sky.setColorAt(0, QColor(120, 200, 255));
        sky.setColorAt(1, QColor(200, 236, 255));
        p.setBrush(sky);
        p.drawRect(window);
        p.save();
        // Clipping keeps the cloud inside the window pane. Restore removes the clip again.
        p.setClipRect(window);
        cloud(window.center().x(), window.center().y(), window.width() * 0.4);
        p.restore();
        p.setBrush(QColor(255, 255, 255));
        // The two white bars form the window's cross.
        p.drawRect(QRectF(window.center().x() - m() * 0.008, window.top(), m() * 0.016, window.height()));
        p.drawRect(QRectF(window.left(), window.center().y() - m() * 0.008, window.width(), m() * 0.016));
        p.fillRect(QRectF(0, h * 0.74, w, h * 0.26), QColor(205, 145, 90));
        p.setBrush(QColor(190, 130, 78));
        // Board joints every 6% of the height, from 0.78 of the height down.
        for (double y = h * 0.78; y < h; y += h * 0.06)
            p.drawRect(QRectF(0, y, w, h * 0.008));
        p.setBrush(QColor(230, 90, 90, 200));
        p.drawEllipse(QPointF(w * 0.5, h * 0.9), w * 0.34, h * 0.06);
    }

    void snow()
    {
        vertical(QColor(160, 205, 245), QColor(225, 240, 255), 0, h * 0.7);
        hills(QColor(235, 245, 255), 0.66, 0.05, 2.0, 0.5);
        hills(QColor(255, 255, 255), 0.78, 0.04, 3.0, 2.0);
        // The pines stand on the first hill band. The flakes are drawn last so they fall in front
        // of the trees.
        pine(w * 0.12, h * 0.7, m() * 0.28, QColor(40, 130, 90));
        pine(w * 0.9, h * 0.73, m() * 0.22, QColor(50, 145, 100));
        p.setBrush(QColor(255, 255, 255, 230));
        for (int i = 0; i < 60; ++i) {
            const double r = m() * rand(0.004, 0.011);
            p.drawEllipse(QPointF(rand(0, 1) * w, rand(0, 0.95) * h), r, r);
        }
    }

    void autumn()
    {
        vertical(QColor(255, 205, 130), QColor(255, 236, 200), 0, h * 0.72);
        sun(w * 0.5, h * 0.11, m() * 0.065, QColor(255, 170, 60));
        // The trees are drawn before the hills, whose ridge near 0.7 of the height covers the
        // trees' feet.
        tree(w * 0.1, h * 0.72, m() * 0.36, QColor(235, 120, 40));
        tree(w * 0.92, h * 0.74, m() * 0.3, QColor(220, 70, 40));
        hills(QColor(205, 150, 80), 0.7, 0.03, 2.0, 0.9);
        hills(QColor(180, 120, 60), 0.82, 0.025, 3.0, 2.4);
        const QColor leaves[] = {QColor(230, 90, 30), QColor(250, 170, 30), QColor(200, 50, 40), QColor(180, 120, 40)};
        for (int i = 0; i < 22; ++i)
            leaf(rand(0, 1) * w, rand(0.05, 0.97) * h, m() * rand(0.018, 0.032), rand(0, 360), leaves[i % 4]);
    }

    void rain()
    {
        vertical(QColor(150, 175, 205), QColor(205, 220, 235), 0, h * 0.75);
        cloud(w * 0.25, h * 0.1, m() * 0.3, QColor(235, 240, 248));
        cloud(w * 0.75, h * 0.14, m() * 0.34, QColor(225, 232, 242));
        hills(QColor(110, 185, 100), 0.76, 0.03, 2.0, 0.4);
        p.setBrush(QColor(140, 190, 235));
        // Two flat puddles on the grass, drawn before the raindrops so that drops can fall across
        // them.
        p.drawEllipse(QPointF(w * 0.2, h * 0.9), w * 0.12, h * 0.025);
        p.drawEllipse(QPointF(w * 0.78, h * 0.93), w * 0.1, h * 0.02);
        for (int i = 0; i < 30; ++i)
            raindrop(rand(0.02, 0.98) * w, rand(0.25, 0.95) * h, m() * rand(0.012, 0.02), QColor(70, 140, 230, 200));
    }

    void farm()
    {
        vertical(QColor(120, 200, 255), QColor(210, 240, 255), 0, h * 0.66);
        sun(w * 0.5, h * 0.11, m() * 0.065);
        cloud(w * 0.8, h * 0.36, m() * 0.16);
        hills(QColor(150, 215, 90), 0.64, 0.03, 2.0, 0.2);
        // A red barn on the hill.
        const double bx = w * 0.68, by = h * 0.62, bw = m() * 0.26, bh = m() * 0.18;
        p.setBrush(QColor(210, 50, 45));
        QPolygonF barn;
        barn << QPointF(bx, by) << QPointF(bx, by - bh) << QPointF(bx + bw / 2, by - bh - bw * 0.35)
             << QPointF(bx + bw, by - bh) << QPointF(bx + bw, by);
        p.drawPolygon(barn);
        p.setBrush(QColor(255, 255, 255));
        // A white door frame with a darker red door inset.
        p.drawRect(QRectF(bx + bw * 0.35, by - bh * 0.6, bw * 0.3, bh * 0.6));
        p.setBrush(QColor(170, 35, 35));
        p.drawRect(QRectF(bx + bw * 0.38, by - bh * 0.56, bw * 0.24, bh * 0.56));
        hills(QColor(120, 195, 70), 0.78, 0.02, 2.5, 1.1);
        // A white fence along the front.
        p.setBrush(QColor(255, 255, 255));
        const double fy = h * 0.84;
        p.drawRect(QRectF(0, fy, w, m() * 0.018));
        p.drawRect(QRectF(0, fy + m() * 0.05, w, m() * 0.018));
        // Posts every 0.09 of the smaller side, reaching above and below the two rails.
        for (double x = m() * 0.03; x < w; x += m() * 0.09)
            p.drawRect(QRectF(x, fy - m() * 0.04, m() * 0.025, m() * 0.13));
    }

    void city()
    {
        vertical(QColor(120, 200, 255), QColor(215, 240, 255), 0, h * 0.8);
        sun(w * 0.5, h * 0.11, m() * 0.065);
        cloud(w * 0.2, h * 0.34, m() * 0.14);
        const QColor walls[] = {QColor(240, 150, 120), QColor(250, 210, 110), QColor(160, 200, 240),
                                QColor(200, 160, 230), QColor(150, 215, 160)};
        const double ground = h * 0.8;
        // The row starts just left of the picture and continues until a house begins past the
        // right edge, so the street runs off both sides. The number of houses, and so of random
        // draws, depends on the width.
        double x = -m() * 0.04;
        int i = 0;
        while (x < w) {
            const double hw = m() * rand(0.17, 0.22);
            // The wall colours cycle through five; every roof is the same brown.
            house(x, ground, hw, m() * rand(0.22, 0.32), walls[i % 5], QColor(150, 70, 50));
            x += hw + m() * 0.01;
            ++i;
        }
        // The road below the houses, with a white stripe across its middle.
        p.fillRect(QRectF(0, ground, w, h - ground), QColor(170, 170, 180));
        p.fillRect(QRectF(0, ground + (h - ground) * 0.45, w, (h - ground) * 0.1), QColor(240, 240, 240));
    }

    void forest()
    {
        vertical(QColor(140, 210, 255), QColor(220, 245, 230), 0, h * 0.7);
        for (int i = 0; i < 7; ++i)
            pine(w * (i + 0.5) / 7 + rand(-0.03, 0.03) * w, h * 0.62, m() * rand(0.28, 0.36), QColor(60, 150, 90));
        hills(QColor(110, 180, 80), 0.66, 0.02, 2.0, 1.0);
        tree(w * 0.1, h * 0.82, m() * 0.36, QColor(70, 170, 70));
        tree(w * 0.9, h * 0.84, m() * 0.32, QColor(90, 185, 75));
        p.fillRect(QRectF(0, h * 0.84, w, h * 0.16), QColor(95, 165, 70));
        // Little red mushrooms.
        for (int i = 0; i < 4; ++i) {
            // A pale stalk topped by a red upper half-ellipse (a chord from 0 to 180 degrees).
            const double mx = rand(0.05, 0.95) * w, my = h * rand(0.88, 0.96), s = m() * 0.03;
            p.setBrush(QColor(255, 245, 225));
            p.drawRect(QRectF(mx - s * 0.25, my - s * 0.4, s * 0.5, s * 0.7));
            p.setBrush(QColor(225, 50, 50));
            p.drawChord(QRectF(mx - s * 0.7, my - s * 1.0, s * 1.4, s * 1.2), 0, 180 * 16);
        }
    }

    void beach()
    {
        vertical(QColor(100, 195, 255), QColor(210, 242, 255), 0, h * 0.5);
        sun(w * 0.5, h * 0.11, m() * 0.065);
        cloud(w * 0.8, h * 0.32, m() * 0.14);
        vertical(QColor(50, 165, 225), QColor(80, 190, 235), h * 0.46, h * 0.66);
        waves(h * 0.62, h * 0.01, QColor(255, 255, 255, 200), 0.7);
        hills(QColor(250, 225, 150), 0.68, 0.015, 2.0, 1.5);
        // A striped parasol.
        const double px = w * 0.12, py = h * 0.62, r = m() * 0.16;
        p.setBrush(QColor(230, 230, 230));
        p.drawRect(QRectF(px - m() * 0.006, py, m() * 0.012, h * 0.22));
        for (int i = 0; i < 6; ++i) {
            p.setBrush(i % 2 ? QColor(255, 255, 255) : QColor(240, 70, 70));
            // Six 30-degree slices alternating red and white make the upper half of the parasol.
            // The ellipse is flattened to 0.6 of the radius.
            p.drawPie(QRectF(px - r, py - r * 0.6, 2 * r, r * 1.2), i * 30 * 16, 30 * 16);
        }
        p.setBrush(QColor(255, 255, 255, 180));
        for (int i = 0; i < 5; ++i)
            p.drawEllipse(QPointF(rand(0.3, 0.95) * w, h * rand(0.8, 0.96)), m() * 0.012, m() * 0.008);
    }

    void stage()
    {
        p.fillRect(QRectF(0, 0, w, h), QColor(70, 40, 90));
        // Spotlight cone.
        QRadialGradient spot(QPointF(w * 0.5, h * 0.62), m() * 0.6);
        spot.setColorAt(0, QColor(255, 250, 200, 210));
        spot.setColorAt(1, QColor(255, 250, 200, 0));
        p.setBrush(spot);
        p.drawEllipse(QPointF(w * 0.5, h * 0.62), m() * 0.6, m() * 0.6);
        // Curtains with folds.
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < 4; ++i) {
                // Four strips on each side, 5% of the width each, alternating two reds for the
                // folds. The right-hand strips are counted inward from the right edge.
                const double x = side ? w - w * 0.05 * (i + 1) : w * 0.05 * i;
                p.setBrush(i % 2 ? QColor(200, 30, 50) : QColor(225, 45, 60));
                p.drawRect(QRectF(x, 0, w * 0.05, h * 0.8));
            }
        }
        p.setBrush(QColor(210, 35, 55));
        QPainterPath valance;
        valance.moveTo(0, 0);
        valance.lineTo(w, 0);
        valance.lineTo(w, h * 0.1);
        // Walks back from right to left along the valance's lower edge. Each of the nine scallops
        // is a curve dipping from 0.1 to 0.15 of the height.
        for (int i = 8; i >= 0; --i)
            valance.quadTo(w * (i + 0.5) / 9, h * 0.15, w * i / 9.0, h * 0.1);
        valance.closeSubpath();
        p.drawPath(valance);
        p.setBrush(QColor(255, 205, 60));
        // A gold trim line along the valance's top edge.
        p.drawRect(QRectF(0, h * 0.095, w, h * 0.01));
        p.fillRect(QRectF(0, h * 0.8, w, h * 0.2), QColor(190, 125, 65));
        p.fillRect(QRectF(0, h * 0.8, w, h * 0.015), QColor(150, 95, 45));
        for (int i = 0; i < 7; ++i)
            star(rand(0.25, 0.75) * w, rand(0.18, 0.35) * h, m() * rand(0.012, 0.022), QColor(255, 230, 120));
    }

    void morning()
    {
        vertical(QColor(255, 190, 150), QColor(255, 238, 190), 0, h * 0.72);
        // A larger, lower, warmer sun than in the daytime scenes.
        sun(w * 0.5, h * 0.2, m() * 0.1, QColor(255, 200, 60));
        cloud(w * 0.2, h * 0.2, m() * 0.18, QColor(255, 245, 240));
        cloud(w * 0.78, h * 0.28, m() * 0.15, QColor(255, 245, 240));
        hills(QColor(140, 205, 110), 0.68, 0.04, 2.0, 0.0);
        hills(QColor(110, 190, 90), 0.8, 0.03, 3.0, 1.4);
        for (int i = 0; i < 6; ++i)
            flower(rand(0.04, 0.96) * w, h * rand(0.84, 0.95), m() * 0.016,
                   i % 2 ? QColor(255, 255, 255) : QColor(255, 130, 170));
    }

    // A Dutch smock mill: a tapering body with a stage round it, a cap and
    // four sails turned a little, so it looks as if they turn.
    void windmill(double x, double ground, double s)
    {
        // 's' sets the whole mill's size. The body tapers from 0.4 s at the ground to 0.2 s at the
        // top, and the sails turn about the hub just above the cap.
        const double top = ground - s * 0.72, hub = top - s * 0.08;
        QPolygonF body;
        body << QPointF(x - s * 0.2, ground) << QPointF(x - s * 0.1, top) << QPointF(x + s * 0.1, top)
             << QPointF(x + s * 0.2, ground);
        p.setBrush(QColor(70, 110, 80));
        p.drawPolygon(body);
        p.setBrush(QColor(235, 225, 200));
        p.drawRect(QRectF(x - s * 0.26, ground - s * 0.3, s * 0.52, s * 0.035)); // the stage
        p.setBrush(QColor(120, 70, 40));
        p.drawRoundedRect(QRectF(x - s * 0.055, ground - s * 0.16, s * 0.11, s * 0.16), s * 0.04, s * 0.04);
        p.setBrush(QColor(255, 250, 205));
        p.drawEllipse(QPointF(x, ground - s * 0.48), s * 0.035, s * 0.035);
        p.setBrush(QColor(60, 60, 70));
        p.drawChord(QRectF(x - s * 0.14, top - s * 0.12, s * 0.28, s * 0.22), 0, 180 * 16); // the cap
        for (int i = 0; i < 4; ++i) {
            p.save();
            p.translate(x, hub);
            // The four stocks are 90 degrees apart, turned 20 degrees so that none stands upright.
            p.rotate(20 + i * 90);
            p.setBrush(QColor(150, 95, 55));
            p.drawRect(QRectF(-s * 0.015, 0, s * 0.03, s * 0.58)); // the stock
            p.setBrush(QColor(215, 70, 55));
            // The cloth hangs on one side of each stock, from 0.1 s out to its end, crossed by
            // five laths.
            p.drawRect(QRectF(s * 0.015, s * 0.1, s * 0.12, s * 0.48)); // the sail cloth, red as in the song
            p.setPen(QPen(QColor(150, 95, 55), s * 0.008));
            for (int r = 1; r < 6; ++r)
                p.drawLine(QPointF(s * 0.015, s * (0.1 + r * 0.096)), QPointF(s * 0.135, s * (0.1 + r * 0.096)));
            p.setPen(Qt::NoPen);
            p.restore();
        }
        p.setBrush(QColor(200, 50, 45));
        // The hub is drawn after the sails so that it covers where they meet.
        p.drawEllipse(QPointF(x, hub), s * 0.03, s * 0.03);
    }

    void mill()
    {
        // A polder: flat land under a wide sky, a ditch and the mill.
        vertical(QColor(110, 190, 255), QColor(215, 240, 255), 0, h * 0.76);
        sun(w * 0.86, h * 0.1, m() * 0.055);
        cloud(w * 0.2, h * 0.08, m() * 0.16);
        p.fillRect(QRectF(0, h * 0.74, w, h * 0.26), QColor(120, 195, 75));
        p.fillRect(QRectF(0, h * 0.74, w, h * 0.012), QColor(95, 170, 60));
        p.setBrush(QColor(80, 160, 230));
        p.drawRect(QRectF(0, h * 0.9, w, h * 0.035));
        // The mill is limited by the height as well as by the smaller side, so in a wide picture
        // it still fits between the ground and the top.
        windmill(w * 0.4, h * 0.76, std::min(m() * 0.62, h * 0.52));
    }

    void playground()
    {
        // The meadow with a sandpit; the swing itself is drawn around the
        // main figure (drawSwing), so that the figure sits on its seat.
        meadow();
        p.setBrush(QColor(240, 215, 140));
        p.drawEllipse(QPointF(w * 0.8, h * 0.9), w * 0.16, h * 0.04);
    }

    bool draw(const QString &name)
    {
        // Names must be lowercase; parseSpec lowercases the scene before it reaches here.
        static const std::map<QString, void (Scene::*)()> scenes = {
            {"meadow", &Scene::meadow}, {"sky", &Scene::sky},         {"sea", &Scene::sea},
            {"night", &Scene::night},   {"room", &Scene::room},       {"snow", &Scene::snow},
            {"autumn", &Scene::autumn}, {"rain", &Scene::rain},       {"farm", &Scene::farm},
            {"city", &Scene::city},     {"forest", &Scene::forest},   {"beach", &Scene::beach},
            {"stage", &Scene::stage},   {"morning", &Scene::morning}, {"playground", &Scene::playground},
            {"mill", &Scene::mill},
        };
        auto it = scenes.find(name);
        if (it == scenes.end())
            return false;
        // save and restore keep the scene's brush, pen and clip from reaching the emoji drawn
        // after it.
        p.save();
        (this->*(it->second))();
        p.restore();
        return true;
    }

    // Left true by every scene except sky.
    bool grounded = true; // the figures stand on something and cast a shadow

private:
    QPainter &p;
    double w, h;
    std::mt19937 rng;
};

// Where the emoji stand, as fractions of the picture, and their size as a
// fraction of its smaller side: the first large in the middle.
struct Placement {
    // x and y are fractions of the width and height. size is a fraction of the smaller side.
    double x, y, size;
};

std::vector<Placement> placements(int count, bool beside)
{
    // Used only for the mill, whose own windmill fills the middle of the picture.
    if (beside) {
        // The scene draws the large figure itself (the mill): the emoji stand
        // in front of it and in the free corners, the first one largest.
        const std::vector<Placement> all = {{0.76, 0.8, 0.3}, {0.86, 0.3, 0.2}, {0.14, 0.86, 0.18}, {0.88, 0.55, 0.16}};
        // parseSpec allows at most four emoji, so the slice never reads past the list.
        return std::vector<Placement>(all.begin(), all.begin() + count);
    }
    // Four emoji take the default case. For three, the main figure is centred at half the width
    // and 0.6 of the height, with 0.54 of the smaller side.
    switch (count) {
    case 1: return {{0.5, 0.56, 0.66}};
    case 2: return {{0.45, 0.58, 0.58}, {0.8, 0.22, 0.28}};
    case 3: return {{0.5, 0.6, 0.54}, {0.19, 0.2, 0.26}, {0.81, 0.2, 0.26}};
    default: return {{0.5, 0.6, 0.5}, {0.17, 0.19, 0.24}, {0.83, 0.19, 0.24}, {0.15, 0.84, 0.2}};
    }
}

void drawText(QPainter &p, const QRectF &area, const QString &text, const QColor &colour)
{
    QFont font(QString::fromLatin1(textFamily));
    font.setBold(true);
    // Tries sizes from the area's height downward and keeps the first one at which the text fits
    // both the width and, by its cap height, the height. If no size fits, the font keeps the last
    // size tried, 7 pixels.
    int size = int(area.height());
    for (; size > 6; --size) {
        font.setPixelSize(size);
        const QFontMetricsF fm(font);
        if (fm.horizontalAdvance(text) <= area.width() && fm.capHeight() <= area.height())
            break;
    }
    QPainterPath path;
    const QFontMetricsF fm(font);
    // Centres the text's advance horizontally. The baseline goes half a cap height below the
    // centre, so the capitals sit centred vertically.
    const double x = area.center().x() - fm.horizontalAdvance(text) / 2;
    const double y = area.center().y() + fm.capHeight() / 2;
    path.addText(QPointF(x, y), font, text);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A white rim keeps the letters readable on any ground.
    p.setPen(QPen(Qt::white, size * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
    p.restore();
}

// A swing frame whose seat hangs just below the figure centred on 'centre'
// (of the given size): two slanted legs on each side, a beam, two ropes.
void drawSwing(QPainter &p, QPointF centre, double size, double height)
{
    // The beam at 12% and the feet at 90% of the picture's height are fixed, whatever the figure's
    // size. The frame's half-width is 0.62 of the figure size.
    const double half = size * 0.62, beamY = height * 0.12, groundY = height * 0.9;
    // The seat hangs at the bottom of the figure's square, half its size below the centre.
    const double seatY = centre.y() + size * 0.5;
    const QColor wood(150, 95, 50), metal(70, 110, 190);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double post = std::max(2.0, size * 0.045);
    p.setPen(QPen(metal, post, Qt::SolidLine, Qt::RoundCap));
    // Each side is an A-frame: two legs spreading 0.18 of the figure size to each side of the top
    // point.
    for (double side : {-1.0, 1.0}) {
        const double x = centre.x() + side * half;
        p.drawLine(QPointF(x, beamY), QPointF(x - size * 0.18, groundY));
        p.drawLine(QPointF(x, beamY), QPointF(x + size * 0.18, groundY));
    }
    // The beam reaches one post width past the legs so that its round caps cover their tops.
    p.drawLine(QPointF(centre.x() - half - post, beamY), QPointF(centre.x() + half + post, beamY));
    p.setPen(QPen(QColor(90, 70, 50), std::max(1.5, size * 0.018)));
    // The ropes hang 0.42 of the figure size to each side of the centre, just inside the seat's
    // ends.
    for (double side : {-1.0, 1.0})
        p.drawLine(QPointF(centre.x() + side * size * 0.42, beamY), QPointF(centre.x() + side * size * 0.42, seatY));
    p.setPen(Qt::NoPen);
    p.setBrush(wood);
    p.drawRoundedRect(QRectF(centre.x() - size * 0.5, seatY - size * 0.03, size, size * 0.08), size * 0.02,
                      size * 0.02);
    p.restore();
}

// A small musical note (an eighth note: head, stem and flag) filling the
// picture, on a transparent ground; the screens stretch it to their markers.
QImage paintNote(int width, int height, const QColor &colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Shapes are written in a unit square and mapped to pixels before they
    // are drawn: drawn through a scaled painter, curves come out as polygons.
    const double margin = 0.06;
    // A 6% margin on each side keeps the outline inside the picture.
    const QTransform toPixels = QTransform()
                                    .translate(width * margin, height * margin)
                                    .scale(width * (1 - 2 * margin), height * (1 - 2 * margin));
    QPainterPath flag;
    flag.moveTo(0.6, 0.05);
    flag.cubicTo(0.66, 0.22, 0.98, 0.3, 0.86, 0.62);
    flag.cubicTo(0.88, 0.42, 0.74, 0.36, 0.6, 0.34);
    flag.closeSubpath();
    QPainterPath stem;
    stem.addRect(QRectF(0.545, 0.05, 0.075, 0.72));
    QPainterPath head;
    head.addEllipse(QPointF(0, 0), 0.27, 0.18);
    // The head is built at the origin, turned 24 degrees and then moved to the stem's foot.
    head = QTransform().translate(0.36, 0.77).rotate(-24).map(head);
    // Every part outlined first and filled afterwards, so the parts join
    // without seams and share one outline (a boolean union would flatten the
    // curves at this small scale).
    const QPainterPath parts[] = {toPixels.map(flag), toPixels.map(stem), toPixels.map(head)};
    // For a 64 by 64 note the outline is 2.56 pixels. The pen is twice that because half of the
    // stroke lies inside the shape and is covered by the fill.
    const double outline = std::max(1.0, std::min(width, height) * 0.04);
    p.setPen(QPen(colour.darker(170), 2 * outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour);
    for (const QPainterPath &part : parts)
        p.drawPath(part);
    p.setPen(Qt::NoPen);
    // The second pass fills without a pen and covers the inner halves of all outlines, including
    // where the parts overlap.
    for (const QPainterPath &part : parts)
        p.drawPath(part);
    // A soft shine on the head, so the note looks round rather than flat.
    QPainterPath shine;
    shine.addEllipse(QPointF(0.29, 0.72), 0.08, 0.045);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawPath(toPixels.map(shine));
    p.end();
    return image;
}

void usage()
{
    // Two modes: a scene or plain ground with emoji, or a lone note.
    std::fprintf(stderr,
                 "usage: liedolo-paint --width W --height H (--spec \"<emoji> ; <scene> ; <text>\" | --spec-file F)\n"
                 "                     --out FILE.png [--text TEXT] [--text-colour COLOUR] [--ground COLOUR]\n"
                 "       liedolo-paint --width W --height H --note COLOUR --out FILE.png\n");
    std::exit(2);
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the application object exists, so fonts and painting work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    int width = 0, height = 0;
    QString specLine, out, text, ground, note;
    QColor textColour(Qt::red);
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        // Consumes the argument after the option by advancing the loop's index. An option at the
        // end without a value ends in usage.
        auto value = [&]() -> QString {
            if (i + 1 >= args.size())
                usage();
            return args[++i];
        };
        // A non-numeric value becomes 0 and is rejected by the size check below.
        if (a == "--width")
            width = value().toInt();
        else if (a == "--height")
            height = value().toInt();
        else if (a == "--spec")
            specLine = value();
        else if (a == "--spec-file") {
            // Later options override earlier ones. A file with no usable line leaves specLine as
            // it was.
            const QString path = value();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
                fail(QStringLiteral("cannot read %1").arg(path));
            // The first line that is not empty and not a comment.
            for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
                const QString t = line.trimmed();
                if (!t.isEmpty() && !t.startsWith(QLatin1Char('#'))) {
                    specLine = t;
                    break;
                }
            }
        } else if (a == "--out")
            out = value();
        else if (a == "--text")
            text = value();
        else if (a == "--text-colour" || a == "--text-color")
            textColour = QColor(value());
        else if (a == "--ground")
            ground = value();
        else if (a == "--note")
            note = value();
        else
            usage();
    }
    if (width <= 0 || height <= 0 || out.isEmpty())
        usage();
    // The note mode needs only the size and output, and ignores any spec or other options.
    if (!note.isEmpty()) {
        const QColor colour(note);
        if (!colour.isValid())
            fail(QStringLiteral("unknown note colour \"%1\"").arg(note));
        if (!paintNote(width, height, colour).save(out, "PNG"))
            fail(QStringLiteral("cannot write %1").arg(out));
        return 0;
    }
    if (specLine.isEmpty())
        usage();
    if (!textColour.isValid())
        fail(QStringLiteral("unknown text colour"));
    // Checked before parsing or drawing, so a missing font fails at once, with a clear message.
    if (!QFontDatabase::families().contains(QString::fromLatin1(emojiFamily)))
        fail(QStringLiteral("the font \"%1\" is not installed").arg(emojiFamily));

    const Spec spec = parseSpec(specLine);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // With a plain ground colour there is nothing for the figure to stand on, so there is no
    // shadow.
    bool shadow = false;
    if (!ground.isEmpty()) {
        const QColor c(ground);
        if (!c.isValid())
            fail(QStringLiteral("unknown ground colour \"%1\"").arg(ground));
        p.fillRect(image.rect(), c);
    } else {
        // The seed comes from the whole spec line, so the same line always gives the same random
        // scene.
        Scene scene(p, width, height, qHash(specLine));
        const bool drawn = scene.draw(spec.scene);
        // Read before the check, since the value is needed only if drawing succeeded.
        shadow = scene.grounded;
        if (!drawn)
            fail(QStringLiteral("unknown scene \"%1\" (meadow, sky, sea, night, room, snow, autumn, rain, farm, city, "
                                "forest, beach, stage, morning, playground, mill)")
                     .arg(spec.scene));
    }

    if (!text.isEmpty()) {
        // Logo layout: the emoji above, the text across the lower part.
        const double side = height * 0.56;
        drawEmoji(p, spec.emoji[0], QPointF(width / 2.0, height * 0.05 + side / 2), side, false);
        const QRectF area(width * 0.05, height * 0.66, width * 0.9, height * 0.3);
        drawText(p, area, text, textColour);
        for (int i = 1; i < spec.emoji.size(); ++i)
            drawEmoji(p, spec.emoji[i], QPointF(width * (i % 2 ? 0.15 : 0.85), height * 0.3), height * 0.25, false);
    } else {
        // The side layout is chosen only for the mill scene.
        const auto places = placements(int(spec.emoji.size()), spec.scene == QLatin1String("mill"));
        const double m = std::min(width, height);
        // The swing is drawn before the emoji so that the main figure sits in front of the seat
        // and ropes.
        if (spec.scene == QLatin1String("playground"))
            drawSwing(p, QPointF(places[0].x * width, places[0].y * height), places[0].size * m, height);
        // The small ones first, so the large one stands in front.
        for (int i = int(spec.emoji.size()) - 1; i >= 0; --i)
            drawEmoji(p, spec.emoji[i], QPointF(places[i].x * width, places[i].y * height), places[i].size * m,
                      i == 0 && shadow);
    }
    p.end();

    // The picture is opaque, filled white and then covered, so dropping alpha changes no pixel and
    // saves an RGB image.
    if (!image.convertToFormat(QImage::Format_RGB32).save(out, "PNG"))
        fail(QStringLiteral("cannot write %1").arg(out));
    return 0;
}
