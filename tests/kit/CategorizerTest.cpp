/*
 * Checks how a transaction gets its category: transfers between own accounts come before the
 * keyword rules, the rules are tried in their order, and fixed categories catch what no rule
 * finds. The keyword matcher is tested twice, against a table of cases and against
 * ReferenceCategorizer, a slow but plain version built from regular expressions, on random texts
 * with a fixed seed. The remaining tests cover the default rules, merging them into a user's own,
 * marking keywords as prefixes from past transactions, and the JSON form of a rule. The
 * transactions come from purchase(), whose merchant, type and details all end up in the searched
 * text.
 */
#include "kit/Categorizer.h"
#include "kit/Json.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

using bw::Categorizer;
using bw::CategoryRule;
using bw::Decimal;
using bw::Transaction;

namespace {

// The type is part of the searched text, so a test that needs full control over that text passes
// an empty one.
Transaction purchase(const QString &merchant, const QString &type = u"Withdrawal"_qs, const char *amount = "-12.50",
                     const QStringList &details = {})
{
    Transaction t;
    // The id, date, balance and account are the same for all, so two transactions made here differ
    // only by the arguments.
    t.id = u"statement.pdf#1"_qs;
    t.date = QDate(2024, 5, 14);
    // The optional is dereferenced without a check, so the amount passed in must be a readable
    // number.
    t.amount = *Decimal::fromString(QString::fromLatin1(amount));
    t.balance = *Decimal::fromString(u"812.04"_qs);
    t.account = u"Checking (0773)"_qs;
    t.type = type;
    t.details = details;
    t.merchant = merchant;
    t.sourceFile = u"statement.pdf"_qs;
    return t;
}

// Each rule built here gets an id of its own, so two lists made from the same arguments are not
// equal. A test that compares rules has to keep the list.
QList<CategoryRule> rulesOf(std::initializer_list<std::pair<QString, QStringList>> list)
{
    QList<CategoryRule> rules;
    for (const auto &[category, keywords] : list)
        rules.append(CategoryRule(category, keywords));
    return rules;
}

// The plain reading of the keyword rules: one regular expression per keyword, tried rule by
// rule. The categorizer must agree with it on every text.
class ReferenceCategorizer
{
public:
    // Turns each keyword into a pattern once, so that ruleCategory() only has to run them.
    explicit ReferenceCategorizer(const QList<CategoryRule> &rules)
    {
        for (const CategoryRule &rule : rules) {
            QList<QRegularExpression> patterns;
            for (const QString &keyword : rule.keywords) {
                QString core = keyword;
                // Blanks and tabs are the only characters trimmed; other white space stays part of
                // the keyword.
                while (core.startsWith(u' ') || core.startsWith(u'\t'))
                    core.remove(0, 1);
                while (core.endsWith(u' ') || core.endsWith(u'\t'))
                    core.chop(1);
                // One star at most is taken off: AB** becomes the literal AB* with an open end,
                // which finds AB*CD but not AB CD.
                const bool prefix = core.endsWith(u'*');
                if (prefix) {
                    core.chop(1);
                    // Blanks before the star go too, so "AB *" becomes AB with an open end and
                    // finds ABC.
                    while (core.endsWith(u' ') || core.endsWith(u'\t'))
                        core.chop(1);
                }
                // Without this a lone star would leave just the look-behind, which succeeds at the
                // start of any text, and the rule would catch everything.
                if (core.isEmpty())
                    continue;
                // The characters on both sides are tested for ASCII letters and digits only, so in
                // CAFÉ the É ends the word CAF. Escaping keeps a star or dot inside the keyword
                // literal. Upper-casing comes first because the searched text is upper case, and
                // it turns straße into STRASSE.
                patterns.append(QRegularExpression(u"(?<![A-Z0-9])"_qs + QRegularExpression::escape(core.toUpper())
                                                   + (prefix ? QString() : u"(?![A-Z0-9])"_qs)));
            }
            // A rule without patterns is kept as well; it just finds nothing.
            m_entries.append({rule.category, patterns});
        }
    }

