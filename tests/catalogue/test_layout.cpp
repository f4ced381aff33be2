// The screens' layouts as compiled in from content/layout.json: every kind
// loads, and its elements keep the rules the screens rely on.
#include "JsonReader.h"
#include "Layout.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <set>

using namespace liedolo;

namespace {

bool isColour(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^&H00[0-9A-F]{6}&$"));
    return form.match(text).hasMatch() && parseColour(text).isValid();
}

std::string nameOf(const ScreenLayout &layout, const ElementLayout &e)
{
    return (layout.kind + "." + e.name).toStdString();
}

} // namespace

TEST(ScreenLayouts, EveryKindKeepsTheRules)
{
    const std::vector<QString> kinds = screenLayoutKinds();
    for (const char *kind :
         {"common", "intro", "start", "goodbye", "menu", "list", "player", "search", "info", "help", "agreement"})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), QString::fromLatin1(kind)), kinds.end()) << kind;
    for (const QString &kind : kinds) {
        const ScreenLayout &layout = screenLayout(kind);
        SCOPED_TRACE(kind.toStdString());
        EXPECT_EQ(layout.kind, kind);
        EXPECT_FALSE(layout.caption.isEmpty());
        EXPECT_TRUE(isColour(layout.background)) << layout.background.toStdString();
        EXPECT_GT(layout.design.width(), 0);
        EXPECT_GT(layout.design.height(), 0);
        std::set<QString> names;
        for (const ElementLayout &e : layout.elements) {
            SCOPED_TRACE(nameOf(layout, e));
            EXPECT_FALSE(e.name.isEmpty());
            EXPECT_TRUE(names.insert(e.name).second) << "a second element of this name";
            EXPECT_GT(e.rect.width, 0);
            EXPECT_GT(e.rect.height, 0);
            EXPECT_GE(e.rect.left, 0);
            EXPECT_GE(e.rect.top, 0);
            EXPECT_LE(e.rect.left + e.rect.width, layout.design.width());
            EXPECT_LE(e.rect.top + e.rect.height, layout.design.height());
            for (const QString &colour : {e.colour, e.background})
                if (!colour.isEmpty()) {
                    EXPECT_TRUE(isColour(colour)) << colour.toStdString();
                }
            EXPECT_GE(e.points, 0);
            // What shows text has a font size.
            if (!e.caption.isEmpty()) {
                EXPECT_GT(e.points, 0);
            }
            EXPECT_EQ(&layout.element(e.name), &e);
        }
    }
}

TEST(ScreenLayouts, SharedValuesAreTheSameEverywhere)
{
    const ScreenLayout &common = screenLayout(QStringLiteral("common"));
    const ElementLayout &header = common.element(QStringLiteral("lblReken"));
    for (const char *kind : {"start", "menu", "list", "player"}) {
        const ScreenLayout &layout = screenLayout(QString::fromLatin1(kind));
        SCOPED_TRACE(kind);
        EXPECT_EQ(layout.element(QStringLiteral("lblReken")).rect, header.rect);
        EXPECT_EQ(layout.element(QStringLiteral("lblReken")).caption, header.caption);
        EXPECT_EQ(layout.background, common.background);
        EXPECT_EQ(layout.design, common.design);
        EXPECT_EQ(layout.caption, QStringLiteral("LIEDOLO   1"));
        // The bottom row: every button of it at the same top and height.
        for (const ElementLayout &e : layout.elements)
            if (e.name == QLatin1String("cmdEinde") || e.name == QLatin1String("cmdInfo")) {
                EXPECT_EQ(std::pair(e.rect.top, e.rect.height),
                          std::pair(common.number(QStringLiteral("bottomRowTop")),
                                    common.number(QStringLiteral("bottomRowHeight"))))
                    << e.name.toStdString();
            }
    }
    // The list's ten rows stand above the bottom row.
    const ScreenLayout &list = screenLayout(QStringLiteral("list"));
    EXPECT_LE(list.number(QStringLiteral("firstRowTop")) + 9 * list.number(QStringLiteral("rowSpacing")) +
                  list.number(QStringLiteral("rowHeight")),
              list.number(QStringLiteral("bottomRowTop")));
    // The intro's elements lie in its frame.
    const ScreenLayout &intro = screenLayout(QStringLiteral("intro"));
    for (const ElementLayout &e : intro.elements) {
        EXPECT_GE(e.rect.left, intro.number(QStringLiteral("frameLeft"))) << e.name.toStdString();
        EXPECT_GE(e.rect.top, intro.number(QStringLiteral("frameTop"))) << e.name.toStdString();
    }
    EXPECT_GT(intro.number(QStringLiteral("showStartAfterMs")), 0);
    EXPECT_GT(screenLayout(QStringLiteral("goodbye")).number(QStringLiteral("endAfterMs")), 0);
}

