#include "kit/MerchantKey.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase
{
    QString merchant;
    QString key;
};

} // namespace

TEST(MerchantKey, ReducesPrintedFormsToTheShop)
{
    const KeyCase cases[] = {
        // processor prefixes; "SPO" is a prefix of its own, not "SP" followed by "O"
        {u"Sq *Maple Street Deli Portland OR"_qs, u"MAPLE STREET DELI"_qs},
        {u"SPO *RIVER TAVERN"_qs, u"RIVER TAVERN"_qs},
        {u"TST* THE GREEN FORK BISTRO"_qs, u"THE GREEN FORK"_qs},
        {u"PAYPAL *SPOTIFY"_qs, u"SPOTIFY"_qs},
        {u"SQUAREONE CAFE"_qs, u"SQUAREONE CAFE"_qs},
        // store numbers, codes, phone numbers, domains, state codes
        {u"HARDWARE DEPOT #0423 SPRINGFIELD"_qs, u"HARDWARE DEPOT"_qs},
        {u"TOOLS SHOP*4K2LM9X1 SEATTLE WA"_qs, u"TOOLS SHOP"_qs},
        {u"CITY PARKING 800-555-0100"_qs, u"CITY PARKING"_qs},
        {u"FUEL STOP 12345 OMAHA NE"_qs, u"FUEL STOP"_qs},
        {u"ACME MARKET WWW.ACMEMARKET.COM CA"_qs, u"ACME MARKET"_qs},
        {u"NETFLIX.COM"_qs, u"NETFLIX.COM"_qs},
        {u"JOE'S CO"_qs, u"JOE'S"_qs},
        // three words, blanks collapsed, ends trimmed
        {u"BURGER   BARN  PROVO UTAH"_qs, u"BURGER BARN PROVO"_qs},
        {u"-- BOOK NOOK --"_qs, u"BOOK NOOK"_qs},
        // full Unicode upper-casing
        {u"straße kiosk"_qs, u"STRASSE KIOSK"_qs},
        // what is left is 3 characters or fewer: the first three printed words instead
        {u"SP * XY"_qs, u"SP * XY"_qs},
        {u"AB 123 MAIN"_qs, u"AB 123 MAIN"_qs},
        {u"#12"_qs, u"#12"_qs},
        {QString(), QString()},
        // two accented letters written with combining marks are two characters, not four units
        {u"SP *E\u0301E\u0301"_qs, u"SP *E\u0301E\u0301"_qs},
        // "." and "$" stop at any line end, not only at a line feed
        {u"CAFE ROMA 123\u2028PORTLAND"_qs, u"CAFE ROMA 123\u2028PORTLAND"_qs},
        {u"CAFE ROMA 123\rPORTLAND"_qs, u"CAFE ROMA 123\rPORTLAND"_qs},
    };
    for (const KeyCase &c : cases)
        EXPECT_EQ(bw::MerchantKey::normalize(c.merchant), c.key) << c.merchant.toStdString();
}