    // The rules form the outer loop, so an earlier rule that matches anywhere in the text beats a
    // later one that matches nearer the start. No value means that no rule matched. The text has
    // to be upper case already.
    std::optional<QString> ruleCategory(const QString &searchText) const
    {
        for (const auto &[category, patterns] : m_entries) {
            for (const QRegularExpression &re : patterns) {
                if (re.match(searchText).hasMatch())
                    return category;
            }
        }
        return std::nullopt;
    }

private:
    QList<std::pair<QString, QList<QRegularExpression>>> m_entries;
};

struct KeywordCase
{
    QString keyword;
    QString text;
    bool matches;
};

} // namespace

TEST(Categorizer, KeywordsMatchWholeWordsOrWordStarts)
{
    const KeywordCase cases[] = {
        {u"INN"_qs, u"HOLIDAY INN EXPRESS"_qs, true},
        {u"INN"_qs, u"INN#0042"_qs, true},
        {u"INN"_qs, u"WINNER"_qs, false},
        {u"INN"_qs, u"INNOVATE"_qs, false},
        {u"RESTA*"_qs, u"RESTAURANT"_qs, true},
        {u"RESTA*"_qs, u"RESTA 12"_qs, true},
        {u"RESTA*"_qs, u"ARESTA"_qs, false},
        // a star inside a keyword is literal
        {u"MED*SELECT"_qs, u"MED*SELECT PREMIUM"_qs, true},
        {u"MED*SELECT"_qs, u"MEDSELECT"_qs, false},
        {u"MED*SELECT"_qs, u"MED SELECT"_qs, false},
        {u"MED*SELECT"_qs, u"MED*SELECTED"_qs, false},
        // only the last star marks a prefix
        {u"AB**"_qs, u"AB*CD"_qs, true},
        {u"AB**"_qs, u"AB CD"_qs, false},
        {u"AB**"_qs, u"XAB*CD"_qs, false},
        {u"AB *"_qs, u"ABC"_qs, true},
        // case and surrounding blanks and tabs do not count; the text is upper case
        {u"Loan Pmt"_qs, u"loan pmt 0042"_qs, true},
        {u" starbucks\t"_qs, u"Starbucks Store 12"_qs, true},
        {u"straße"_qs, u"Strasse Deli"_qs, true},
        // only ASCII letters and digits join a word
        {u"CAF"_qs, u"CAFÉ"_qs, true},
        {u"CAFE"_qs, u"ÉCAFE"_qs, true},
        {u"BP"_qs, u"BP#123"_qs, true},
        {u"BP"_qs, u"BP123"_qs, false},
        {u"BP"_qs, u"1BP"_qs, false},
        {u"BP"_qs, u"BP_1"_qs, true},
        {u"INN"_qs, u"X\nINN"_qs, true},
        // every other character stands for itself
        {u"MR. COOPER"_qs, u"MRX COOPER"_qs, false},
        {u"MR. COOPER"_qs, u"PAY MR. COOPER"_qs, true},
        {u"AT&T"_qs, u"AT&T BILL"_qs, true},
        {u"(X)+"_qs, u"A (X)+ B"_qs, true},
        // keywords that are empty once trimmed find nothing
        {u"   "_qs, u"ANYTHING"_qs, false},
        {u"*"_qs, u"ANYTHING"_qs, false},
        {u" \t* "_qs, u"ANYTHING"_qs, false},
    };
    for (const KeywordCase &c : cases) {
        const CategoryRule rule(u"Test"_qs, {c.keyword});
        // The searched text also holds the type Withdrawal, in which none of these keywords is
        // found, so the outcome depends on the text of the case.
        const Transaction t = purchase(c.text);
        const std::string hint = (c.keyword + u" in "_qs + c.text).toStdString();
        // matches() and category() are two ways into the matcher, and with a single rule they have
        // to agree.
        EXPECT_EQ(Categorizer::matches(rule, {t}).size(), c.matches ? 1 : 0) << hint;
        EXPECT_EQ(Categorizer({rule}).category(t) == u"Test"_qs, c.matches) << hint;
    }
}

