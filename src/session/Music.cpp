#include "Music.h"

#include "AudioEngine.h"
#include "Muziek.h"

namespace liedolo {

Music::Music(AudioEngine &engine) : m_background(engine.createPlayer()), m_songs(engine.createPlayer()) {}

Music::~Music() = default;

void Music::startBackgroundMusic(const QString &path) { StartBackgroundMusic(*m_background, path); }

void Music::toggleBackgroundMusic() { ToggleBackgroundMusic(*m_background); }

void Music::silence()
{
    m_songs->stop();
    m_background->stop();
}

} // namespace liedolo
