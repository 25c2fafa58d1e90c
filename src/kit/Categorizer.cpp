/*
 * Gives a transaction its category from an ordered list of keyword rules. The constructor compiles
 * the keywords of its rules into one trie, and category() tries internal transfers first, then the
 * trie, then a loan pattern, the transaction type and the sign of the amount. matches() builds a
 * trie of its own for a single rule, so both read keywords the same way. mergeDefaults() and
 * markPrefixKeywords() only return changed rule lists, which take effect once a Categorizer is
 * built from them. Texts are compared in upper case, so a search text must already be upper case
 * when it gets here.
 */
#include "Categorizer.h"

#include "Json.h"
#include "Regex.h"
#include "TextTrim.h"

#include <QHash>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <vector>

namespace bw {

const QString Categorizer::ownTransfer = QStringLiteral("Transfers – between my accounts");
const QString Categorizer::otherTransfer = QStringLiteral("Transfers – to/from others");
const QString Categorizer::income = QStringLiteral("Income & Deposits");
// The same spelling is the category of a default rule, so loans found by the share-to-loan pattern
// and loans found by keyword end up under one name. Changing only one of the two would split them.
const QString Categorizer::loans = QStringLiteral("Loans & Debt Payments");
const QString Categorizer::uncategorized = QStringLiteral("Uncategorized");

namespace {

// Keywords match whole words; only ASCII letters and digits join a word, so punctuation,
// "*", "#", accented letters and line breaks are all edges. The text is upper case.
inline bool isWordChar(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Counts characters as a reader sees them, so a letter with a combining accent is one. The size in
// UTF-16 units is never below that count, which lets a short text return at once.
bool hasMoreCharactersThan(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1) {
        if (++count > limit)
            return true;
    }
    return false;
}

// What one keyword looks for: upper-case text, and whether it may run on into a longer word.
struct KeywordPattern
{
    QString text;
    bool prefix = false;
};

// " Tire* " becomes "TIRE" with prefix set, and "Gas" becomes "GAS" without it. A blank keyword or
// a lone star gives nothing, so it can't match every text.
std::optional<KeywordPattern> keywordPattern(const QString &keyword)
{
    QString core = trimmedSpacesAndTabs(keyword);
    bool prefix = false;
    if (core.endsWith(u'*')) {
        // Only the last star marks a prefix: "AB**" looks for "AB*" at a word start.
        core.chop(1);
        core = trimmedSpacesAndTabs(core);
        prefix = true;
    }
    if (core.isEmpty())
        return std::nullopt;
    return KeywordPattern{upperCased(core), prefix};
}

// Whether core occurs at the start of a longer word somewhere in text.
bool beginsLongerWord(QStringView text, QStringView core)
{
    const qsizetype n = text.size();
    // The search moves on by one unit after each hit, because an early hit may fail the edge tests
    // where a later one passes. For "TIRE", the text "RETIRE TIRES" fails inside "RETIRE" and
    // succeeds at "TIRES".
    for (qsizetype at = text.indexOf(core); at >= 0; at = text.indexOf(core, at + 1)) {
        const qsizetype after = at + core.size();
        if ((at == 0 || !isWordChar(text.at(at - 1).unicode()))
            && after < n && isWordChar(text.at(after).unicode())) {
            return true;
        }
    }
    return false;
}

} // namespace

// Every keyword of every rule in one trie, so that a text is read once whatever the number
// of keywords: from each word start the trie is walked as far as the text follows it. Each
// node keeps the earliest rule of a keyword ending there (plain and prefix apart) and the
// earliest rule anywhere below it, so a walk stops as soon as it can no longer beat the best
// rule found so far. The result equals trying every keyword of every rule in rule order.
class KeywordMatcher
{
public:
    // Node 0, the root, must exist before the first add(). Its number can then also mean "no
    // child".
    KeywordMatcher() { m_building.emplace_back(); }