TEST(Categorizer, DecidesInOrder)
{
    struct Case
    {
        const char *what;
        QList<CategoryRule> rules;
        Transaction transaction;
        QString category;
    };
    // The rules overlap. CARWASH is found only by CAR* of the second rule, while CAR WASH is found
    // by the second and the third. In WASH CARWASH the third rule matches first in the text, yet
    // the second must win.
    const auto rules = rulesOf({{u"Coffee"_qs, {u"STARBUCKS"_qs}}, {u"Car"_qs, {u"CAR WASH"_qs, u"CAR*"_qs}},
                                {u"Wash"_qs, {u"CAR"_qs, u"WASH"_qs}}});
    // The share to loan wording is read strictly: S1 and S12 are shares but S1234 is not, and
    // neither the S nor the loan number may be joined to further letters. It may stand in the type
    // as well as in the merchant. A zero amount does not count as money in, even with the type
    // Deposit.
    const Case cases[] = {
        {"own transfer before any rule", rules, purchase(u"STARBUCKS"_qs, u"Credit Card Payment"_qs),
         Categorizer::ownTransfer},
        {"own transfer by type wording", rules, purchase(u"STARBUCKS"_qs, u"Home Banking Transfer To Share 09"_qs),
         Categorizer::ownTransfer},
        {"first rule wins, not the first place in the text", rules, purchase(u"CAR WASH STARBUCKS"_qs),
         u"Coffee"_qs},
        {"a later rule's shorter keyword does not hide an earlier rule", rules, purchase(u"WASH CARWASH"_qs),
         u"Car"_qs},
        {"the later rule when the earlier does not match", rules, purchase(u"SUPER WASH"_qs), u"Wash"_qs},
        {"share to loan", rules, purchase(u"XFER S12 TO L3"_qs), Categorizer::loans},
        {"share to loan at the very start", rules, purchase(u""_qs, u"S1 TO L1"_qs), Categorizer::loans},
        {"four share digits are no share", rules, purchase(u"XFER S1234 TO L1"_qs, u"ACH Debit"_qs),
         Categorizer::uncategorized},
        {"a share number inside a word", rules, purchase(u"XFER AS12 TO L3"_qs, u"ACH Debit"_qs),
         Categorizer::uncategorized},
        {"a loan number running on", rules, purchase(u"XFER S12 TO L3X"_qs, u"ACH Debit"_qs),
         Categorizer::uncategorized},
        {"other transfer even for money in", rules, purchase(u"JANE DOE"_qs, u"ACH Transfer"_qs, "250"),
         Categorizer::otherTransfer},
        {"transfer in any case", rules, purchase(u"JANE DOE"_qs, u"online transfer"_qs, "-5"),
         Categorizer::otherTransfer},
        {"money in", rules, purchase(u"EMPLOYER PAYROLL"_qs, u"Deposit"_qs, "1500.00"), Categorizer::income},
        {"money out", rules, purchase(u"CORNER KIOSK"_qs, u"Withdrawal"_qs, "-3.00"), Categorizer::uncategorized},
        {"zero amount", rules, purchase(u"CORNER KIOSK"_qs, u"Deposit"_qs, "0"), Categorizer::uncategorized},
        {"detail lines are searched", rules, purchase(u"POS 1234"_qs, u"Withdrawal"_qs, "-4", {u"Starbucks 77"_qs}),
         u"Coffee"_qs},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Categorizer(c.rules).category(c.transaction), c.category) << c.what;
}

TEST(Categorizer, RuleWithoutUsableKeywordsKeepsItsPlace)
{
    const auto rules = rulesOf({{u"Nothing"_qs, {u"  "_qs, u"*"_qs}}, {u"Food"_qs, {u"TACO"_qs}}});
    const Categorizer categorizer(rules);
    // rules() gives back the rules as they were passed in, including the keywords that can find
    // nothing.
    ASSERT_EQ(categorizer.rules(), rules);
    // A lone star neither catches everything nor stands for the star in this text, so the first
    // rule is passed over and Food is reached.
    EXPECT_EQ(categorizer.category(purchase(u"TACO TIME *"_qs)), u"Food"_qs);
    EXPECT_TRUE(Categorizer::matches(rules.first(), {purchase(u"ANYTHING *"_qs)}).isEmpty());
}

