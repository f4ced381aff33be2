#pragma once

#include <QImage>
#include <QString>
#include <functional>

namespace liedolo {

// Pictures are decoded once and shared: copies of a QImage share its pixels,
// so every page that shows a picture holds the same pixels, and a page built
// again finds the picture already decoded. The pictures shown last are kept
// for the next page up to a budget, the least recently asked for going first;
// one still on a page stays as long as the page holds it.
class SharedPictures {
public:
    using Decoder = std::function<QImage(const QString &path)>;
    // A player page's picture and sheets come to about 3 MiB decoded: the
    // budget keeps the page just left and the list it came from, not every
    // song a child has browsed past.
    static constexpr qsizetype keptBytes = 4 << 20;

    // The picture at 'path', decoded by 'decode' unless it is kept; a null
    // picture (one that could not be read) is not kept.
    static QImage get(const QString &path, const Decoder &decode = plainDecode);
    static QImage plainDecode(const QString &path) { return QImage(path); }
    // Lets go of every kept picture.
    static void clear();
};

} // namespace liedolo
