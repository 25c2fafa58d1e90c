#include "app/application/LaunchRequest.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace bw;

TEST(LaunchRequest, CarriesEveryOptionResolvedAgainstTheSendersFolder)
{
    const QDir here(QStringLiteral("/home/ann/statements"));
    const LaunchRequest request = LaunchRequest::fromArguments(
        {u"brindlewick"_qs, u"--workspace"_qs, u"Business"_qs, u"--reread"_qs, u"--import"_qs, u"a.csv"_qs,
         u"/abs/b.pdf"_qs, u"--institution"_qs, u"Harbor Bank"_qs, u"--account"_qs, u"Savings"_qs, u"--view"_qs,
         u"By Month"_qs},
        here);
    ASSERT_EQ(request.options.importPaths,
              (QStringList{u"/home/ann/statements/a.csv"_qs, u"/abs/b.pdf"_qs}));
    EXPECT_EQ(request.view, ViewMode::Months);

    const auto decoded = LaunchRequest::decode(request.encode());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, request);

    // No options at all is a request too: it only brings a window forward.
    const LaunchRequest bare = LaunchRequest::fromArguments({u"brindlewick"_qs}, here);
    EXPECT_EQ(LaunchRequest::decode(bare.encode()), bare);
    // "--import" directly followed by another option still imports (nothing), as at start.
    const LaunchRequest emptyImport = LaunchRequest::fromArguments({u"brindlewick"_qs, u"--import"_qs, u"--reread"_qs}, here);
    ASSERT_EQ(LaunchRequest::decode(emptyImport.encode()), emptyImport);
    EXPECT_EQ(emptyImport.options.importPaths, QStringList{});
}

TEST(LaunchRequest, RefusesAnyBodyThatIsNotExactlyARequest)
{
    const char *bodies[] = {
        "",
        "not json",
        "[]",
        R"({})",                                          // no version
        R"({"version":2})",                               // a format this build does not know
        R"({"version":"1"})",
        R"({"version":1,"workspace":7})",
        R"({"version":1,"reread":"yes"})",
        R"({"version":1,"import":"/a.csv"})",
        R"({"version":1,"import":["/a.csv",3]})",
        R"({"version":1,"import":["relative.csv"]})",     // would resolve against the wrong folder
        R"({"version":1,"import":[""]})",
        R"({"version":1,"institution":"Harbor Bank"})",   // a label needs both halves
        R"({"version":1,"view":"Sideways"})",
    };
    for (const char *body : bodies)
        EXPECT_FALSE(LaunchRequest::decode(QByteArray(body))) << body;

    const auto minimal = LaunchRequest::decode(R"({"version":1})");
    ASSERT_TRUE(minimal);
    EXPECT_EQ(*minimal, LaunchRequest{});
}

TEST(LaunchFrame, ReadsOneLengthPrefixedMessageAndNothingElse)
{
    using Status = LaunchFrame::Reader::Status;
    const QByteArray body = R"({"version":1})";
    const QByteArray framed = LaunchFrame::frame(body);
    ASSERT_EQ(framed.size(), body.size() + 4);

    // Byte by byte, as a slow peer sends it.
    LaunchFrame::Reader slow;
    for (qsizetype i = 0; i + 1 < framed.size(); ++i)
        ASSERT_EQ(slow.add(framed.mid(i, 1)), Status::Incomplete) << i;
    ASSERT_EQ(slow.add(framed.right(1)), Status::Complete);
    EXPECT_EQ(slow.body(), body);
    EXPECT_EQ(slow.add("more"), Status::Invalid);

    LaunchFrame::Reader trailing;
    EXPECT_EQ(trailing.add(framed + "x"), Status::Invalid);

    // A length beyond the bound is refused before any of the body is waited for.
    QByteArray huge(4, '\0');
    qToBigEndian<quint32>(quint32(LaunchFrame::maxBody + 1), huge.data());
    LaunchFrame::Reader tooLong;
    EXPECT_EQ(tooLong.add(huge), Status::Invalid);
    qToBigEndian<quint32>(0xFFFFFFFFu, huge.data());
    LaunchFrame::Reader wrapped;
    EXPECT_EQ(wrapped.add(huge), Status::Invalid);
}