TEST(Categorizer, MatchesKeepsTheGivenOrder)
{
    const CategoryRule rule(u"Coffee"_qs, {u"JAVA"_qs, u"BREW*"_qs});
    const QList<Transaction> all = {purchase(u"BREWHOUSE"_qs), purchase(u"JAVASCRIPT BOOK"_qs),
                                    purchase(u"JAVA HUT"_qs), purchase(u"MICROBREW"_qs)};
    const QList<Transaction> found = Categorizer::matches(rule, all);
    // BREW* finds BREWHOUSE and JAVA finds JAVA HUT, listed in the order of the transactions and
    // not of the keywords. JAVASCRIPT runs on after a whole-word keyword, and in MICROBREW the
    // prefix does not begin a word.
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0], all[0]);
    EXPECT_EQ(found[1], all[2]);
}

// The one-pass matcher against one regular expression per keyword, over texts built from
// every default keyword with neighbours that do and do not break a word.
TEST(Categorizer, AgreesWithOnePatternPerKeyword)
{
    const QList<CategoryRule> &rules = Categorizer::defaultRules();
    const ReferenceCategorizer reference(rules);
    const Categorizer &categorizer = Categorizer::defaultCategorizer();

    // The closing star is a marker and not text to be found, so it is cut off before the keywords
    // are used as building blocks.
    QStringList keywords;
    for (const CategoryRule &rule : rules) {
        for (const QString &keyword : rule.keywords)
            keywords.append(keyword.endsWith(u'*') ? keyword.chopped(1) : keyword);
    }
    const QStringList before = {u""_qs, u"X"_qs, u"7"_qs, u" "_qs, u"*"_qs, u"É"_qs, u"#"_qs};
    const QStringList after = {u""_qs, u"S"_qs, u"9"_qs, u" "_qs, u"'S"_qs, u"É"_qs, u"-"_qs, u"ING"_qs};

    // The fixed seed gives the same texts on every run, so a mismatch can be reproduced.
    QRandomGenerator random(20240514);
    int checked = 0;
    int ruleHits = 0;
    for (int i = 0; i < 10000; ++i) {
        QString merchant;
        const int words = 1 + int(random.bounded(3));
        for (int w = 0; w < words; ++w) {
            merchant += before.at(random.bounded(before.size()));
            QString keyword = keywords.at(random.bounded(keywords.size()));
            // sometimes only the start of a keyword, so that walks end half-way
            if (random.bounded(4) == 0 && keyword.size() > 2)
                keyword.truncate(1 + random.bounded(keyword.size() - 1));
            // A shortened keyword of five letters keeps 1 to 4 of them, so it is not the whole
            // keyword any more.
            merchant += keyword;
            merchant += after.at(random.bounded(after.size()));
            merchant += u' ';
        }
        const Transaction t = purchase(merchant);
        const QString text = t.searchText();
        const std::optional<QString> expected = reference.ruleCategory(text);
        // The search text is passed in so that both sides judge the very same string.
        const QString got = categorizer.category(t, text);
        if (expected) {
            ++ruleHits;
            EXPECT_EQ(got, *expected) << text.toStdString();
        } else {
            // The type is Withdrawal and the amount -12.50, so where no rule matches neither
            // income nor a transfer is expected, only the last fallback.
            EXPECT_EQ(got, Categorizer::uncategorized) << text.toStdString();
        }
        ++checked;
    }
    EXPECT_EQ(checked, 10000);
    EXPECT_GT(ruleHits, 5000);   // both outcomes are well represented
    EXPECT_LT(ruleHits, 9500);
}

