/*
 * Builds reproducible store states filled with made-up bank transactions. One seeded generator
 * loop makes the rows, and three entry points shape its result: as generated, sorted by date and
 * source, or laid out statement after statement with ids, overrides, check marks and source
 * records added. The fixed lists supply text, and the seeded random draws and the row number
 * decide the rest, so equal arguments give equal data.
 */
#include "SyntheticWorkspace.h"

#include "store/ContentIds.h"

#include <QRandomGenerator>
#include <QTimeZone>

#include <algorithm>
#include <iterator>

namespace bw::testing {

namespace {

// An entry with %1 gets a two-digit number in generate(); the others are used as they stand.
const char16_t *const merchants[] = {
    u"SQ *BLUE MOOSE CAFE",   u"STARBUCKS STORE %1",  u"SHELL OIL 5744%1",       u"MAVERIK #%1",
    u"WAL-MART #%1",          u"AMZN Mktp US*2K4LM9X1", u"TARGET 000%1",         u"COSTCO WHSE #%1",
    u"SMITHS FOOD #%1",       u"TRADER JOE'S #%1",    u"CHEVRON 020%1",          u"MCDONALD'S F%1",
    u"DOORDASH*PANDA",        u"UBER *TRIP",          u"DELTA AIR 00623%1",      u"NETFLIX.COM",
    u"SPOTIFY USA",           u"VERIZON WRLS %1",     u"ROCKY MOUNTAIN POWER",   u"STATE FARM INSURANCE",
    u"HOME DEPOT #%1",        u"WIDGETRY SUPPLY LTD", u"BLUEBIRD BOOKSHOP %1",   u"PEPPERCORN & SAGE BISTRO",
};

const char16_t *const incomeMerchants[] = {u"ACME CORP PAYROLL", u"INTEREST PAYMENT", u"VENMO CASHOUT"};

const char16_t *const types[] = {
    u"Point of Sale Withdrawal", u"Withdrawal Debit Card", u"ACH Debit", u"Card Purchase",
};

struct Account
{
    const char16_t *institution;
    const char16_t *name;
};

const Account accounts[] = {
    {u"MACU", u"Checking (0773)"}, {u"MACU", u"Savings (0001)"}, {u"Apple Card", u"Apple Card"},
    {u"Self", u"Self Visa (4321)"}, {u"Home CU", u"Joint Checking (5520)"},
};

// Taking the array by reference lets the compiler deduce N, so a list can grow without a separate
// count.
template<typename T, size_t N>
const T &pick(QRandomGenerator &random, const T (&list)[N])
{
    // The upper bound is exclusive, so the index stays within 0 to N - 1.
    return list[random.bounded(int(N))];
}

Decimal cents(int value)
{
    return Decimal(value) / Decimal(100);
}

// Where a generated transaction comes from: an account and a day drawn at random with one
// statement per account and month, or (perStatement > 0) statement after statement.
struct Placing
{
    // Zero selects the random placement.
    int perStatement = 0;
};

// All rows draw from one generator in sequence, so adding, removing or reordering a draw changes
// the data that follows for a given seed.
SavedState generate(int count, quint32 seed, Placing placing)
{
    QRandomGenerator random(seed);
    SavedState state;
    state.transactions.reserve(count);
    for (int i = 0; i < count; ++i) {
        Transaction t;
        if (placing.perStatement > 0) {
            const int file = i / placing.perStatement;
            const Account &account = accounts[file % int(std::size(accounts))];
            // Dates rise evenly with i over 1095 days: row 500 of 1000 falls 547 days after the
            // start. The 64-bit product keeps large counts from overflowing.
            t.date = QDate(2022, 1, 1).addDays(qint64(i) * 3 * 365 / count);
            t.account = QString::fromUtf16(account.name);
            t.institution = QString::fromUtf16(account.institution);
            t.sourceFile = QStringLiteral("Statement %1.pdf").arg(file);
        } else {
            const Account &account = pick(random, accounts);
            t.date = QDate(2022, 1, 1).addDays(random.bounded(3 * 365));
            t.account = QString::fromUtf16(account.name);
            t.institution = QString::fromUtf16(account.institution);
            t.sourceFile = QStringLiteral("%1 %2.pdf").arg(t.account, t.date.toString(u"yyyy-MM"));
        }
        t.page = 1 + random.bounded(4);
        const bool income = i % 17 == 0;
        t.merchant = QString::fromUtf16(income ? pick(random, incomeMerchants) : pick(random, merchants));
        // Numbers run from 10 to 98, and names without a placeholder use no draw.
        if (t.merchant.contains(u"%1"))
            t.merchant = t.merchant.arg(random.bounded(10, 99));
        t.type = income ? QStringLiteral("Deposit") : QString::fromUtf16(pick(random, types));
        if (i % 4 == 0)
            t.details = {QStringLiteral("Card 1234"), QStringLiteral("Ref %1").arg(random.bounded(100000, 999999))};
        // Draws 1.00 to 299.99; income is then multiplied by 8 and everything else becomes
        // negative.
        t.amount = cents(int(random.bounded(100, 30000)));
        if (income)
            t.amount = t.amount * Decimal(8);
        else
            t.amount = -t.amount;
        t.balance = Decimal(1000) + cents(int(random.bounded(0, 500000)));
        // The row number keeps ids unique when rows share a source file.
        t.id = QStringLiteral("%1#%2").arg(t.sourceFile).arg(i);
        state.sources.insert(t.sourceFile, QStringLiteral("/statements/") + t.sourceFile);
        state.transactions.append(std::move(t));
    }
    return state;
}

} // namespace

SavedState syntheticWorkspace(int count, quint32 seed)
{
    return generate(count, seed, {});
}

SavedState storedSyntheticWorkspace(int count, quint32 seed)
{
    SavedState state = generate(count, seed, {});
    // Stability keeps rows with the same date and source in generated order, so the result is
    // repeatable.
    std::stable_sort(state.transactions.begin(), state.transactions.end(), [](const Transaction &a, const Transaction &b) {
        if (a.date != b.date)
            return a.date < b.date;
        return a.sourceFile < b.sourceFile;
    });
    return state;
}

SavedState importedWorkspace(int count, ImportedShape shape, quint32 seed)
{
    // Zero would switch generate() to random placement and stop the statement loop below from
    // advancing.
    shape.perStatement = std::max(1, shape.perStatement);
    SavedState state = generate(count, seed, {shape.perStatement});
    // This must come before the overrides and check marks, which are keyed by the final ids.
    reassignIDs(state);
    const QList<Transaction> &all = state.transactions;
    // Spaces the choices evenly: with 10000 rows and 2000 overrides, k = 3 lands on row 15. An
    // empty workspace never enters the loop.
    for (int k = 0; k < shape.overrides && k < count; ++k)
        state.overrides.insert(all[qint64(k) * count / shape.overrides].id, QStringLiteral("Chosen %1").arg(k % 25));
    for (int k = 0; k < shape.checked && k < count; ++k)
        state.checked.insert(all[qint64(k) * count / shape.checked].id);
    for (qsizetype first = 0; first < all.size(); first += shape.perStatement) {
        // The final statement may be short: 1200 rows in statements of 500 leave rows 1000 to
        // 1199, a count of 200.
        const qsizetype last = std::min(all.size(), first + shape.perStatement) - 1;
        SourceInfo info;
        info.count = int(last - first + 1);
        info.accounts = {all[first].account};
        info.checkedAt = QDateTime(QDate(2024, 6, 1), QTime(12, 0, 0, 125), QTimeZone::utc());
        // Rows within a statement are in date order, so its first and last rows bound the period.
        info.periodStart = all[first].date;
        info.periodEnd = all[last].date;
        info.fileHash = QString(64, u'c');
        state.sourceInfo.insert(all[first].sourceFile, info);
    }
    return state;
}

} // namespace bw::testing
