#include "DeferredEngine.h"

#include <algorithm>
#include <utility>

namespace liedolo {

// Forwards to the real player once there is one. Until then it keeps the
// file name, and a play makes the engine start at once.
class DeferredEngine::StandIn final : public Player {
public:
    explicit StandIn(DeferredEngine &owner) : m_owner(&owner) { owner.m_waiting.push_back(this); }
    ~StandIn() override
    {
        if (m_owner)
            std::erase(m_owner->m_waiting, this);
    }

    void attach(std::unique_ptr<Player> real)
    {
        m_real = std::move(real);
        m_owner = nullptr;
        if (!m_path.isEmpty())
            m_real->setFileName(m_path);
    }
    // The engine went before it started: the player stays silent.
    void orphan() { m_owner = nullptr; }

    void setFileName(const QString &path) override
    {
        m_path = path;
        if (m_real)
            m_real->setFileName(path);
    }
    void play() override
    {
        if (!m_real && m_owner)
            m_owner->start();
        if (m_real)
            m_real->play();
    }
    void stop() override
    {
        if (m_real)
            m_real->stop();
    }
    int playState() const override { return m_real ? m_real->playState() : Stopped; }
    std::optional<double> heardSeconds() const override { return m_real ? m_real->heardSeconds() : std::nullopt; }

private:
    DeferredEngine *m_owner; // until the real player is attached
    std::unique_ptr<Player> m_real;
    QString m_path;
};

DeferredEngine::DeferredEngine(Factory factory) : m_factory(std::move(factory)) {}

DeferredEngine::~DeferredEngine()
{
    // Players may outlive the engine (they then stay silent); a stand-in
    // still waiting must not reach back into it.
    for (StandIn *standIn : m_waiting)
        standIn->orphan();
}

void DeferredEngine::start()
{
    if (m_engine)
        return;
    m_engine = m_factory();
    for (StandIn *standIn : std::exchange(m_waiting, {}))
        standIn->attach(m_engine->createPlayer());
}

AudioEngine &DeferredEngine::engine()
{
    start();
    return *m_engine;
}

std::unique_ptr<Player> DeferredEngine::createPlayer()
{
    if (m_engine)
        return m_engine->createPlayer();
    return std::make_unique<StandIn>(*this);
}

void DeferredEngine::render(float *interleaved, int frames) { engine().render(interleaved, frames); }

bool DeferredEngine::waitUntilReady() { return engine().waitUntilReady(); }

void DeferredEngine::setBlockObserver(BlockObserver observer) { engine().setBlockObserver(std::move(observer)); }

void DeferredEngine::setBlockTimer(BlockTimer timer) { engine().setBlockTimer(std::move(timer)); }

void DeferredEngine::fadeOut(std::chrono::milliseconds length)
{
    if (m_engine)
        m_engine->fadeOut(length);
}

} // namespace liedolo