TEST(Categorizer, DefaultRules)
{
    const QList<CategoryRule> &rules = Categorizer::defaultRules();
    // The number of rules, the places of some of them and the keyword total are fixed here.
    // Adding, removing or moving a default rule means updating these figures and the indexes used
    // in the merge tests below.
    ASSERT_EQ(rules.size(), 18);
    EXPECT_EQ(rules.at(0).category, u"Bank Fees"_qs);
    EXPECT_EQ(rules.at(1).category, Categorizer::loans);
    EXPECT_EQ(rules.at(17).category, u"Government & Taxes"_qs);

    qsizetype keywordCount = 0;
    // Both sets run across all the rules: a comparison form may not occur twice even in two
    // different rules, and no two rules may share an id.
    QSet<QString> forms;
    QSet<QUuid> ids;
    for (const CategoryRule &rule : rules) {
        keywordCount += rule.keywords.size();
        ids.insert(rule.id);
        for (const QString &keyword : rule.keywords) {
            const QString form = Categorizer::comparisonForm(keyword);
            EXPECT_FALSE(form.isEmpty()) << keyword.toStdString();
            EXPECT_FALSE(forms.contains(form)) << "shared comparison form: " << keyword.toStdString();
            forms.insert(form);
        }
    }
    EXPECT_EQ(keywordCount, 353);
    EXPECT_EQ(ids.size(), 18);

    // built once: the same rules with the same ids on every use, from any thread
    QList<CategoryRule> fromOtherThread;
    QThread *thread = QThread::create([&] { fromOtherThread = Categorizer::defaultRules(); });
    thread->start();
    // The other thread writes the list through a reference, so it must have finished before the
    // list is read. Deleting a QThread that is still running would also bring the program down.
    thread->wait();
    delete thread;
    // Rules compare by id too, so this fails if a second thread gets a freshly built list with the
    // same keywords.
    EXPECT_EQ(fromOtherThread, rules);
    // The same address shows that callers share one list instead of each getting a copy.
    EXPECT_EQ(&Categorizer::defaultRules(), &rules);
    EXPECT_EQ(Categorizer::defaultCategorizer().rules(), rules);
}

TEST(Categorizer, DefaultCategories)
{
    struct Case
    {
        QString merchant;
        QString category;
    };
    // The order of the default rules shows in the results: Bank Fees is the first rule, so NSF
    // decides MEDICAL CENTER NSF. Whole-word matching shows in SHELL, which finds SHELL OIL but
    // not SHELLFISH.
    const Case cases[] = {
        {u"SQ *BLUE MOOSE CAFE"_qs, u"Restaurants & Fast Food"_qs},
        {u"SHELL OIL 57444"_qs, u"Gas & Fuel"_qs},
        {u"SHELLFISH SHACK"_qs, Categorizer::uncategorized},
        {u"APPLE.COM/BILL 866-712-7753 CA"_qs, u"Software & Online Services"_qs},
        {u"Hotels.com 72837462"_qs, u"Hotels & Lodging"_qs},
        {u"MEDICAL CENTER NSF"_qs, u"Bank Fees"_qs},
        {u"Venmo *Jane"_qs, u"Venmo / Cash App / Apple Cash"_qs},
        {u"INTERMOUNTAIN GAS CO"_qs, u"Gas & Fuel"_qs},   // "GAS" of an earlier rule
        {u"PLANET FITNESS"_qs, u"Health & Fitness"_qs},
        {u"WIDGETRY SUPPLY LTD"_qs, Categorizer::uncategorized},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Categorizer::defaultCategorizer().category(purchase(c.merchant)), c.category)
            << c.merchant.toStdString();
}

