/*
 * Gives each tax line its code and title, and finds the line for a category. taxLineFor() is the
 * entry point for categories: it prefers a stored code that can be read and otherwise falls back
 * on suggestedTaxLine(), which guesses from the name. The guess goes from fixed names through loan
 * words to the keyword lists, and the first hit ends it. Both tables depend on their order, one
 * matching the enum and the other setting which keyword wins.
 */
#include "TaxLine.h"

#include "kit/Categorizer.h"

namespace bw {

namespace {

struct LineText
{
    const char16_t *code;
    const char16_t *title;
};

// In declaration order.
constexpr LineText lineTexts[] = {
    {u"1", u"Gross receipts or sales"},
    {u"6", u"Other income"},
    {u"8", u"Advertising"},
    {u"9", u"Car and truck expenses"},
    {u"10", u"Commissions and fees"},
    {u"11", u"Contract labor"},
    {u"13", u"Depreciation and section 179"},
    {u"14", u"Employee benefit programs"},
    {u"15", u"Insurance (other than health)"},
    {u"16a", u"Interest: mortgage"},
    {u"16b", u"Interest: other"},
    {u"17", u"Legal and professional services"},
    {u"18", u"Office expense"},
    {u"19", u"Pension and profit-sharing plans"},
    {u"20a", u"Rent or lease: vehicles, machinery, equipment"},
    {u"20b", u"Rent or lease: other business property"},
    {u"21", u"Repairs and maintenance"},
    {u"22", u"Supplies"},
    {u"23", u"Taxes and licenses"},
    {u"24a", u"Travel"},
    {u"24b", u"Deductible meals (50%)"},
    {u"25", u"Utilities"},
    {u"26", u"Wages"},
    {u"27a", u"Other expenses"},
    {u"review", u"Needs review"},
    {u"personal", u"Personal, not deductible"},
    {u"none", u"Not on Schedule C (transfers, owner draws, loans)"},
};
// Compares the counts only. Two swapped entries would still compile, so a new line must go to the
// same place in the enum, in EnumCases and here.
static_assert(std::size(lineTexts) == EnumCases<TaxLine>::all.size());

// The enum value is the index, which works because the enumerators count up from 0 without gaps:
// TaxLine::meals is 20 and finds "24b".
const LineText &texts(TaxLine line)
{
    return lineTexts[size_t(line)];
}

// The words must be lower case, because they are compared with a lower-cased name.
struct KeywordList
{
    std::initializer_list<const char16_t *> words;
    TaxLine line;
};

// Tried in this order; the first list with a word in the name wins. The order settles
// overlapping words: health insurance before insurance, equipment rent before equipment
// (supplies) and rent (line 20b), office before rent ("Office Rent" is an office expense).
const KeywordList keywordLists[] = {
    {{u"venmo", u"cash app", u"zelle", u"paypal"}, TaxLine::review},
    {{u"bank fee refund"}, TaxLine::other},
    {{u"income", u"deposit", u"sales", u"revenue", u"receipts"}, TaxLine::grossReceipts},
    {{u"subcontract", u"contract labor", u"contractor"}, TaxLine::contractLabor},
    {{u"advertis", u"marketing"}, TaxLine::advertising},
    {{u"hotel", u"lodging", u"travel", u"airfare", u"airline"}, TaxLine::travel},
    {{u"restaurant", u"fast food", u"meal", u"coffee", u"drinks", u"snack", u"dining"},
     TaxLine::meals},
    {{u"gas & fuel", u"fuel", u"auto", u"car wash", u"vehicle", u"parking", u"tolls"},
     TaxLine::carTruck},
    {{u"health insurance", u"medical insurance"}, TaxLine::personal},
    {{u"insurance"}, TaxLine::insurance},
    {{u"legal", u"accounting", u"professional", u"bookkeeping"}, TaxLine::legal},
    {{u"software", u"online service", u"office", u"postage", u"subscription"}, TaxLine::office},
    {{u"equipment rent", u"machinery rent", u"equipment lease"}, TaxLine::rentVehicles},
    {{u"charity", u"donation", u"church", u"tithe"}, TaxLine::personal},
    {{u"hardware", u"building", u"supplies", u"materials", u"tools", u"equipment"},
     TaxLine::supplies},
    {{u"phone", u"internet", u"utilit"}, TaxLine::utilities},
    {{u"repair", u"maintenance"}, TaxLine::repairs},
    {{u"wage", u"payroll"}, TaxLine::wages},
    {{u"rent"}, TaxLine::rentProperty},
    {{u"bank fee", u"fees", u"merchant fee"}, TaxLine::other},
    {{u"license", u"permit"}, TaxLine::taxes},
    {{u"grocer", u"health", u"fitness", u"personal", u"family", u"clothing", u"entertainment",
      u"kids", u"household"},
     TaxLine::personal},
};

// Matches parts of words, so the stem "advertis" finds both "advertising" and "advertisement". A
// short word also hits inside a longer one, which matters when adding to the lists.
bool containsAny(const QString &text, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *word : words) {
        if (text.contains(QStringView(word)))
            return true;
    }
    return false;
}

} // namespace

QString rawValue(TaxLine line)
{
    return QString::fromUtf16(texts(line).code);
}

QString title(TaxLine line)
{
    return QString::fromUtf16(texts(line).title);
}

// A new bucket that is no form line has to be added here, or label() would put "Line" before it.
bool isFormLine(TaxLine line)
{
    return line != TaxLine::review && line != TaxLine::personal && line != TaxLine::notBusiness;
}

QString label(TaxLine line)
{
    if (!isFormLine(line))
        return title(line);
    return QStringLiteral("Line ") + rawValue(line) + QStringLiteral(" \u00b7 ") + title(line);
}

TaxLine suggestedTaxLine(const QString &category)
{
    // These tests use the name as written, so case counts: "Transfers: Savings" matches, while
    // "transfers" goes on to the lists and ends as review.
    if (category.startsWith(u"Transfers") || category == u"Owner Draws"
        || category == u"Owner Contributions") {
        return TaxLine::notBusiness;
    }
    // QString::toLower is the Unicode mapping, the same in every locale.
    const QString lower = category.toLower();
    // Must come before the lists: "Auto Loan" would otherwise match "auto" and become a car
    // expense.
    if (containsAny(lower, {u"loan", u"debt", u"mortgage payment"}))
        return TaxLine::notBusiness;
    // Decided by the exact name, before any keyword can match part of it.
    if (category == Categorizer::uncategorized)
        return TaxLine::review;
    for (const KeywordList &list : keywordLists) {
        if (containsAny(lower, list.words))
            return list.line;
    }
    // An empty name ends here too, since it contains none of the words.
    return TaxLine::review;
}

TaxLine taxLineFor(const QString &category, const QMap<QString, QString> &mapping)
{
    const auto stored = mapping.constFind(category);
    if (stored != mapping.constEnd()) {
        // A stored code that names no line is passed over rather than reported: "24B" is not
        // "24b", so such a category gets the suggestion.
        if (const std::optional<TaxLine> line = fromRawValue<TaxLine>(*stored))
            return *line;
    }
    return suggestedTaxLine(category);
}

} // namespace bw
