#include "kit/CSV.h"

#include <gtest/gtest.h>

using Rows = QList<QStringList>;

TEST(CSV, SplitsRowsAndFieldsAsTheyStand)
{
    struct Case { QString input; Rows rows; };
    const QChar bom(0xFEFF);
    const Case cases[] = {
        {u""_qs, {}},
        {QString(bom), {}},
        {u"a,b\r\nc,d\n"_qs, {{u"a"_qs, u"b"_qs}, {u"c"_qs, u"d"_qs}}},
        {u"a,b\rc,d"_qs, {{u"a"_qs, u"b"_qs}, {u"c"_qs, u"d"_qs}}},
        {u"a,b\n\nc"_qs, {{u"a"_qs, u"b"_qs}, {u""_qs}, {u"c"_qs}}},
        {u"a,"_qs, {{u"a"_qs, u""_qs}}},
        {u","_qs, {{u""_qs, u""_qs}}},
        {u" a , b "_qs, {{u" a "_qs, u" b "_qs}}},
        {u"\"x \"\"y\"\"\nz\",next"_qs, {{u"x \"y\"\nz"_qs, u"next"_qs}}},
        {u"ab\"c,d\"e"_qs, {{u"abc,de"_qs}}},
        {QString(bom) + u"a"_qs + QString(bom), {{u"a"_qs + QString(bom)}}},
        {u"\"open, never closed\nstill"_qs, {{u"open, never closed\nstill"_qs}}},
        {u"\"\"\"\""_qs, {{u"\""_qs}}},
        {u"caf\u00e9,\U0001F600"_qs, {{u"caf\u00e9"_qs, u"\U0001F600"_qs}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bw::CSV::parse(c.input), c.rows) << c.input.toStdString();
}

TEST(CSV, HandlesAVeryWideRowInOnePass)
{
    QString text;
    text.reserve(200'000);
    for (int i = 0; i < 100'000; ++i)
        text += u",";
    const Rows rows = bw::CSV::parse(text);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].size(), 100'001);
}
