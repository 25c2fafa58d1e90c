/*
 * Checks how view modes turn into text and back, and how the command line picks the mode to start
 * in. Both ways of reading a mode accept its exact text only and answer with an empty optional
 * otherwise.
 */
#include "app/window/ViewMode.h"

#include <gtest/gtest.h>

using namespace bw;

TEST(ViewMode, TextsRoundTripAndNothingElseNamesAMode)
{
    // Going through the whole list also catches two modes sharing one text, since reading it back
    // could give only one of them.
    for (ViewMode mode : allViewModes)
        EXPECT_EQ(viewModeFromString(toString(mode)), mode);
    EXPECT_EQ(toString(ViewMode::Merchants), QStringLiteral("By Merchant"));
    EXPECT_EQ(toString(ViewMode::Months), QStringLiteral("By Month"));
    EXPECT_FALSE(viewModeFromString(u"by merchant"));
    // The space at the end is enough to be refused: the text is not trimmed.
    EXPECT_FALSE(viewModeFromString(u"Reports "));
    EXPECT_FALSE(viewModeFromString(u""));
}

TEST(ViewMode, LaunchOption)
{
    struct Case
    {
        QStringList arguments;
        std::optional<ViewMode> expected;
    };
    const QString program = QStringLiteral("brindlewick");
    // Each list starts with the program path as a real command line does, except the last, where
    // "--view" itself stands in that place and is skipped.
    const Case cases[] = {
        {{program}, std::nullopt},
        {{program, QStringLiteral("--view"), QStringLiteral("By Merchant")}, ViewMode::Merchants},
        {{program, QStringLiteral("--import"), QStringLiteral("a.pdf"), QStringLiteral("--view"), QStringLiteral("Reports")},
         ViewMode::Reports},
        // Case counts, and the option needs a value after it.
        {{program, QStringLiteral("--view"), QStringLiteral("by merchant")}, std::nullopt},
        {{program, QStringLiteral("--view")}, std::nullopt},
        {{program, QStringLiteral("--view"), QStringLiteral("Sideways")}, std::nullopt},
        // Given twice: the value after the first one, even when that one names nothing.
        {{program, QStringLiteral("--view"), QStringLiteral("By Month"), QStringLiteral("--view"), QStringLiteral("Reports")},
         ViewMode::Months},
        {{program, QStringLiteral("--view"), QStringLiteral("nope"), QStringLiteral("--view"), QStringLiteral("Reports")},
         std::nullopt},
        // The program path is not an option.
        {{QStringLiteral("--view"), QStringLiteral("Reports")}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(viewModeFromArguments(c.arguments), c.expected) << c.arguments.join(u' ').toStdString();
}
