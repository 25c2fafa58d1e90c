/*
 * Drives the writer call by call and compares both the bytes and the verdict of ok(), which
 * gathers mistakes instead of each call returning one. Key order, nesting and completeness are all
 * judged this way, so ok() is read after the last call. The parser comes in twice: to show that
 * both layouts hold the same document, and to show which bytes it refuses.
 */
#include "kit/Json.h"

#include <gtest/gtest.h>

using bw::Decimal;
using bw::JsonValue;
using bw::JsonWriter;

namespace {

// The keys stand in ascending order at both levels, because the writer reports any other order and
// ok() would turn false.
void writeSample(JsonWriter &w)
{
    w.startObject();
    w.key(u"amount");
    // The trailing zero is not kept: -12.50 is written as -12.5.
    w.number(*Decimal::fromString(u"-12.50"));
    w.key(u"empty");
    w.startArray();
    w.endArray();
    w.key(u"list");
    w.startArray();
    w.string(u"Café \"quoted\"");
    w.integer(3);
    w.endArray();
    w.key(u"nested");
    w.startObject();
    w.key(u"ünïcode");
    // The half is exact in binary, so the digits come back unchanged and without an exponent.
    w.real(731289600.5);
    w.endObject();
    w.endObject();
}

} // namespace

TEST(JsonWriter, IndentedLayoutPutsEachMemberOnItsOwnLine)
{
    JsonWriter w(JsonWriter::Layout::Indented);
    writeSample(w);
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(QString::fromUtf8(w.result()), u"{\n"
                                             "  \"amount\": -12.5,\n"
                                             "  \"empty\": [],\n"
                                             "  \"list\": [\n"
                                             "    \"Café \\\"quoted\\\"\",\n"
                                             "    3\n"
                                             "  ],\n"
                                             "  \"nested\": {\n"
                                             "    \"ünïcode\": 731289600.5\n"
                                             "  }\n"
                                             "}");

    JsonWriter compact;
    writeSample(compact);
    EXPECT_EQ(QString::fromUtf8(compact.result()),
              uR"({"amount":-12.5,"empty":[],"list":["Café \"quoted\"",3],"nested":{"ünïcode":731289600.5}})");
    // Serializing drops the indentation again, so equal bytes here mean that the layouts differ in
    // whitespace alone.
    EXPECT_EQ(JsonValue::parse(w.result())->serialize(), compact.result());
}

TEST(JsonWriter, KeysOutOfOrderAreCaughtInEitherLayout)
{
    for (auto layout : {JsonWriter::Layout::Compact, JsonWriter::Layout::Indented}) {
        JsonWriter w(layout);
        w.startObject();
        w.key(u"b");
        w.integer(1);
        w.key(u"a");
        w.integer(2);
        w.endObject();
        EXPECT_FALSE(w.ok());

        // Each object keeps its own order: a nested object may start again from "a".
        JsonWriter nested(layout);
        nested.startObject();
        nested.key(u"b");
        nested.startObject();
        nested.key(u"a");
        nested.null();
        nested.endObject();
        nested.key(u"c");
        nested.boolean(true);
        nested.endObject();
        EXPECT_TRUE(nested.ok());
    }
}

TEST(JsonWriter, ConstantKeysAreCheckedAgainstEachOtherAndAgainstTextKeys)
{
    // The first key is passed as a constant in every case; `mixed` decides how the second is
    // passed, so both kinds of comparison are covered.
    const struct
    {
        const char *first;
        QString second;   // written as a text key when `mixed`
        bool mixed;
        bool inOrder;
    } cases[] = {
        {"amount", u"balance"_qs, false, true},
        {"balance", u"amount"_qs, false, false},
        {"date", u"date"_qs, false, false},   // a repeated key is out of order too
        {"amount", u"balance"_qs, true, true},
        {"id", u"account"_qs, true, false},
    };
    for (const auto &c : cases) {
        JsonWriter w;
        w.startObject();
        w.key(c.first);
        w.integer(1);
        // The array is named so that the pointer handed to key() stays valid until the end of the
        // iteration.
        const QByteArray second = c.second.toLatin1();
        if (c.mixed)
            w.key(QStringView(c.second));
        else
            w.key(second.constData());
        w.integer(2);
        w.endObject();
        EXPECT_EQ(w.ok(), c.inOrder) << c.first << " then " << second.constData();
        // Wrong order is reported but not suppressed: "date" twice still gives
        // {"date":1,"date":2}.
        EXPECT_EQ(w.result(), "{\"" + QByteArray(c.first) + "\":1,\"" + second + "\":2}");
    }
}

TEST(JsonWriter, TextIsWrittenAsQtEncodesItToUtf8)
{
    // Unpaired surrogates anywhere in the text come out as Qt's replacement, "?".
    const QString texts[] = {
        u"plain"_qs,
        u"é ß ☕ 中文"_qs,
        u"pair 😀 end"_qs,
        QString(QChar(0xDC00)) + u" low first"_qs,
        u"high at end "_qs + QChar(0xD83D),
        QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDE00),
    };
    for (const QString &text : texts) {
        JsonWriter w;
        w.string(text);
        EXPECT_TRUE(w.ok());
        // None of the texts needs a JSON escape, so the expected output is the plain encoding
        // between quotes. In the last text the first surrogate is unpaired and the next two form
        // one character.
        EXPECT_EQ(w.takeResult(), '"' + text.toUtf8() + '"') << text.toStdString();
    }
}

TEST(JsonWriter, MisuseIsReported)
{
    JsonWriter valueWithoutKey;
    valueWithoutKey.startObject();
    // The object is closed properly, which leaves the missing key as the one mistake.
    valueWithoutKey.integer(1);
    valueWithoutKey.endObject();
    EXPECT_FALSE(valueWithoutKey.ok());

    JsonWriter unclosed;
    unclosed.startArray();
    EXPECT_FALSE(unclosed.ok());

    JsonWriter mismatched;
    mismatched.startArray();
    mismatched.endObject();
    EXPECT_FALSE(mismatched.ok());

    JsonWriter nan;
    // Ten times this run of nines needs one more digit, and the writer must refuse the product as
    // a number.
    const Decimal big = *Decimal::fromString(u"99999999999999999999999999999999999999");
    nan.number(big * Decimal(10));
    EXPECT_FALSE(nan.ok());
}

TEST(JsonValue, RefusesAZeroByteEvenAfterAWholeDocument)
{
    // The lengths are explicit because a QByteArray made from a bare literal would end at the
    // first zero byte.
    for (const QByteArray &text : {QByteArray("[1]\0garbage", 11), QByteArray("[1]\0", 4), QByteArray("[\"a\0b\"]", 7)}) {
        QString error;
        EXPECT_FALSE(JsonValue::parse(text, &error)) << text.toHex().constData();
        EXPECT_TRUE(error.contains(u"zero byte")) << error.toStdString();
    }
    // The same array without the zero byte parses, so the refusals above are due to that byte.
    EXPECT_TRUE(JsonValue::parse("[1]"));
}
