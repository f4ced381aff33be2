#include "ScreenId.h"

#include <array>

namespace liedolo {

namespace {
constexpr std::array<const char *, screenCount> names = {
    "frmIntro",     "frmStart",     "frmEinde",     "frmMenu",      "frmInfo",     "frmGebruik",   "frmHelp",
    "frm1Graad",    "frm1Graad2",   "frm1Graad3",   "frm1Graad4",   "frm1Graad5",  "frm1Luister",  "frm1Luister2",
    "frm1Luister3", "frm1Luister4", "frm1Luister5", "frm2Graad",    "frm2Graad2",  "frm2Graad3",   "frm2Graad4",
    "frm2Luister",  "frm2Luister2", "frm2Luister3", "frm2Luister4", "frmKinderen", "frmKinderen2", "frm4Luister",
    "frm4Luister2", "frmDeuntje1",  "frmDeuntje2",  "frmDeuntje3",  "frmDeuntje4", "frmLijst1",
};
} // namespace

QString screenName(ScreenId id) { return QString::fromLatin1(names[static_cast<int>(id)]); }

std::optional<ScreenId> screenFromName(const QString &name)
{
    for (int i = 0; i < screenCount; ++i)
        if (name == QLatin1String(names[i]))
            return static_cast<ScreenId>(i);
    return std::nullopt;
}

} // namespace liedolo