TEST(Categorizer, MergeDefaults)
{
    const QList<CategoryRule> &defaults = Categorizer::defaultRules();
    // Merging into an empty list gives the defaults with their own ids, and merging them into
    // themselves adds nothing, so the merge can be repeated.
    EXPECT_EQ(Categorizer::mergeDefaults({}), defaults);
    EXPECT_EQ(Categorizer::mergeDefaults(defaults), defaults);

    // Same comparison form: no second copy; the other keywords arrive in their own order.
    const CategoryRule own(u"Bank Fees"_qs, {u"overdraft"_qs});
    const CategoryRule otherCase(u"bank fees"_qs, {u"NSF"_qs});
    const CategoryRule mine(u"Pets"_qs, {u"PETCO"_qs});
    const QList<CategoryRule> merged = Categorizer::mergeDefaults({mine, otherCase, own});
    // Three given rules and 17 of the 18 defaults: only the default Bank Fees meets a rule with
    // exactly its name and is merged into it.
    ASSERT_EQ(merged.size(), 3 + 17);
    EXPECT_EQ(merged.at(0), mine);
    EXPECT_EQ(merged.at(1), otherCase);
    // The user's rule keeps its id, so anything that refers to it by id still finds it after the
    // merge.
    EXPECT_EQ(merged.at(2).id, own.id);
    QStringList expected = defaults.at(0).keywords;
    // The default Overdraft* and the user's overdraft have the same comparison form, so the
    // default is left out and the user's spelling stays in front without a star. The check holds
    // the position, as removeAt(2) relies on it.
    ASSERT_EQ(expected.at(2), u"Overdraft*"_qs);
    expected.removeAt(2);
    expected.prepend(u"overdraft"_qs);
    EXPECT_EQ(merged.at(2).keywords, expected);
    // One default keyword is left out and one of the user's stands in, so the total stays that of
    // the default rule, 12.
    EXPECT_EQ(merged.at(2).keywords.size(), 12);
    // the missing defaults come after, in default order, each as itself
    EXPECT_EQ(merged.at(3), defaults.at(1));
    EXPECT_EQ(merged.last(), defaults.last());

    // A category spelled differently is another category: the default rule is appended.
    const QList<CategoryRule> onlyOtherCase = Categorizer::mergeDefaults({otherCase});
    EXPECT_EQ(onlyOtherCase.at(0), otherCase);
    EXPECT_EQ(onlyOtherCase.at(1), defaults.at(0));
}

TEST(Categorizer, MergeDefaultsTargetsTheFullestRuleOfTheName)
{
    // The made-up names STORE0, STORE1 and so on share no comparison form with a default keyword,
    // so the whole default list is added to the rule that is chosen.
    const auto groceries = [](int count) {
        QStringList keywords;
        for (int i = 0; i < count; ++i)
            keywords.append(u"STORE%1"_qs.arg(i));
        return CategoryRule(u"Groceries"_qs, keywords);
    };
    struct Case
    {
        int first;
        int second;
        // The index of the rule that should receive the default keywords.
        int target;
    };
    // The rule with more keywords is chosen wherever it stands, and with 4 against 4 the first one
    // is.
    const Case cases[] = {{3, 5, 1}, {5, 3, 0}, {4, 4, 0}};
    // Index 9 has to be the default rule named Groceries, or the number of keywords expected below
    // would be wrong.
    const qsizetype defaultCount = Categorizer::defaultRules().at(9).keywords.size();
    for (const Case &c : cases) {
        const QList<CategoryRule> given = {groceries(c.first), groceries(c.second)};
        const QList<CategoryRule> merged = Categorizer::mergeDefaults(given);
        // With two rules the other index is 1 - target: 1 for 0, and 0 for 1.
        const int other = 1 - c.target;
        // The rule that was not chosen must come through unchanged, keywords and id alike.
        EXPECT_EQ(merged.at(other), given.at(other));
        EXPECT_EQ(merged.at(c.target).id, given.at(c.target).id);
        EXPECT_EQ(merged.at(c.target).keywords.size(), given.at(c.target).keywords.size() + defaultCount)
            << c.first << " and " << c.second;
    }
}

