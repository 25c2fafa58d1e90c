// The store recategorizes every transaction after each rule change, so categorizing a whole
// workspace has to cost about what merely building the transactions' search texts costs.
// Both run here over the same 100,000 synthetic card and bank transactions.

#include "kit/Categorizer.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using bw::Categorizer;
using bw::Decimal;
using bw::Transaction;

namespace {

// Both timed passes walk a list of this size, so their millisecond figures can be compared
// directly. The loop index also feeds ids, dates and balances.
constexpr int transactionCount = 100000;

// Merchants as card statements print them; "%1" is a store number.
const char16_t *const knownMerchants[] = {
    u"SQ *BLUE MOOSE CAFE", u"STARBUCKS STORE %1", u"SHELL OIL 5744%1", u"MAVERIK #%1", u"WAL-MART #%1",
    u"WM SUPERCENTER #%1", u"AMZN Mktp US*2K4LM9X1", u"Amazon.com*RT5YH2", u"TARGET 000%1", u"COSTCO WHSE #%1",
    u"SMITHS FOOD #%1", u"WINCO FOODS #%1", u"TRADER JOE'S #%1", u"CHEVRON 020%1", u"SINCLAIR %1",
    u"MCDONALD'S F%1", u"CHICK-FIL-A #0%1", u"TACO BELL #0%1", u"TST* THE GREEN FORK BISTRO", u"DOORDASH*PANDA",
    u"UBER *TRIP", u"LYFT *RIDE SUN 10PM", u"DELTA AIR 00623%1", u"HAMPTON INN SALT LAKE", u"AIRBNB * HMQ2X",
    u"APPLE.COM/BILL", u"GOOGLE *YouTubePremium", u"NETFLIX.COM", u"SPOTIFY USA", u"ADOBE *CREATIVE CLD",
    u"VERIZON WRLS %1", u"XFINITY MOBILE", u"ROCKY MOUNTAIN POWER", u"DOMINION ENERGY UT", u"STATE FARM INSURANCE",
    u"GEICO *AUTO", u"PLANET FITNESS", u"WALGREENS #%1", u"HOME DEPOT #%1", u"LOWE'S #0%1",
    u"AUTOZONE #%1", u"JIFFY LUBE #%1", u"PAYPAL *EBAY INC", u"VENMO PAYMENT", u"ZELLE TO JANE DOE",
    u"IRS USATAXPYMT", u"UTAH DMV", u"OVERDRAFT FEE", u"NELNET LOAN PYMNT", u"AFFIRM INC",
    u"DUTCH BROS #%1", u"SWIG %1", u"FIIZ DRINKS", u"GITHUB INC", u"OPENAI *CHATGPT SUBSCR",
};

// Merchants that no default rule claims.
const char16_t *const unknownMerchants[] = {
    u"WIDGETRY SUPPLY LTD", u"BLUEBIRD BOOKSHOP %1", u"PRAIRIE YARN STUDIO", u"MOUNTAIN VIEW VETERINARY",
    u"JANE DOE", u"ACME CORP PAYROLL", u"CITY OF SPRINGFIELD WATER", u"POST OFFICE %1",
};

const char16_t *const purchaseTypes[] = {
    u"Point of Sale Withdrawal", u"Credit Card Purchase", u"Withdrawal Debit Card", u"ACH Debit",
    u"Card Purchase", u"Purchase",
};

const char16_t *const cities[] = {
    u"PROVO UT", u"SALT LAKE CTY UT", u"BOISE ID", u"DENVER CO", u"866-712-7753 CA", u"SEATTLE WA",
};

// One draw, pick, settles most of a row's shape, so its traits are correlated rather than
// independent. For example, pick 12 takes a known merchant, a city suffix, details and a negative
// amount.
QList<Transaction> syntheticTransactions()
{
    // The fixed seed gives the same rows on every run, which keeps timings comparable. Adding,
    // removing or reordering a draw below changes the rows that follow.
    QRandomGenerator random(20240514);
    QList<Transaction> list;
    list.reserve(transactionCount);
    for (int i = 0; i < transactionCount; ++i) {
        Transaction t;
        t.id = u"statement.pdf#%1"_qs.arg(i);
        // 2024 is a leap year, so offsets 0 to 365 cover it exactly, and row 366 starts again at
        // January 1.
        t.date = QDate(2024, 1, 1).addDays(i % 366);
        t.account = u"Checking (0773)"_qs;
        t.sourceFile = u"statement.pdf"_qs;
        t.balance = Decimal(1000 + i % 500);

        // The upper bound is exclusive, giving 10 to 98, always two digits.
        const QString number = QString::number(random.bounded(10, 99));
        const int pick = int(random.bounded(100));
        // Of the 100 values, 10 lead to unknown merchants, 2 to share transfers and 88 to known
        // merchants.
        if (pick < 10) {
            t.merchant = QString::fromUtf16(unknownMerchants[random.bounded(int(std::size(unknownMerchants)))]);
            // The same pick < 5 test makes the amount positive below, so deposits and only
            // deposits are credits.
            t.type = pick < 5 ? u"Deposit"_qs : u"ACH Debit"_qs;
        } else if (pick < 12) {
            t.merchant = u"From Share 09"_qs;
            t.type = u"Home Banking Transfer"_qs;
        } else {
            t.merchant = QString::fromUtf16(knownMerchants[random.bounded(int(std::size(knownMerchants)))]);
            t.type = QString::fromUtf16(purchaseTypes[random.bounded(int(std::size(purchaseTypes)))]);
        }
        // QString::arg warns when a string has no place marker, so names without one skip it.
        if (t.merchant.contains(u"%1"))
            t.merchant = t.merchant.arg(number);
        // 34 of the 100 values are multiples of 3, so about a third of the rows gain a city.
        if (pick % 3 == 0)
            t.merchant += u' ' + QString::fromUtf16(cities[random.bounded(int(std::size(cities)))]);
        if (pick % 4 == 0)
            t.details = {u"Card 1234"_qs, u"Ref %1"_qs.arg(random.bounded(100000, 999999))};
        t.amount = pick < 5 ? Decimal(random.bounded(100, 3000)) : -Decimal(random.bounded(1, 300));
        list.append(std::move(t));
    }
    return list;
}

const QList<Transaction> &transactions()
{
    // Built on the first call and then shared. Callers fetch it before their timed loop, so
    // generation isn't measured.
    static const QList<Transaction> list = syntheticTransactions();
    return list;
}

void searchTextsOnly(benchmark::State &state)
{
    const QList<Transaction> &list = transactions();
    for (auto _ : state) {
        for (const Transaction &t : list)
            benchmark::DoNotOptimize(t.searchText());
    }
    state.SetItemsProcessed(state.iterations() * list.size());
}

void categorize(benchmark::State &state)
{
    const QList<Transaction> &list = transactions();
    // Fetched outside the loop, so compiling the keywords isn't timed here; compileDefaults
    // measures that.
    const Categorizer &categorizer = Categorizer::defaultCategorizer();
    qsizetype noRule = 0;
    // An untimed pass counts the rows that end in a fallback category.
    for (const Transaction &t : list) {
        const QString category = categorizer.category(t);
        if (category == Categorizer::uncategorized || category == Categorizer::income
            || category == Categorizer::otherTransfer)
            ++noRule;
    }
    for (auto _ : state) {
        for (const Transaction &t : list)
            benchmark::DoNotOptimize(categorizer.category(t));
    }
    state.SetItemsProcessed(state.iterations() * list.size());
    // A fraction from 0 to 1, not a percentage.
    state.counters["no_rule_share"] = double(noRule) / double(list.size());
}

// A new categorizer is made at every rule change: compiling the 353 default keywords.
void compileDefaults(benchmark::State &state)
{
    // Each iteration also pays for obtaining the default rules and destroying the temporary
    // categorizer.
    for (auto _ : state)
        benchmark::DoNotOptimize(Categorizer(Categorizer::defaultRules()));
}

} // namespace

BENCHMARK(searchTextsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(categorize)->Unit(benchmark::kMillisecond);
BENCHMARK(compileDefaults)->Unit(benchmark::kMicrosecond);

// The generated main creates no Qt application object, so the code measured here must work without
// one.
BENCHMARK_MAIN();
