#include "kit/NameOrder.h"

#include <QStringList>

#include <algorithm>

#include <gtest/gtest.h>

TEST(NameOrder, CaseInsensitiveNumericWithExactTieBreak)
{
    QStringList names{u"account 10"_qs, u"Account 2"_qs, u"b"_qs, u"A"_qs, u"a"_qs, u"Account 2"_qs};
    std::sort(names.begin(), names.end(), bw::NameOrder::lessThan);
    const QStringList expected{u"A"_qs, u"a"_qs, u"Account 2"_qs, u"Account 2"_qs, u"account 10"_qs, u"b"_qs};
    // "A" and "a" collate equal and are told apart by their exact text.
    EXPECT_EQ(names, expected);
    EXPECT_EQ(bw::NameOrder::compare(u"x"_qs, u"x"_qs), 0);
    EXPECT_EQ(bw::NameOrder::compare(u"A"_qs, u"a"_qs), -bw::NameOrder::compare(u"a"_qs, u"A"_qs));
}
