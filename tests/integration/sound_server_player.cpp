// A live engine with the program's two players, for the sound-server tests:
// the command "play <file>" on standard input plays the file on the song
// player as the program does (stop, set, play), "stop" stops it, "tempo
// <percent>" and "key <semitones>" set its practice tempo and key, "quit"
// ends. Each command is answered "ok <ms>", the milliseconds of a steady
// clock when it was taken. The sound subsystem's warnings go to standard
// error as usual.
#include "AudioEngine.h"
#include "Music.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    auto engine = liedolo::AudioEngine::createLive(liedolo::AudioEngine::programSoundfont());
    liedolo::Music music(*engine);
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto taken =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
        if (line.rfind("play ", 0) == 0) {
            music.playSong(QString::fromStdString(line.substr(5)));
        } else if (line == "stop") {
            music.mediaPlayer2().stop();
        } else if (line.rfind("tempo ", 0) == 0) {
            music.mediaPlayer2().setTempoPercent(std::stoi(line.substr(6)));
        } else if (line.rfind("key ", 0) == 0) {
            music.mediaPlayer2().setTransposeSemitones(std::stoi(line.substr(4)));
        } else if (line == "quit") {
            break;
        }
        std::printf("ok %lld\n", static_cast<long long>(taken.count()));
        std::fflush(stdout);
    }
    return 0;
}
