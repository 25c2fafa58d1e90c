/*
 * Checks that CSV text is split into rows and fields without trimming, with quotes, the line end
 * forms and a leading byte order mark handled. A blank line counts as a row with one empty field.
 * parseFirstRows() is held against parse() throughout: it must give the same leading rows.
 */
#include "kit/CSV.h"

#include <gtest/gtest.h>

using Rows = QList<QStringList>;

TEST(CSV, SplitsRowsAndFieldsAsTheyStand)
{
    struct Case { QString input; Rows rows; };
    // Only a mark at the very start of the text is dropped; the one after the letter a stays in
    // its field.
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
    for (const auto &c : cases) {
        EXPECT_EQ(bw::CSV::parse(c.input), c.rows) << c.input.toStdString();
        // The first rows alone are the first rows of the whole, however many are asked for.
        for (qsizetype n : {0, 1, 2, 3, 50})
            EXPECT_EQ(bw::CSV::parseFirstRows(c.input, n), c.rows.first(std::min(n, c.rows.size())))
                << c.input.toStdString() << " first " << n;
    }
}

TEST(CSV, FirstRowsStopAtTheRowsAskedFor)
{
    // A quoted line end stays inside its row; the rest of the text is never split.
    const QString text = u"a,\"b\nc\"\r\nd\re\n\"unclosed, f\ng"_qs;
    EXPECT_EQ(bw::CSV::parseFirstRows(text, 1), (Rows{{u"a"_qs, u"b\nc"_qs}}));
    EXPECT_EQ(bw::CSV::parseFirstRows(text, 3), (Rows{{u"a"_qs, u"b\nc"_qs}, {u"d"_qs}, {u"e"_qs}}));
    EXPECT_EQ(bw::CSV::parseFirstRows(text, 4), bw::CSV::parse(text));
    // The open quote takes in the last line feed, so there are four rows and not five.
    EXPECT_EQ(bw::CSV::parse(text).size(), 4);
}

TEST(CSV, HandlesAVeryWideRowInOnePass)
{
    QString text;
    text.reserve(200'000);
    // The commas separate fields, so 100,000 of them make 100,001 empty ones.
    for (int i = 0; i < 100'000; ++i)
        text += u",";
    const Rows rows = bw::CSV::parse(text);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].size(), 100'001);
}
