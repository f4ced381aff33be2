#pragma once

#include "AudioEngine.h"

#include <functional>
#include <memory>
#include <vector>

namespace liedolo {

// An engine that is made only when start() is called, or when a player is
// first asked to play: the program starts its sound engine behind the
// intro's first frame, so that loading the soundfont and opening the sound
// server do not compete with the first paint. Players handed out before the
// start stand in for the real ones, which are made in the same order once
// the engine exists.
class DeferredEngine final : public AudioEngine {
public:
    using Factory = std::function<std::unique_ptr<AudioEngine>()>;
    explicit DeferredEngine(Factory factory);
    ~DeferredEngine() override;

    void start();
    bool started() const { return m_engine != nullptr; }

    std::unique_ptr<Player> createPlayer() override;
    void render(float *interleaved, int frames) override;
    bool waitUntilReady() override;
    void setBlockObserver(BlockObserver observer) override;
    void setBlockTimer(BlockTimer timer) override;
    // Before the start nothing has sounded, so there is nothing to fade.
    void fadeOut(std::chrono::milliseconds length) override;

private:
    class StandIn;
    AudioEngine &engine();

    Factory m_factory;
    std::unique_ptr<AudioEngine> m_engine;
    std::vector<StandIn *> m_waiting; // stand-ins without a real player yet
};

} // namespace liedolo
