/*
 * Checks the CSV export and the row sorting on rows built by hand. The CSV tests move from the
 * whole text through single cells and lines to a file on disk, so a failure in quoting shows apart
 * from one in writing. The sorting test starts each sort from the same four rows and compares only
 * the order of the merchants. Both halves share row() for input, while ids() serves the sorting
 * test alone.
 */
#include "app/table/RowSort.h"
#include "app/table/TransactionsCsv.h"

#include "support/StoreTesting.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bw;
using bw::testing::money;

namespace {

Row row(QDate date, const char *amount, const QString &merchant, const QString &category = QStringLiteral("Groceries"),
        const QString &account = QStringLiteral("Checking (0773)"))
{
    Transaction t = bw::testing::transaction(date, amount, merchant, account);
    // The third argument is an upper-case form, yet the sorting test expects "a2" back from
    // merchant(), so merchant() gives the text as it was passed in.
    return Row(t, category, merchant.toUpper());
}

QStringList ids(const QList<Row> &rows)
{
    QStringList out;
    for (const Row &r : rows)
        out << r.merchant();
    return out;
}

} // namespace

TEST(TransactionsCsv, NoRowsGiveTheHeaderAndAZeroTotal)
{
    // The total line has seven commas for the eight columns of the header, and no line break
    // follows it.
    EXPECT_EQ(TransactionsCsv::text({}),
              QStringLiteral("Date,Description,Category,Account,Amount,Type,Details,Statement\n,TOTAL,,,0,,,"));
}

TEST(TransactionsCsv, LinesQuoteTextAndWriteExactAmounts)
{
    Row a = row(QDate(2024, 3, 5), "-4.05", QStringLiteral("HOME DEPOT 2\" PIPE"));
    a.txn.type = QStringLiteral("Card Purchase, Signature");
    a.txn.details = {QStringLiteral("A"), QStringLiteral("B")};
    Row b = row(QDate(2024, 3, 6), "100.00", QStringLiteral("PAYROLL"), QStringLiteral("Income & Deposits"));
    b.txn.type = QStringLiteral("Deposit");
    b.txn.sourceFile = QStringLiteral("April.pdf");

    // Header, two rows and total make four pieces; a line break at the end would add a fifth,
    // empty one.
    const QStringList lines = TransactionsCsv::text({a, b}).split(u'\n');
    ASSERT_EQ(lines.size(), 4);
    // The quote inside the description is doubled, the comma inside the type stays in its cell
    // thanks to the quotes, and the two details are joined with " | ".
    EXPECT_EQ(lines[1], QStringLiteral("2024-03-05,\"HOME DEPOT 2\"\" PIPE\",\"Groceries\",\"Checking (0773)\",-4.05,"
                                       "\"Card Purchase, Signature\",\"A | B\",\"March.pdf\""));
    // Amounts lose their trailing zeros, so "100.00" is written as 100, and empty details still
    // give a quoted cell.
    EXPECT_EQ(lines[2], QStringLiteral("2024-03-06,\"PAYROLL\",\"Income & Deposits\",\"Checking (0773)\",100,"
                                       "\"Deposit\",\"\",\"April.pdf\""));
    // -4.05 + 100.00 is exactly 95.95, with no rounding tail.
    EXPECT_EQ(lines[3], QStringLiteral(",TOTAL,,,95.95,,,"));
}

TEST(TransactionsCsv, TextThatASpreadsheetWouldRunIsDefused)
{
    struct Case
    {
        QString text;
        QString cell;
    };
    // Only the first character decides: =, +, -, @, tab and carriage return get an apostrophe
    // inside the quotes, while "A=B" stays as it is.
    const Case cases[] = {
        {QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("\"'=HYPERLINK(\"\"x\"\")\"")},
        {QStringLiteral("+1"), QStringLiteral("\"'+1\"")},
        {QStringLiteral("-2"), QStringLiteral("\"'-2\"")},
        {QStringLiteral("@SUM(A1)"), QStringLiteral("\"'@SUM(A1)\"")},
        {QStringLiteral("\tTAB"), QStringLiteral("\"'\tTAB\"")},
        {QStringLiteral("\rCR"), QStringLiteral("\"'\rCR\"")},
        {QStringLiteral("A=B"), QStringLiteral("\"A=B\"")},
        {QString(), QStringLiteral("\"\"")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TransactionsCsv::textCell(c.text), c.cell) << c.text.toStdString();

    // Amounts stay numbers, negative or not.
    const QString line = TransactionsCsv::line(row(QDate(2024, 1, 2), "-7", QStringLiteral("=CMD")));
    EXPECT_TRUE(line.startsWith(QStringLiteral("2024-01-02,\"'=CMD\",")));
    // The amount starts with a minus like the text "-2" above, but gets neither quotes nor
    // apostrophe, so a spreadsheet can still add it up.
    EXPECT_TRUE(line.contains(QStringLiteral(",-7,")));
}

TEST(TransactionsCsv, WritesAtomicallyAndReportsFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QString reason;
    ASSERT_TRUE(TransactionsCsv::write(path, QStringLiteral("é,1"), &reason));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xc3\xa9,1"));   // UTF-8, no byte-order mark
    file.close();

    // A folder that does not exist: nothing written, a reason given.
    EXPECT_FALSE(TransactionsCsv::write(dir.filePath(QStringLiteral("missing/out.csv")), QStringLiteral("x"), &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing/out.csv"))));
}

TEST(RowSort, KeysInOrderThenTheOriginalOrder)
{
    const QList<Row> rows = {
        row(QDate(2024, 3, 1), "-10", QStringLiteral("b"), QStringLiteral("Food")),
        row(QDate(2024, 3, 2), "-2.5", QStringLiteral("A10"), QStringLiteral("Fuel")),
        row(QDate(2024, 3, 2), "30", QStringLiteral("a2"), QStringLiteral("Food")),
        row(QDate(2024, 3, 1), "-10.00", QStringLiteral("c"), QStringLiteral("Fuel")),
    };

    // sortRows() works in place and keeps ties in their incoming order, so each sort needs a fresh
    // copy of the rows.
    QList<Row> sorted = rows;
    sortRows(sorted, defaultSortOrder());
    // Newest date first: the two rows of March 2 come before those of March 1, each pair as
    // listed.
    EXPECT_EQ(ids(sorted), (QStringList{u"A10"_qs, u"a2"_qs, u"b"_qs, u"c"_qs}));

    // Text in the file-browser order: case ignored, numbers by value.
    sorted = rows;
    sortRows(sorted, {SortKey{SortColumn::Description, Qt::AscendingOrder}});
    EXPECT_EQ(ids(sorted), (QStringList{u"a2"_qs, u"A10"_qs, u"b"_qs, u"c"_qs}));

    // Amounts by exact value (-10 equals -10.00, so those two keep their order), then a
    // second key for the ties of the first.
    sorted = rows;
    sortRows(sorted, {SortKey{SortColumn::Amount, Qt::AscendingOrder}});
    EXPECT_EQ(ids(sorted), (QStringList{u"b"_qs, u"c"_qs, u"A10"_qs, u"a2"_qs}));
    sorted = rows;
    sortRows(sorted, {SortKey{SortColumn::Category, Qt::DescendingOrder}, SortKey{SortColumn::Date, Qt::AscendingOrder}});
    // Fuel comes before Food; within each category the earlier date leads, giving c, A10 and then
    // b, a2.
    EXPECT_EQ(ids(sorted), (QStringList{u"c"_qs, u"A10"_qs, u"b"_qs, u"a2"_qs}));
}
