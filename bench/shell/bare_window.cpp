// The reference the program's start-up and memory are held against: a bare
// Qt Widgets window, linked with nothing but the toolkit.
//   bench_bare_window --first-frame   ends once its first frame is shown
//   bench_bare_window --memory        prints RSS and PSS (KiB) after 2 s
#include "ChildFigures.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(800, 600);
    if (argc > 1 && QByteArray(argv[1]) == "--first-frame") {
        liedolo::bench::EndAfterFirstFrame end;
        window.show();
        return QApplication::exec();
    }
    window.show();
    liedolo::bench::runFor(2000);
    liedolo::bench::printMemory();
    return 0;
}
