#pragma once

#include "Screen.h"

namespace liedolo {

// Stands in for a screen that is not built yet: it says so and leads back
// the way the real screen would.
class PlaceholderScreen : public Screen {
    Q_OBJECT
public:
    PlaceholderScreen(ScreenId id, Navigator &navigator);

private:
    void leave();
};

// Where the information screen returns to, by the code in txtInfo.
std::optional<ScreenId> infoReturnTarget(const QString &code);

} // namespace liedolo