TEST(ScreenLayouts, UnknownNamesThrowNamingKindAndName)
{
    const ScreenLayout &player = screenLayout(QStringLiteral("player"));
    try {
        player.element(QStringLiteral("cmdNergens"));
        ADD_FAILURE() << "no throw";
    } catch (const std::out_of_range &e) {
        EXPECT_NE(std::string(e.what()).find("player"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("cmdNergens"), std::string::npos) << e.what();
    }
    EXPECT_THROW(player.number(QStringLiteral("rowSpacing")), std::out_of_range);
    EXPECT_THROW(screenLayout(QStringLiteral("frmNergens")), std::out_of_range);
}

TEST(ScreenLayouts, ReferencesResolveOrAreReportedWithTheirPlace)
{
    const QByteArray valid = R"({"common": {"caption": "C", "colours": {"page": "&H00C0FFC0&"}, "background": "page",
        "design": [1000, 800], "numbers": {"rowTop": 700},
        "elements": [{"name": "cmdEinde", "caption": "&Sluiten", "rect": [10, "rowTop", 100, 50], "points": 9}]},
      "page": {"numbers": {"frame": 20}, "origin": ["frame", "frame"], "rects": {"box": [1, 2, 3, 4]},
        "elements": [{"like": "cmdEinde", "caption": "&Verder"}, {"name": "img", "rect": "box"},
                     {"name": "txt", "like": "page.img", "background": "page", "points": 12}]}})";
    const auto layouts = parseScreenLayouts(valid, QStringLiteral("test.json"));
    const ScreenLayout &page = layouts.at(QStringLiteral("page"));
    EXPECT_EQ(page.caption, "C");
    EXPECT_EQ(page.background, "&H00C0FFC0&");
    EXPECT_EQ(page.design, QSize(1000, 800));
    const ElementLayout &einde = page.element(QStringLiteral("cmdEinde"));
    EXPECT_EQ(einde.caption, "&Verder");
    EXPECT_EQ(einde.rect, (TwipRect{30, 720, 100, 50})); // moved by the origin
    EXPECT_EQ(einde.points, 9);
    EXPECT_EQ(page.element(QStringLiteral("txt")).rect, (TwipRect{21, 22, 3, 4}));
    EXPECT_EQ(page.element(QStringLiteral("txt")).background, "&H00C0FFC0&");
    EXPECT_EQ(page.number(QStringLiteral("rowTop")), 700);

    const struct {
        const char *from, *to, *message;
    } faults[] = {
        {"\"rowTop\", 100", "\"rijTop\", 100", "common.elements[0].rect[1]: no number \"rijTop\""},
        {"\"rect\": \"box\"", "\"rect\": \"doos\"", "page.elements[1].rect: no rectangle \"doos\""},
        {"\"like\": \"page.img\"", "\"like\": \"page.imgX\"", "page.elements[2].like: no element \"imgX\" in \"page\""},
        {"\"points\": 12", "\"punten\": 12", "page.elements[2]: unknown key \"punten\""},
        {"\"common\"", "\"gewoon\"", "the kind \"common\" is missing"},
        {"[1, 2, 3, 4]", "[1, 2, 3]", "page.rects.box: expected a list of 4"},
    };
    for (const auto &fault : faults) {
        QByteArray broken = valid;
        ASSERT_TRUE(broken.contains(fault.from)) << fault.from;
        broken.replace(fault.from, fault.to);
        try {
            parseScreenLayouts(broken, QStringLiteral("test.json"));
            ADD_FAILURE() << "accepted: " << fault.to;
        } catch (const json::Error &error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QString::fromLatin1(fault.message)))
                << error.what() << "\n  wanted: " << fault.message;
        }
    }
}