TEST(Categorizer, MarkPrefixKeywords)
{
    struct Case
    {
        QString keyword;
        QStringList merchants;
        // The keyword as it should stand afterwards. It gains a star when some text has it at the
        // start of a word with a letter or digit right behind it, as CAFE in CAFERIO. DELI, SHELL,
        // car w, CANVA and TST stay plain although their texts run on in the same way.
        QString result;
    };
    // Each merchant is one transaction of empty type; the search texts are joined by line feeds.
    const Case cases[] = {
        {u"CAFE"_qs, {u"BLUE SKY"_qs, u"CAFERIO GRILL"_qs}, u"CAFE*"_qs},
        {u" caffe "_qs, {u"CAFFEINE BAR"_qs}, u"caffe*"_qs},
        {u" caffe "_qs, {u"CAFFE NERO"_qs}, u" caffe "_qs},       // unchanged stays untrimmed
        {u"CAFE"_qs, {u"XCAFERIO"_qs}, u"CAFE"_qs},               // not at a word start
        {u"CAFE"_qs, {u"XCAFE CAFE1"_qs}, u"CAFE*"_qs},           // a later occurrence counts
        {u"DELI"_qs, {u"DELIVERY"_qs}, u"DELI"_qs},
        {u"SHELL"_qs, {u"SHELLFISH"_qs}, u"SHELL"_qs},
        {u"car w"_qs, {u"CAR WASH"_qs}, u"car w"_qs},
        {u"CANVA"_qs, {u"CANVAS SHOP"_qs}, u"CANVA"_qs},
        {u"TST"_qs, {u"TSTX"_qs}, u"TST"_qs},
        {u"HOTEL*"_qs, {u"HOTELS"_qs}, u"HOTEL*"_qs},
        {u"MED*SELECT"_qs, {u"MED*SELECTHEALTH"_qs}, u"MED*SELECT*"_qs},
    };
    for (const Case &c : cases) {
        QList<Transaction> transactions;
        for (const QString &merchant : c.merchants)
            transactions.append(purchase(merchant, u""_qs));
        // The rule Other and the keyword KEEP occur in none of the texts, so they must come back
        // as they were, in their places.
        const QList<CategoryRule> rules = {CategoryRule(u"Other"_qs, {u"TACO"_qs}),
                                           CategoryRule(u"Test"_qs, {u"KEEP"_qs, c.keyword})};
        const QList<CategoryRule> marked = Categorizer::markPrefixKeywords(rules, transactions);
        ASSERT_EQ(marked.size(), 2);
        EXPECT_EQ(marked.at(0), rules.at(0));
        EXPECT_EQ(marked.at(1).id, rules.at(1).id);
        EXPECT_EQ(marked.at(1).category, rules.at(1).category);
        EXPECT_EQ(marked.at(1).keywords, QStringList({u"KEEP"_qs, c.result})) << c.keyword.toStdString();
    }
    const QList<CategoryRule> rules = {CategoryRule(u"Test"_qs, {u"CAFE"_qs})};
    // Without transactions there is nothing to show that a keyword is a prefix, so the rules come
    // back as given.
    EXPECT_EQ(Categorizer::markPrefixKeywords(rules, {}), rules);
    // One transaction's text ends with the keyword and the next one's begins with a letter:
    // the texts do not run together into a longer word.
    const QList<Transaction> touching = {purchase(u"BLUE CAFE"_qs, u""_qs), purchase(u""_qs, u"RIO"_qs)};
    // These two checks guard the set-up: only when one text ends in CAFE and the next begins with
    // RIO would joining them directly give CAFERIO and wrongly earn the star.
    ASSERT_TRUE(touching.at(0).searchText().endsWith(u"CAFE"));
    ASSERT_TRUE(touching.at(1).searchText().startsWith(u"RIO"));
    EXPECT_EQ(Categorizer::markPrefixKeywords(rules, touching), rules);
}

