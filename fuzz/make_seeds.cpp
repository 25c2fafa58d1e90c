// Writes the seed files that cannot be typed by hand: PDF statements drawn like the readers'
// test fixtures, and workspace files and an index written by the store's own writers.
// Run once by hand (`cmake --build build --target fuzz_seeds && build/fuzz/fuzz_seeds fuzz/corpus`);
// the files it makes are kept in the corpus folders.

#include "store/SavedState.h"
#include "store/Workspace.h"
#include "support/StatementPdf.h"
#include "support/SyntheticWorkspace.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

using bw::test::StatementPdfBuilder;

namespace {

// Reports a failed path on stderr and returns false instead of exiting, so main can go on to the
// remaining seeds and one run names each file that could not be written.
bool write(const QString &path, const QByteArray &bytes)
{
    const bool ok = StatementPdfBuilder::writeFile(path, bytes);
    if (!ok)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return ok;
}

// The amounts add up: 500.00 - 100.00 paid + 30.00 + 20.00 spent = 450.00, and the daily cash is
// 0.30 + 0.40 = 0.70. Keep them in step when changing a row.
StatementPdfBuilder appleCard()
{
    StatementPdfBuilder pdf;
    pdf.lines(40, 60, {"Apple Card Customer", "JANE Q DOE, 1 MAIN ST, SPRINGFIELD"});
    // Only the end of the period carries a year, so the December start belongs to 2023.
    pdf.lines(40, 120, {u"Dec 15 \u2013 Jan 14, 2024"_qs, "Previous Total Balance $500.00", "Total Balance $450.00",
                        "Interest charge $0.00"});
    pdf.page().lines(40, 60, {"Payments made by Jane", "01/12/2024 Payment Received -$100.00",
                              "Total payments for this period -$100.00", "Transactions by Jane",
                              u"01/06/2024 O\uFB03ce Depot 1% $0.30 $30.00"_qs,
                              "01/05/2024 COFFEE SHOP 123 MAIN ST USA 2% $0.40 $20.00",
                              "Total Daily Cash this month $0.70", "Daily Cash"});
    return pdf;
}

// Balances agree here too: 200.00 - 100.00 + 50.00 = 150.00. The payment has its minus sign after
// the dollar sign, and the merchant name holds a real backslash before its apostrophe.
StatementPdfBuilder selfCard()
{
    StatementPdfBuilder pdf;
    pdf.lines(40, 60, {"Self Visa Credit Card", "Statement closing date 03/15/2024", "Days in billing cycle 30",
                       "Previous balance $200.00", "New balance $150.00", "Payments, credits and adjustments",
                       "03/10/2024 Payment - Thank you $-100.00", "Transactions", "03/01/2024 JOE\\'S DINER $50.00"});
    pdf.page().lines(40, 60, {"CREDIT CARD NUMBER *4321"});
    return pdf;
}

// Two accounts over two pages, with the savings account continuing across the break. Each row ends
// in a running balance: 1,234.56 - 34.56 = 1,200.00, and so on down to 1,400.00; the loan is
// negative and goes from -5,000.00 to -4,900.00. Rows give no year, and the period spans New Year,
// so 12/28 falls in 2023 and 01/03 in 2024.
StatementPdfBuilder macu()
{
    StatementPdfBuilder pdf;
    pdf.text(40, 40, "MOUNTAIN AMERICA CREDIT UNION");
    pdf.text(350, 60, "STATEMENT DATE: 12/15/23 - 01/14/24");
    pdf.lines(40, 100, {"SHARE SAVINGS - ID 01", "Previous Balance 1,234.56", "12/28 Withdrawal Debit Card -34.56 1,200.00"});
    // Indented to x = 100, these lines continue the withdrawal above them and carry a date of
    // their own, 12/27 against the row's 12/28.
    pdf.lines(100, 136, {"12/27 1234567890123 AMAZON MKTPL", "WA"});
    pdf.text(40, 160, "12/31 ACH DEPOSIT ....... PAYROLL 500.00 1,700.00");
    pdf.text(400, 700, "Page 1 of 2");
    pdf.page();
    pdf.lines(40, 60, {"SHARE SAVINGS Continued - ID 01", "01/03 Withdrawal ACH -200.00 1,500.00"});
    pdf.text(100, 84, "CO: ACME UTILITIES");
    pdf.lines(40, 96, {"01/05 Withdrawal ATM -100.00 1,400.00", "Ending Balance 1,400.00", "AUTO LOAN - ID 50",
                       "Previous Balance -5,000.00", "01/06 Deposit Home Banking Transfer From Share 01 100.00 -4,900.00"});
    pdf.lines(40, 168, {"Ending Balance -4,900.00"});
    return pdf;
}

// In this layout the opening balance shares a line with the account heading, and a withdrawal has
// its minus sign at the end: 2,000.00 with "$75.00-" leaves 1,925.00.
StatementPdfBuilder macu2026()
{
    StatementPdfBuilder pdf;
    pdf.text(20, 24, "1 2/5 UNQ 01-02-26 CLT");
    pdf.lines(40, 40, {"MACU", "Account Statement"});
    pdf.text(350, 52, "Statement For: 12/01/2025 - 01/02/2026");
    pdf.lines(40, 100, {"CHECKING - SHARE DRAFT ID 0009 Beginning Balance $1,000.00",
                        "12/05 Deposit ACH ACME CORP PAYROLL $1,000.00 $2,000.00"});
    pdf.lines(40, 160, {"12/20 Withdrawal Transfer To Share 0001 Home Banking $75.00- $1,925.00",
                        "Ending Balance $1,925.00"});
    return pdf;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);   // the PDF writer draws text with the GUI's fonts
    // Checked after the application object is built, because Qt removes the options it recognizes,
    // such as -platform, from argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    const QDir corpus(QString::fromLocal8Bit(argv[1]));
    bool ok = QDir().mkpath(corpus.filePath(u"pdf"_qs)) && QDir().mkpath(corpus.filePath(u"workspace"_qs));
    // The write stands left of && so that it runs even when an earlier step has failed; with ok
    // first, one failure would skip all later seeds.
    ok = write(corpus.filePath(u"pdf/apple-card.pdf"_qs), appleCard().data()) && ok;
    ok = write(corpus.filePath(u"pdf/self-card.pdf"_qs), selfCard().data()) && ok;
    ok = write(corpus.filePath(u"pdf/macu.pdf"_qs), macu().data()) && ok;
    ok = write(corpus.filePath(u"pdf/macu-2026.pdf"_qs), macu2026().data()) && ok;
    ok = write(corpus.filePath(u"pdf/no-pages.pdf"_qs), StatementPdfBuilder::documentWithoutPages()) && ok;
    ok = write(corpus.filePath(u"pdf/locked.pdf"_qs), StatementPdfBuilder::passwordProtectedDocument()) && ok;

    ok = write(corpus.filePath(u"workspace/empty.json"_qs), bw::SavedState().toJson().value_or(QByteArray())) && ok;
    ok = write(corpus.filePath(u"workspace/three-transactions.json"_qs),
               bw::testing::syntheticWorkspace(3).toJson().value_or(QByteArray())) && ok;
    // The second name has quotes, which JSON must escape, and an ampersand.
    ok = write(corpus.filePath(u"workspace/index.json"_qs),
               bw::Workspace::indexToJson({{u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_qs, u"Main"_qs},
                                           {u"0E984725-C51C-4BF4-9960-E1C80E27ABA0"_qs, u"Taxes & \"Receipts\""_qs}}))
        && ok;
    return ok ? 0 : 1;
}
