#include "kit/TextTrim.h"

#include <gtest/gtest.h>

// What each trim takes off the ends, and what it keeps: line breaks always stay (a pasted
// multi-line text or a name typed with one keeps it); only the wider trim takes the no-break
// space and the other space separators.
TEST(TextTrim, EachTrimTakesOnlyItsBlanks)
{
    const struct {
        const char16_t *text;
        const char16_t *blanks;         // trimmedBlanks
        const char16_t *spacesAndTabs;  // trimmedSpacesAndTabs
    } cases[] = {
        {u" \tTea\t ", u"Tea", u"Tea"},
        {u"\u00A0Tea\u2009", u"Tea", u"\u00A0Tea\u2009"},
        {u"Tea\n", u"Tea\n", u"Tea\n"},
        {u"\u2028Tea \u2029", u"\u2028Tea \u2029", u"\u2028Tea \u2029"},
        {u" Green  Tea ", u"Green  Tea", u"Green  Tea"},
        {u" \t\u3000", u"", u"\u3000"},
        {u"", u"", u""},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(bw::trimmedBlanks(text), QString::fromUtf16(c.blanks)) << text.toStdString();
        EXPECT_EQ(bw::trimmedSpacesAndTabs(text), QString::fromUtf16(c.spacesAndTabs)) << text.toStdString();
    }
}