    // Must not be called after finish(), which empties the building nodes this writes to.
    void add(const KeywordPattern &pattern, int rule)
    {
        int node = 0;
        for (QChar c : pattern.text) {
            auto &children = m_building[node].children;
            auto it = children.find(c.unicode());
            if (it == children.end()) {
                const int child = int(m_building.size());
                // The edge is stored before the vector grows. Growing may move the nodes, after
                // which `children` refers to freed memory and must not be used again.
                children.emplace(c.unicode(), child);
                m_building.emplace_back();
                m_building.back().parent = node;
                node = child;
            } else {
                node = it->second;
            }
        }
        // When rules 3 and 8 both hold the plain keyword "GAS", the slot keeps 3, whichever was
        // added first. A "GAS*" has its own slot at the same node.
        int &slot = pattern.prefix ? m_building[node].prefixRule : m_building[node].plainRule;
        slot = std::min(slot, rule);
        m_empty = false;
    }

    bool isEmpty() const { return m_empty; }

    // Lays the trie out flat for reading.
    void finish()
    {
        const int count = int(m_building.size());
        m_nodes.resize(count);
        for (int i = 0; i < count; ++i) {
            const BuildNode &b = m_building[i];
            Node &node = m_nodes[i];
            node.plainRule = b.plainRule;
            node.prefixRule = b.prefixRule;
            // Covers only the node's own keywords for now; the backward sweep below adds those of
            // its descendants.
            node.subtreeMin = std::min(b.plainRule, b.prefixRule);
            // A node's edges lie side by side in m_edges, so a start and a count are enough to
            // find them.
            node.firstEdge = int(m_edges.size());
            node.edgeCount = int(b.children.size());
            for (const auto &[c, child] : b.children)   // a std::map: in character order
                m_edges.push_back({c, child});
        }
        // Children always come after their parent, so one backward sweep settles every subtree.
        for (int i = count - 1; i > 0; --i) {
            // The sweep stops before node 0, which has no parent to report to. Going backward
            // means a node has already heard from all its children when it passes its minimum up.
            Node &parent = m_nodes[m_building[i].parent];
            parent.subtreeMin = std::min(parent.subtreeMin, m_nodes[i].subtreeMin);
        }
        m_rootAscii.fill(0);
        for (const auto &[c, child] : m_building[0].children) {
            // Word starts with other characters are looked up through the root's edges instead.
            if (c < m_rootAscii.size())
                m_rootAscii[c] = child;
        }
        // Clearing alone would keep the memory reserved, though only the flat form is read from
        // here on.
        m_building.clear();
        m_building.shrink_to_fit();
    }

    // The earliest rule with a keyword in text, or -1.
    int firstRule(QStringView text) const
    {
        const char16_t *s = text.utf16();
        const qsizetype n = text.size();
        int best = noRule;
        for (qsizetype start = 0; start < n; ++start) {
            // A keyword that begins with punctuation needs an edge before it too: "#5" is found in
            // "NO #5" but not in "NO#5".
            if (start > 0 && isWordChar(s[start - 1]))
                continue;
            qsizetype at = start;
            int node = rootChild(s[at]);
            while (node != 0) {
                const Node &nd = m_nodes[node];
                // Nothing at this node or below it belongs to an earlier rule than the one already
                // found. This is also why a found rule doesn't end the walk by itself.
                if (nd.subtreeMin >= best)
                    break;
                // A prefix keyword counts as soon as its last character is reached, whatever
                // follows: "TIRE*" takes "TIRE", "TIRES" and "TIRE 4".
                if (nd.prefixRule < best)
                    best = nd.prefixRule;
                // A plain keyword also needs an edge behind it, so "GAS" is found in "GAS 12" and
                // at the end of a text, but not in "GASKET".
                if (nd.plainRule < best && (at + 1 == n || !isWordChar(s[at + 1])))
                    best = nd.plainRule;
                if (++at == n)
                    break;
                node = child(node, s[at]);
            }
            // No rule comes before rule 0, so the rest of the text can't change the answer.
            if (best == 0)
                break;
        }
        return best == noRule ? -1 : best;
    }

private:
    // Larger than any rule number in use, so the comparisons and std::min() need no special case
    // for "none".
    static constexpr int noRule = INT_MAX;

