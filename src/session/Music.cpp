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

void Music::startBackgroundMusic(const QString &path) { StartBackgroundMusic(*m_background, path); }

void Music::toggleBackgroundMusic() { ToggleBackgroundMusic(*m_background); }

void Music::silence()
{
    m_songs->stop();
    m_background->stop();
}

} // namespace liedolo
