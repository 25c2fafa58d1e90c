/*
 * Builds a made-up bank export row by row, with choices drawn from a fixed-seed generator, and
 * writes it out in blocks. Date and balance carry over from row to row, going back in time.
 * Because the generator's state moves on with each draw, adding, removing or reordering a draw
 * changes the rows that follow.
 */
#include "LargeBankExport.h"

#include <QByteArray>
#include <QFile>

namespace bw::testing {

namespace {

class Random
{
public:
    // Steps a linear congruential generator and keeps the top 31 bits, whose pattern is far less
    // regular than the low ones.
    quint32 next()
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return quint32(m_state >> 33);
    }
    // n must be positive: zero would divide by zero. The result lies in 0 to n - 1.
    int below(int n) { return int(next() % quint32(n)); }

private:
    quint64 m_state = 42;
};

const char *const merchants[] = {
    "SQ *BLUE MOOSE CAFE", "STARBUCKS STORE 1234", "SHELL OIL 57442", "MAVERIK #412", "WAL-MART #3021",
    "AMZN Mktp US*2K4LM9X1", "TARGET 00021", "COSTCO WHSE #0412", "TRADER JOE'S #118", "CHEVRON 0203",
    "DOORDASH*PANDA", "UBER *TRIP", "APPLE.COM/BILL", "NETFLIX.COM", "ROCKY MOUNTAIN POWER",
};
const char *const categories[] = {"Dining", "Groceries", "Fuel", "Shopping", "Utilities", "Entertainment"};

QByteArray money(qint64 cents)
{
    // The sign is handled apart because whole-unit division would lose it: -5 gives 0 and 05,
    // hence "-0.05".
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return (cents < 0 ? "-" : "") + QByteArray::number(magnitude / 100) + '.'
        + QByteArray::number(magnitude % 100).rightJustified(2, '0');
}

} // namespace

bool writeLargeBankExport(const QString &path, const LargeBankExport &shape)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Each row's balance is the one before the row above it, so the file is written from the
    // newest row down.
    QByteArray out = "Transaction ID,Posting Date,Effective Date,Transaction Type,Amount,Check Number,"
                     "Reference Number,Description,Transaction Category,Type,Balance,Memo,Extended Description\r\n";
    Random random;
    QDate day = shape.newest;
    qint64 balance = 2'500'000;
    const int rows = shape.rows;
    for (int r = 0; r < rows; ++r) {
        // With rowsPerDay at 3, one row in three on average moves back a day, possibly the first;
        // with 1, each row does.
        if (random.below(shape.rowsPerDay) == 0)
            day = day.addDays(-1);
        const bool income = random.below(12) == 0;
        // Income runs from 1500.00 to 2499.99, spending from -1.00 to -150.99.
        const qint64 cents = income ? 150'000 + random.below(100'000) : -(100 + random.below(15'000));
        const QByteArray date = day.toString(u"MM/dd/yyyy").toLatin1();
        // The bound must match the number of merchants, as the one for categories below must match
        // theirs.
        const QByteArray merchant = income ? QByteArray("PAYROLL ACME INC") : QByteArray(merchants[random.below(15)]);
        const bool check = !income && random.below(40) == 0;
        // The counter falls from `rows` to 1, so ids stay unique and the oldest row has the
        // lowest.
        out += '"' + day.toString(u"yyyyMMdd").toLatin1() + QByteArray::number(rows - r).rightJustified(7, '0') + "\",";
        out += date + ',' + (random.below(10) ? date : day.addDays(-1).toString(u"MM/dd/yyyy").toLatin1()) + ',';
        out += QByteArray(income ? "Credit" : "Debit") + ',' + money(cents) + ',';
        out += (check ? QByteArray::number(1000 + random.below(900)) : QByteArray()) + ',';
        out += (income ? QByteArray::number(88'000'000 + r) : QByteArray()) + ',';
        out += '"' + QByteArray(income ? "ACH DEPOSIT " : "POS ") + merchant + "\",";
        out += QByteArray(income ? "Income" : categories[random.below(6)]) + ',';
        out += QByteArray(income ? "ACH" : check ? "Check" : "Debit Card") + ',';
        out += money(balance) + ',';
        out += (random.below(8) == 0 ? QByteArray("Thank you") : QByteArray()) + ',';
        out += '"' + merchant + " SPRINGFIELD UT " + date.left(5) + "\"\r\n";
        // Undoes this row for the older one below: 25000.00 after a -5.00 purchase means 25005.00
        // before it.
        balance -= cents;
        // Writing out at about 1 MiB keeps memory flat however many rows are asked for.
        if (out.size() > (1 << 20)) {
            if (file.write(out) != out.size())
                return false;
            out.clear();
        }
    }
    // Writes the remainder, or just the header when there are no rows; flushing brings out errors
    // that buffering held back.
    return file.write(out) == out.size() && file.flush();
}

} // namespace bw::testing