    struct BuildNode
    {
        std::map<char16_t, int> children;
        // Used by finish() to pass the subtree minimum upward. The root keeps 0, its own number.
        int parent = 0;
        int plainRule = noRule;
        int prefixRule = noRule;
    };
    struct Node
    {
        int plainRule = noRule;
        int prefixRule = noRule;
        // The earliest rule ending at this node or anywhere below it; firstRule() gives up a walk
        // on the strength of it, so it must never be too large.
        int subtreeMin = noRule;
        int firstEdge = 0;
        int edgeCount = 0;
    };
    struct Edge
    {
        char16_t c;
        int child;
    };

    int rootChild(char16_t c) const
    {
        // Every word start of every text comes through here, and the table spares the ASCII ones a
        // search among the root's many edges.
        return c < m_rootAscii.size() ? m_rootAscii[c] : child(0, c);
    }

    // The child reached by c, or 0 (the root is nobody's child).
    int child(int node, char16_t c) const
    {
        const Node &nd = m_nodes[node];
        const Edge *first = m_edges.data() + nd.firstEdge;
        const Edge *last = first + nd.edgeCount;
        // A few edges are scanned in a row; longer lists go to the binary search below.
        if (nd.edgeCount <= 8) {
            for (const Edge *e = first; e != last; ++e) {
                if (e->c == c)
                    return e->child;
            }
            return 0;
        }
        // Works only because finish() wrote each node's edges in ascending character order.
        const Edge *e = std::lower_bound(first, last, c,
                                         [](const Edge &edge, char16_t ch) { return edge.c < ch; });
        return (e != last && e->c == c) ? e->child : 0;
    }