TEST(CategoryRule, Json)
{
    // The id is given in lower case and written in upper case below; both spell the same value.
    const QUuid id = QUuid::fromString(u"0f0e1d2c-3b4a-5968-8776-a5b4c3d2e1f0"_qs);
    const CategoryRule rule(id, u"Coffee & Drinks"_qs, {u"BREW*"_qs, u"Java \"Hut\""_qs});

    bw::JsonWriter writer;
    rule.writeJson(writer);
    ASSERT_TRUE(writer.ok());
    // The keys are written in alphabetical order, and the quotation marks inside a keyword are
    // escaped.
    EXPECT_EQ(writer.result(),
              QByteArray(R"({"category":"Coffee & Drinks","id":"0F0E1D2C-3B4A-5968-8776-A5B4C3D2E1F0",)"
                         R"("keywords":["BREW*","Java \"Hut\""]})"));

    const auto readBack = bw::JsonValue::parse(writer.result());
    ASSERT_TRUE(readBack);
    EXPECT_EQ(CategoryRule::fromJson(*readBack), rule);

    struct Case
    {
        const char *json;
        bool readable;
    };
    // All three keys are required with the right types, down to each element of keywords, while an
    // unknown key is ignored. The id may use letters of either case but needs its hyphens and no
    // braces. QUuid::fromString() alone would accept the braces, so the reader has to be stricter.
    const Case cases[] = {
        {R"({"id":"0f0e1d2c-3b4a-5968-8776-a5b4c3d2e1f0","category":"C","keywords":[],"extra":1})", true},
        {R"({"category":"C","keywords":[]})", false},
        {R"({"id":"0F0E1D2C-3B4A-5968-8776-A5B4C3D2E1F0","keywords":[]})", false},
        {R"({"id":"0F0E1D2C-3B4A-5968-8776-A5B4C3D2E1F0","category":"C"})", false},
        {R"({"id":"{0F0E1D2C-3B4A-5968-8776-A5B4C3D2E1F0}","category":"C","keywords":[]})", false},
        {R"({"id":"0F0E1D2C3B4A59688776A5B4C3D2E1F0","category":"C","keywords":[]})", false},
        {R"({"id":"0F0E1D2C-3B4A-5968-8776-A5B4C3D2E1FG","category":"C","keywords":[]})", false},
        {R"({"id":7,"category":"C","keywords":[]})", false},
        {R"({"id":"0F0E1D2C-3B4A-5968-8776-A5B4C3D2E1F0","category":null,"keywords":[]})", false},
        {R"({"id":"0F0E1D2C-3B4A-5968-8776-A5B4C3D2E1F0","category":"C","keywords":"A"})", false},
        {R"({"id":"0F0E1D2C-3B4A-5968-8776-A5B4C3D2E1F0","category":"C","keywords":["A",1]})", false},
        {R"(["0F0E1D2C-3B4A-5968-8776-A5B4C3D2E1F0"])", false},
    };
    for (const Case &c : cases) {
        const auto value = bw::JsonValue::parse(QByteArray(c.json));
        ASSERT_TRUE(value) << c.json;
        QString error;
        const auto read = CategoryRule::fromJson(*value, &error);
        EXPECT_EQ(read.has_value(), c.readable) << c.json;
        // The error text is filled exactly when reading fails, so a caller can rely on either
        // sign.
        EXPECT_EQ(error.isEmpty(), c.readable) << c.json;
        if (read) {
            EXPECT_EQ(read->id, id);
        }
    }
}

TEST(CategoryRule, EqualityAndHashCoverEveryField)
{
    const CategoryRule rule(u"Coffee"_qs, {u"JAVA"_qs, u"BREW*"_qs});
    CategoryRule same = rule;
    EXPECT_EQ(same, rule);
    EXPECT_EQ(qHash(same), qHash(rule));
    // This constructor makes a fresh id, so equal category and keywords are not enough for
    // equality.
    EXPECT_NE(CategoryRule(u"Coffee"_qs, rule.keywords), rule);   // a new id
    // The same keywords in another order make a different rule.
    same.keywords = {u"BREW*"_qs, u"JAVA"_qs};
    EXPECT_NE(same, rule);
    // Starts again from the original, so that the category is the only difference in the last
    // comparison.
    same = rule;
    same.category = u"coffee"_qs;
    EXPECT_NE(same, rule);
}
