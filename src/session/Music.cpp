#include "Music.h"

#include "AudioEngine.h"
#include "Muziek.h"

namespace liedolo {

Music::Music(AudioEngine &engine) : m_background(engine.createPlayer()), m_songs(engine.createPlayer()) {}

Music::~Music() = default;

void Music::playSong(const std::optional<QString> &path)
{
    m_songs->stop();
    if (path)
        m_songs->setFileName(*path);
    m_songs->play();
}

void Music::playSongAlone(const std::optional<QString> &path)
{
    m_background->stop();
    playSong(path);
}

void Music::startBackgroundMusic(const QString &path) { StartBackgroundMusic(*m_background, path); }

void Music::toggleBackgroundMusic() { ToggleBackgroundMusic(*m_background); }

void Music::silence()
{
    m_songs->stop();
    m_background->stop();
}

void Music::arrive(const MusicIntent &intent, bool fromMenu)
{
    using Arrival = MusicIntent::Arrival;
    switch (intent.arrival) {
    case Arrival::Leave: return;
    case Arrival::StartBackground: startBackgroundMusic(intent.backgroundMusic); return;
    case Arrival::BackgroundOff:
        toggleBackgroundMusic();
        m_background->stop();
        return;
    case Arrival::BackgroundOffFromMenu:
        if (fromMenu)
            m_background->stop();
        return;
    }
}

void Music::practise(int tempoPercent, int semitones)
{
    m_songs->setTempoPercent(tempoPercent);
    m_songs->setTransposeSemitones(semitones);
}

void Music::leave(const MusicIntent &intent)
{
    using Leaving = MusicIntent::Leaving;
    practise(Player::ownTempoPercent, 0);
    if (intent.leaving == Leaving::Silence)
        return silence();
    if (intent.leaving == Leaving::Leave)
        return;
    m_songs->stop();
    if (intent.leaving == Leaving::StopSongAndToggleBackground)
        toggleBackgroundMusic();
    else if (intent.leaving == Leaving::StopSongAndPlayBackground)
        m_background->play();
}

} // namespace liedolo