    std::vector<BuildNode> m_building;
    std::vector<Node> m_nodes;
    std::vector<Edge> m_edges;
    std::array<int, 128> m_rootAscii{};
    bool m_empty = true;
};

// Filled and finished in the constructor, and only read by category() afterwards.
struct Categorizer::Compiled
{
    KeywordMatcher matcher;
};

// ---- CategoryRule ------------------------------------------------------------------------

CategoryRule::CategoryRule(QString category, QStringList keywords)
    : CategoryRule(QUuid::createUuid(), std::move(category), std::move(keywords))
{
}

// Keeps a given id, which lets fromJson() restore a rule's identity. The form without an id draws
// a new random one, so two rules with equal words still differ.
CategoryRule::CategoryRule(QUuid id, QString category, QStringList keywords)
    : id(id)
    , category(std::move(category))
    , keywords(std::move(keywords))
{
}

namespace {

// Only the plain 36-character form counts as a UUID here, in either case; QUuid itself
// would also take braces.
std::optional<QUuid> uuidFromText(const QString &text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // The dashes of the 8-4-4-4-12 grouping. Each of these places must hold a dash and every
        // other place a hex digit.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dash ? c != u'-' : !hex)
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

// A null `error` means the caller doesn't want the reason.
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

void CategoryRule::writeJson(JsonWriter &writer) const
{
    writer.startObject();
    writer.key("category");
    writer.string(category);
    writer.key("id");
    // Written in upper case and without braces; uuidFromText() takes either case, so the id
    // survives a round trip.
    writer.string(id.toString(QUuid::WithoutBraces).toUpper());
    writer.key("keywords");
    writer.startArray();
    // Keywords go out as typed, with their star and letter case, since they are only normalized
    // when a matcher is built.
    for (const QString &keyword : keywords)
        writer.string(keyword);
    writer.endArray();
    writer.endObject();
}

// On success *error is left as it was. Keys other than the three are ignored, and an empty keyword
// list is accepted and gives a rule that matches nothing.
std::optional<CategoryRule> CategoryRule::fromJson(const JsonValue &value, QString *error)
{
    if (!value.isObject()) {
        fail(error, QStringLiteral("a category rule is not an object"));
        return std::nullopt;
    }
    // All three keys are checked before any is read, because the lookups below dereference what
    // find() gives.
    for (QStringView key : {u"category", u"id", u"keywords"}) {
        if (!value.find(key)) {
            fail(error, QStringLiteral("the key \"%1\" is missing").arg(key));
            return std::nullopt;
        }
    }
    const JsonValue &id = *value.find(u"id");
    const JsonValue &category = *value.find(u"category");
    const JsonValue &keywords = *value.find(u"keywords");
    const std::optional<QUuid> uuid = id.isString() ? uuidFromText(id.text()) : std::nullopt;
    if (!uuid) {
        fail(error, QStringLiteral("\"id\" is not a UUID"));
        return std::nullopt;
    }
    if (!category.isString()) {
        fail(error, QStringLiteral("\"category\" is not text"));
        return std::nullopt;
    }
    if (!keywords.isArray()) {
        fail(error, QStringLiteral("\"keywords\" is not a list"));
        return std::nullopt;
    }
    QStringList words;
    words.reserve(keywords.items().size());
    for (const JsonValue &item : keywords.items()) {
        // One wrong item rejects the whole rule instead of quietly dropping a keyword.
        if (!item.isString()) {
            fail(error, QStringLiteral("\"keywords\" holds something that is not text"));
            return std::nullopt;
        }
        words.append(item.text());
    }
    return CategoryRule(*uuid, category.text(), std::move(words));
}

size_t qHash(const CategoryRule &rule, size_t seed) noexcept
{
    // The id takes part, so copies of a rule hash alike while a rule with the same words and
    // another id normally doesn't.
    return qHashMulti(seed, rule.id, rule.category, rule.keywords);
}

// ---- Categorizer -------------------------------------------------------------------------

Categorizer::Categorizer(QList<CategoryRule> rules)
    : m_rules(std::move(rules))
{
    auto compiled = std::make_shared<Compiled>();
    // The position in the list becomes the rule number, so an earlier rule wins over a later one
    // when both match.
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        for (const QString &keyword : m_rules.at(i).keywords) {
            if (const auto pattern = keywordPattern(keyword))
                compiled->matcher.add(*pattern, int(i));
        }
    }
    // Needed even without a single keyword: a text with a non-ASCII character at a word start
    // makes firstRule() read node 0, which exists only after this.
    compiled->matcher.finish();
    m_compiled = std::move(compiled);
}

QString Categorizer::category(const Transaction &transaction) const
{
    return category(transaction, transaction.searchText());
}

// Takes the search text separately so that a caller who already has it needn't build it again. It
// must be the text transaction.searchText() gives, or the two forms may disagree.
QString Categorizer::category(const Transaction &transaction, QStringView searchText) const
{
    // Comes before the keywords, so no rule can claim a move between the user's own accounts.
    if (transaction.isInternalTransfer())
        return ownTransfer;
    const int rule = m_compiled->matcher.firstRule(searchText);
    if (rule >= 0)
        return m_rules.at(rule).category;
    // The literal part first: the pattern is only worth running when it can match.
    if (searchText.contains(u" TO L") && shareToLoan().match(searchText.toString()).hasMatch())
        return loans;
    // Tested before the sign of the amount; otherwise an incoming transfer would count as income.
    if (upperCasedContains(transaction.type, u"TRANSFER"))
        return otherTransfer;
    if (transaction.amount.isPositive())
        return income;
    return uncategorized;
}

// "S10 TO L5" matches. "US1 TO L2" fails at the letter before the S, and "S1 TO L1234" fails
// because a fourth digit follows.
const QRegularExpression &Categorizer::shareToLoan()
{
    static const QRegularExpression pattern =
        makeRegex(QStringLiteral("(?<![A-Z0-9])S\\d{1,3} TO L\\d{1,3}(?![A-Z0-9])"));
    return pattern;
}

// Looked up with the result of comparisonForm(), so an entry must be in upper case and without a
// star to have any effect. Only the exact form is held back: "CAR WASH" may still become a prefix.
const QSet<QString> &Categorizer::accidentalPrefixes()
{
    // Short words that begin many unrelated words ("SHELLFISH", "DELIVERY").
    static const QSet<QString> prefixes = {
        QStringLiteral("SHELL"), QStringLiteral("CAR W"), QStringLiteral("CANVA"), QStringLiteral("DELI"),
    };
    return prefixes;
}

// The order of the rules is their priority. A text with both "HOTEL" and "COFFEE" gets the hotel
// category, because that rule is added earlier.
const QList<CategoryRule> &Categorizer::defaultRules()
{
    // Built once, at the first call. The ids are drawn at random then, so they differ from one run
    // of the program to the next, and mergeDefaults() has to recognize a rule by its category
    // name.
    static const QList<CategoryRule> rules = [] {
        QList<CategoryRule> list;
        const auto add = [&list](const char16_t *category, std::initializer_list<const char16_t *> keywords) {
            QStringList words;
            words.reserve(qsizetype(keywords.size()));
            for (const char16_t *keyword : keywords)
                words.append(QString::fromUtf16(keyword));
            list.append(CategoryRule(QString::fromUtf16(category), std::move(words)));
        };
        // Being first, this rule takes a fee even when the text also names a loan payment. Mixed
        // case is fine here, as keywordPattern() turns it into upper case.
        add(u"Bank Fees", {
            u"Unpaid ACH", u"Unpaid Item", u"Overdraft*", u"Card Fee", u"Withdrawal Fee", u"RTN FEE", u"NSF",
            u"SERVICE CHARGE*", u"LATE PAYMENT FEE", u"INTEREST CHARGE", u"TRANSFER FEE", u"TRANSACTION FEE"});
        add(u"Loans & Debt Payments", {
            u"LEADBANKSELFLEND", u"GoodLeap", u"WF HOME MTG", u"APPLECARD", u"ONEMAIN", u"AFFIRM", u"KLARNA",
            u"AFTERPAY", u"WELLS FARGO", u"ROCKET MORTGAGE", u"MR. COOPER", u"MR COOPER", u"DBAMR.COOPER",
            u"CAPITALONTAP", u"NAVIENT", u"NELNET", u"MOHELA", u"SALLIE MAE", u"LOAN PYMNT", u"Loan Pmt",
            u"LOAN PAYMENT"});
        add(u"Vehicle Rental & Travel", {
            u"ENTERPRISE RENT", u"AUTO RENTALS", u"CAR RENTAL", u"U-HAUL", u"TURO", u"UBER", u"LYFT", u"HERTZ",
            u"AVIS", u"BUDGET RENT", u"AIRLINES*", u"DELTA AIR", u"SOUTHWEST", u"UNITED AIR", u"ALASKA AIR",
            u"PARKING"});
        // "FUEL*" also takes "FUELS", while "GAS" has no star and so leaves "GASKET" alone.
        add(u"Gas & Fuel", {
            u"MAVERIK", u"SINCLAIR", u"SHELL", u"LOVE'S", u"LOVES*", u"CONOCO", u"CENEX", u"PILOT", u"EXXON",
            u"CHEVRON", u"MARATHON", u"HOLIDAY STATIONS", u"CASEYS", u"CASEY'S", u"BP", u"TEXACO",
            u"PHILLIPS 66", u"COMMON CENTS", u"STINKER", u"YESWAY", u"ON THE RUN", u"ONE9", u"TRAVEL CENTER*",
            u"GOOD 2 GO", u"FLYING J", u"KUM & GO", u"ARCO", u"VALERO", u"SPEEDWAY", u"TA TRAVEL*", u"KUM&GO",
            u"GOOD TO GO", u"PETROLEUM*", u"TRAVEL STOP*", u"TRAVEL ST*", u"PETRO*", u"FUEL*", u"GAS"});
        // "INN" without a star matches neither "DINNER" nor "INNOVATION".
        add(u"Hotels & Lodging", {
            u"HOTEL*", u"HOTELCOM*", u"HOTELS.COM", u"MOTEL", u"INN", u"SUPER 8", u"RESORT", u"MARRIOTT",
            u"HILTON", u"HAMPTON", u"BEST WESTERN", u"LA QUINTA", u"AIRBNB", u"EXPEDIA", u"BOOKING.COM",
            u"WYNDHAM", u"CHOICE HOTELS", u"LODGE", u"SUITES", u"VRBO", u"KOA"});
        // "RESTA*" also finds a name cut off as "RESTAUR", which "RESTAURANT*" misses.
        add(u"Restaurants & Fast Food", {
            u"TACO JOHNS", u"MCDONALD'S", u"MCDONALDS", u"APPLEBEES", u"CHIPOTLE", u"WINGSTOP", u"TACO BELL",
            u"RUBY TUESDAY", u"PERKINS", u"BUFFALO WILD", u"PIZZA", u"SUBWAY", u"WENDY'S", u"BURGER",
            u"RESTAURANT*", u"RESTA*", u"THAI", u"MEXICAN", u"MEXIC*", u"TST", u"GRILL", u"DINER",
            u"OLD CHICAGO", u"CAFE RIO", u"COSTA VIDA", u"CRUMBL", u"BAGELS", u"KFC", u"ARBY'S", u"CARL'S JR",
            u"JACK IN THE BOX", u"DOMINO'S", u"SONIC", u"CULVER'S", u"DAIRY QUEEN", u"PANDA EXPRESS",
            u"DENNY'S", u"IHOP", u"CRACKER BARREL", u"OLIVE GARDEN", u"CHILI'S", u"RAISING CANE*", u"IN-N-OUT",
            u"FIVE GUYS", u"JIMMY JOHNS", u"JERSEY MIKE*", u"DOORDASH", u"GRUBHUB", u"UBER EATS", u"WINGS",
            u"CHICK-FIL-A", u"ARBYS", u"FIESTA", u"CKE", u"KRISPY KREME", u"DEL TACO", u"CAFE", u"STEAKHOUSE*",
            u"BBQ", u"SUSHI", u"DELI"});
        add(u"Coffee & Drinks", {
            u"DUTCH BROS", u"CARIBOU", u"COFFEE", u"ESPRESSO", u"JAVA", u"STARBUCKS", u"BREW*", u"CAFFE",
            u"SIPS", u"SWIG", u"FIIZ", u"SODA*"});
        add(u"Hardware & Building Supplies", {
            u"HOME DEPOT", u"ACE HARDWARE", u"HARDWARE", u"BATTERIES PLUS", u"ACE HD*", u"ACE HDWE", u"LOWES",
            u"LOWE'S", u"MENARDS", u"MNRD", u"HARBOR FREIGHT", u"TRACTOR SUPPLY", u"ROCKY MOUNTAIN SUPPLY",
            u"D&B SUPPLY", u"SHERWIN*", u"FLOOR & DECOR", u"GRAINGER", u"FASTENAL"});
        // "CAR W" has no star and so needs an edge after the W, as in a text cut off there; "CAR
        // WASH" is matched by its own keyword.
        add(u"Auto Parts, Repair & Car Wash", {
            u"AUTOZONE", u"O'REILLY", u"ADVANCE AUTO", u"NAPA", u"TIRE*", u"DIESEL & AUTO", u"TRUCK AND AUTO",
            u"DISCOUNT TRUCK", u"CAR W", u"CAR WASH", u"SUPER WASH", u"TAGG N GO", u"JIFFY LUBE",
            u"LES SCHWAB", u"BIG O TIRES"});
        add(u"Groceries", {
            u"SMITHS FOOD", u"SMITH'S", u"RIDLEY'S", u"WINCO", u"ALBERTSONS", u"FRED MEYER", u"BROULIM*",
            u"BROULIMS", u"FRED-MEYER", u"SAFEWAY", u"KROGER", u"TRADER JOE", u"WHOLE FOODS", u"HARMONS",
            u"MACEY'S", u"LIN'S", u"FRESH MARKET", u"SPROUTS", u"ALDI"});
        add(u"Software & Online Services", {
            u"AMAZON WEB SERVICES", u"TWILIO", u"DIGITALOCEAN", u"APPLE COM", u"APPLE.COM/BILL", u"VISTAPRINT",
            u"AWS", u"INTUIT", u"QBOOKS", u"GSUITE", u"GOOGLE", u"G.CO/HELPPAY", u"BLUEHOST", u"GODADDY",
            u"SQSP", u"SQUARESPACE", u"CLAUDE.AI", u"ANTHROPIC", u"OPENAI", u"RING", u"MICROSOFT", u"SLACK",
            u"SHOPIFY", u"WIX", u"MAILCHIMP", u"ADOBE", u"DROPBOX", u"ZOOM", u"CANVA", u"GITHUB", u"NETFLIX",
            u"SPOTIFY"});
        add(u"Phone & Internet", {
            u"T-MOBILE", u"TMOBILE", u"VERIZON", u"AT&T", u"SPARKLIGHT", u"XFINITY", u"COMCAST",
            u"CENTURYLINK", u"QUANTUM FIBER", u"GOOGLE FIBER", u"STARLINK", u"CRICKET", u"MINT MOBILE",
            u"VISIBLE"});
        add(u"Utilities", {
            u"ROCKYMTN/PACIFIC", u"ROCKY MOUNTAIN POWER", u"UTILITY", u"UTILITIES", u"INTERMOUNTAIN GAS",
            u"DOMINION ENERGY", u"ENBRIDGE", u"IDAHO POWER", u"NV ENERGY", u"APS", u"SRP", u"SOUTHWEST GAS",
            u"PNM"});
        // Only a star at the end marks a prefix, so the one inside "MED*SELECT" is matched as a
        // plain character.
        add(u"Insurance", {
            u"NEXT INSUR*", u"MED*SELECT", u"SELECTHEALTH", u"SELECT HEALTH", u"STATE FARM", u"FARM BUREAU",
            u"INSURANCE", u"GEICO", u"AAA", u"PROGRESSIVE", u"ALLSTATE", u"LIBERTY MUTUAL", u"USAA",
            u"FARMERS INS*"});
        add(u"Shopping & Retail", {
            u"AMAZON", u"AMZN", u"WAL-MART", u"WALMART", u"WM SUPERCENTER", u"TARGET", u"COSTCO", u"WALGREENS",
            u"CAMERA", u"OUTDOOR*", u"SPORTS", u"BEST BUY", u"STAPLES", u"OFFICE DEPOT", u"EBAY", u"ETSY",
            u"SAM'S CLUB", u"DOLLAR TREE", u"BIG 5", u"SCHEELS", u"CABELA*", u"SPORTSMAN*"});
        add(u"Health & Fitness", {
            u"PLANET FIT*", u"InstaMed", u"PHARMACY", u"MEDICAL", u"DENTAL", u"CLINIC", u"HOSPITAL"});
        add(u"Venmo / Cash App / Apple Cash", {
            u"VENMO", u"APPLE CASH", u"CASH APP", u"ZELLE", u"PAYPAL"});
        // Short names rely on the word edges: "IRS" is not found in "CHAIRS".
        add(u"Government & Taxes", {
            u"STATE OF IDAHO", u"STATE OF UTAH", u"STATE OF NEVADA", u"STATE OF ARIZONA", u"STATE OF MONTANA",
            u"STATE OF NEW MEXICO", u"STATE OF WYOMING", u"SEC OF STATE", u"SECRETARY OF STATE", u"IRS",
            u"USATAXPYMT", u"DMV", u"TAX COMMISSION"});
        return list;
    }();
    return rules;
}

const Categorizer &Categorizer::defaultCategorizer()
{
    static const Categorizer categorizer(defaultRules());
    return categorizer;
}

// "Tire *", "TIRE*" and "tire" all give "TIRE", so a keyword and its prefix form count as the same
// one.
QString Categorizer::comparisonForm(const QString &keyword)
{
    QString form = upperCased(trimmedSpacesAndTabs(keyword));
    if (form.endsWith(u'*'))
        form.chop(1);
    return trimmedSpacesAndTabs(form);
}

// The given rules keep their order, ids and keywords. A default category that is absent is
// appended whole, after the rules already there, and so with lower priority than they have.
QList<CategoryRule> Categorizer::mergeDefaults(QList<CategoryRule> rules)
{
    for (const CategoryRule &defaultRule : defaultRules()) {
        qsizetype target = -1;
        for (qsizetype i = 0; i < rules.size(); ++i) {
            if (rules.at(i).category != defaultRule.category)
                continue;
            // The fullest rule of that name takes the new keywords; the first of equals wins.
            if (target < 0 || rules.at(i).keywords.size() > rules.at(target).keywords.size())
                target = i;
        }
        if (target < 0) {
            rules.append(defaultRule);
            continue;
        }
        QStringList &keywords = rules[target].keywords;
        QSet<QString> known;
        // The const view keeps the loop from detaching the shared list.
        for (const QString &keyword : std::as_const(keywords))
            known.insert(comparisonForm(keyword));
        for (const QString &keyword : defaultRule.keywords) {
            const QString form = comparisonForm(keyword);
            // When the rule already holds "fuel", the default "FUEL*" is not added, so the form
            // the user chose stays.
            if (!known.contains(form)) {
                keywords.append(keyword);
                // Remembering the form at once also keeps a repeat within the default keywords
                // from being added twice.
                known.insert(form);
            }
        }
    }
    return rules;
}

// Adds a star to a keyword that some transaction shows at the start of a longer word: with "TIRES
// PLUS" among the texts, "Tire" becomes "Tire*". Without transactions there is no evidence, and
// the rules come back unchanged.
QList<CategoryRule> Categorizer::markPrefixKeywords(QList<CategoryRule> rules,
                                                    const QList<Transaction> &transactions)
{
    if (transactions.isEmpty())
        return rules;
    QStringList texts;
    texts.reserve(transactions.size());
    for (const Transaction &transaction : transactions)
        texts.append(transaction.searchText());
    // A line break is a word edge, so the last word of one text doesn't run on into the first of
    // the next.
    const QString text = texts.join(u'\n');

    for (CategoryRule &rule : rules) {
        for (QString &keyword : rule.keywords) {
            const QString trimmed = trimmedSpacesAndTabs(keyword);
            if (trimmed.endsWith(u'*'))
                continue;
            const QString core = comparisonForm(keyword);
            // Short keywords and the known accidental prefixes would swallow unrelated words.
            if (!hasMoreCharactersThan(core, 3) || accidentalPrefixes().contains(core))
                continue;
            // The search uses the upper-case form, but the star goes onto the keyword as typed,
            // less its outer spaces and tabs.
            if (beginsLongerWord(text, core))
                keyword = trimmed + u'*';
        }
    }
    return rules;
}

// Tells what the rule's keywords find on their own. Rule order and the internal transfer test play
// no part, so category() may still place a returned transaction elsewhere.
QList<Transaction> Categorizer::matches(const CategoryRule &rule, const QList<Transaction> &transactions)
{
    KeywordMatcher matcher;
    for (const QString &keyword : rule.keywords) {
        // Every keyword gets number 0, since only whether one is found matters; firstRule() then
        // stops at the first hit.
        if (const auto pattern = keywordPattern(keyword))
            matcher.add(*pattern, 0);
    }
    // A rule with only blank keywords ends here and matches nothing.
    if (matcher.isEmpty())
        return {};
    matcher.finish();
    QList<Transaction> result;
    for (const Transaction &transaction : transactions) {
        if (matcher.firstRule(transaction.searchText()) >= 0)
            result.append(transaction);
    }
    return result;
}

} // namespace bw
