// A live engine for the sound-server tests: the command "play <file>" on
// standard input plays the file on the song player (after a stop), "stop"
// stops it, "quit" ends. The sound subsystem's warnings go to standard error as usual.
#include "AudioEngine.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    auto engine = liedolo::AudioEngine::createLive(liedolo::AudioEngine::programSoundfont());
    auto background = engine->createPlayer();
    auto songs = engine->createPlayer();
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.rfind("play ", 0) == 0) {
            songs->stop();
            songs->setFileName(QString::fromStdString(line.substr(5)));
            songs->play();
        } else if (line == "stop") {
            songs->stop();
        } else if (line == "quit") {
            break;
        }
        std::printf("ok\n");
        std::fflush(stdout);
    }
    return 0;
}
