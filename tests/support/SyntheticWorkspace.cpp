#include "SyntheticWorkspace.h"

#include <QRandomGenerator>

#include <iterator>

namespace bw::testing {

namespace {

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

template<typename T, size_t N>
const T &pick(QRandomGenerator &random, const T (&list)[N])
{
    return list[random.bounded(int(N))];
}

Decimal cents(int value)
{
    return Decimal(value) / Decimal(100);
}

} // namespace

SavedState syntheticWorkspace(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    SavedState state;
    state.transactions.reserve(count);
    for (int i = 0; i < count; ++i) {
        const Account &account = pick(random, accounts);
        Transaction t;
        t.date = QDate(2022, 1, 1).addDays(random.bounded(3 * 365));
        t.account = QString::fromUtf16(account.name);
        t.institution = QString::fromUtf16(account.institution);
        t.sourceFile = QStringLiteral("%1 %2.pdf").arg(t.account, t.date.toString(u"yyyy-MM"));
        t.page = 1 + random.bounded(4);
        const bool income = i % 17 == 0;
        t.merchant = QString::fromUtf16(income ? pick(random, incomeMerchants) : pick(random, merchants));
        if (t.merchant.contains(u"%1"))
            t.merchant = t.merchant.arg(random.bounded(10, 99));
        t.type = income ? QStringLiteral("Deposit") : QString::fromUtf16(pick(random, types));
        if (i % 4 == 0)
            t.details = {QStringLiteral("Card 1234"), QStringLiteral("Ref %1").arg(random.bounded(100000, 999999))};
        t.amount = cents(int(random.bounded(100, 30000)));
        if (income)
            t.amount = t.amount * Decimal(8);
        else
            t.amount = -t.amount;
        t.balance = Decimal(1000) + cents(int(random.bounded(0, 500000)));
        t.id = QStringLiteral("%1#%2").arg(t.sourceFile).arg(i);
        state.sources.insert(t.sourceFile, QStringLiteral("/statements/") + t.sourceFile);
        state.transactions.append(std::move(t));
    }
    return state;
}

} // namespace bw::testing
