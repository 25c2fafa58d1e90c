/*
 * Checks how categories are assigned to Schedule C lines: the codes and labels of each line, the
 * reading of a stored code, the line suggested from a category's name, and the choice between the
 * two. A stored code that reads as a line wins, and otherwise the suggestion decides. The
 * suggestion depends on the order in which its tests run on the name, so many cases hold words
 * that fit several lines. The local PrintTo makes failed comparisons show a line's label.
 */
#include "ReportRows.h"

#include "reports/TaxLine.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace bw {
inline void PrintTo(TaxLine line, std::ostream *os)
{
    *os << label(line).toStdString();
}
} // namespace bw

TEST(TaxLine, CodesTitlesAndLabelsInFormOrder)
{
    // Codes are collected in enumeration order, so the comparison covers order as well as
    // spelling. The Schedule C report relies on form order for lines with equal amounts.
    QStringList codes;
    for (const TaxLine line : allCases<TaxLine>())
        codes.append(rawValue(line));
    EXPECT_EQ(codes, QStringList({"1",   "6",   "8",   "9",      "10",       "11",  "13",
                                  "14",  "15",  "16a", "16b",    "17",       "18",  "19",
                                  "20a", "20b", "21",  "22",     "23",       "24a", "24b",
                                  "25",  "26",  "27a", "review", "personal", "none"}));
    EXPECT_EQ(title(TaxLine::rentVehicles),
              QStringLiteral("Rent or lease: vehicles, machinery, equipment"));
    EXPECT_EQ(label(TaxLine::meals), QStringLiteral("Line 24b \u00b7 Deductible meals (50%)"));
    EXPECT_EQ(label(TaxLine::grossReceipts), QStringLiteral("Line 1 \u00b7 Gross receipts or sales"));
    EXPECT_EQ(label(TaxLine::other), QStringLiteral("Line 27a \u00b7 Other expenses"));
    // The last three values are not lines of the form, so their labels have no "Line" and number
    // in front.
    EXPECT_EQ(label(TaxLine::review), QStringLiteral("Needs review"));
    EXPECT_EQ(label(TaxLine::personal), QStringLiteral("Personal, not deductible"));
    EXPECT_EQ(label(TaxLine::notBusiness),
              QStringLiteral("Not on Schedule C (transfers, owner draws, loans)"));
}

TEST(TaxLine, ReadsOnlyExactCodes)
{
    // Every code must read back as the value it came from, which also proves that no two lines
    // share a code.
    for (const TaxLine line : allCases<TaxLine>())
        EXPECT_EQ(fromRawValue<TaxLine>(rawValue(line)), line);
    EXPECT_EQ(fromRawValue<TaxLine>(u"none"), TaxLine::notBusiness);
    for (const char *text : {"notBusiness", "24B", " 1", "1 ", "Review", "", "7", "28"})
        EXPECT_FALSE(fromRawValue<TaxLine>(QString::fromUtf8(text)).has_value()) << text;
}

TEST(TaxLine, SuggestionsFollowTheOrderOfTheTests)
{
    // Where a name fits several tests, the first one decides. "Office Rent" becomes office
    // expense, while plain "Rent" gets past the office test and reaches rent; swapping two tests
    // can therefore move existing categories to another line.
    const struct
    {
        const char *name;
        TaxLine line;
    } cases[] = {
        {"Transfers \u2013 between my accounts", TaxLine::notBusiness},
        {"Transfers \u2013 to/from others", TaxLine::notBusiness},
        {"transfers out", TaxLine::review},   // the prefix test is case-sensitive
        {"Owner Draws", TaxLine::notBusiness},
        {"Owner Contributions", TaxLine::notBusiness},
        {"owner draws", TaxLine::review},
        {"Loans & Debt Payments", TaxLine::notBusiness},
        {"Mortgage Payment", TaxLine::notBusiness},
        {"Student LOAN Income", TaxLine::notBusiness},   // loans before income
        {"Uncategorized", TaxLine::review},
        {"Venmo / Cash App / Apple Cash", TaxLine::review},
        {"Bank Fee Refund", TaxLine::other},
        {"Income & Deposits", TaxLine::grossReceipts},
        {"Subcontractors", TaxLine::contractLabor},
        {"Advertising", TaxLine::advertising},
        {"Hotels & Travel", TaxLine::travel},
        {"Coffee Shops", TaxLine::meals},
        {"Automotive", TaxLine::carTruck},   // "auto", no word boundaries
        {"Health Insurance", TaxLine::personal},
        {"Medical Insurance", TaxLine::personal},
        {"Business Insurance", TaxLine::insurance},
        {"Accounting", TaxLine::legal},
        {"Office Rent", TaxLine::office},   // office comes before rent
        {"Software Subscriptions", TaxLine::office},
        {"Equipment Rental", TaxLine::rentVehicles},   // before equipment and rent
        {"Equipment", TaxLine::supplies},
        {"Charity", TaxLine::personal},
        {"Hardware Store", TaxLine::supplies},
        {"Phone & Internet", TaxLine::utilities},
        {"Repairs", TaxLine::repairs},
        {"Payroll", TaxLine::wages},
        {"Rent", TaxLine::rentProperty},
        {"Parenting", TaxLine::rentProperty},   // contains "rent"
        {"Bank Fees", TaxLine::other},
        {"Business License", TaxLine::taxes},
        {"Groceries", TaxLine::personal},
        {"Kids", TaxLine::personal},
        {"Miscellaneous", TaxLine::review},
        {"", TaxLine::review},
    };
    for (const auto &c : cases)
        EXPECT_EQ(suggestedTaxLine(QString::fromUtf8(c.name)), c.line) << c.name;
}

TEST(TaxLine, StoredCodeWinsWhenItNamesALine)
{
    const QMap<QString, QString> mapping{{"Consulting", "6"},
                                         {"Dining", "24B"},   // names no line
                                         {"Rent", "none"}};
    EXPECT_EQ(taxLineFor("Consulting", mapping), TaxLine::otherIncome);
    // The stored "24B" cannot be read as a code, so the name decides, just as if nothing were
    // stored.
    EXPECT_EQ(taxLineFor("Dining", mapping), TaxLine::meals);
    // The stored "none" is a valid code and beats the suggestion, which would be rentProperty.
    EXPECT_EQ(taxLineFor("Rent", mapping), TaxLine::notBusiness);
    // The mapping is looked up by the whole category name, so the entry for "Rent" does not touch
    // "Office Rent".
    EXPECT_EQ(taxLineFor("Office Rent", mapping), TaxLine::office);
}
