#pragma once

#include "Screen.h"
#include "Session.h"

namespace liedolo {

// Stands in for a screen that is not built yet: it says so and leads back
// the way the real screen would.
class PlaceholderScreen : public Screen {
    Q_OBJECT
public:
    PlaceholderScreen(ScreenId id, Navigator &navigator, Session &session);

private:
    void leave();
    Session &m_session;
};

// Where the information screen returns to, by the code in txtInfo.
std::optional<ScreenId> infoReturnTarget(const QString &code);

} // namespace liedolo
