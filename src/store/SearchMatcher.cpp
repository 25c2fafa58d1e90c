/*
 * Turns the search field's text into alternatives of words, then tests rows against them. parse
 * builds the groups once, and matches walks them for a row, accepting at the first group whose
 * words all hold. Each word carries its hashed pairs, so a row's text is scanned only when its own
 * pairs cover them.
 */
#include "SearchMatcher.h"

#include "kit/TextTrim.h"
#include "kit/Transaction.h"

namespace bw {

namespace {

std::optional<Decimal> namedAmount(const QString &word)
{
    QString digits = word;
    digits.remove(u'$');
    if (digits.isEmpty())
        return std::nullopt;
    const auto amount = Decimal::fromString(digits);
    // Plain decimal text is one text per value, so comparing the values is comparing the texts.
    if (!amount || amount->isNaN() || amount->isNegative() || amount->toString() != digits)
        return std::nullopt;
    return amount;
}

} // namespace

std::optional<SearchMatcher> SearchMatcher::parse(const QString &search)
{
    // Blanks and tabs, not line breaks: a pasted multi-line text keeps its line ends.
    const QString trimmed = trimmedBlanks(search);
    if (trimmed.isEmpty())
        return std::nullopt;

    // Upper-casing comes first so that a typed " or " is found as well: "coffee or tea -green"
    // becomes "COFFEE,TEA -GREEN", two groups, the second excluding GREEN.
    QString text = upperCased(trimmed);
    text.replace(u" OR "_qs, u","_qs);
    text.replace(u'|', u',');

    SearchMatcher matcher;
    for (QStringView piece : QStringView(text).split(u',', Qt::SkipEmptyParts)) {
        Group group;
        for (QStringView w : piece.split(u' ', Qt::SkipEmptyParts)) {
            Word word;
            // A lone "-" stays an ordinary word, so an excluding word never has an empty text.
            word.excludes = w.size() > 1 && w.startsWith(u'-');
            word.text = (word.excludes ? w.sliced(1) : w).toString();
            word.pairs = pairsOf(word.text);
            if (!word.excludes)
                word.amount = namedAmount(word.text);
            group.append(std::move(word));
        }
        // An empty group would accept every row, since no word could fail it; a piece of blanks
        // alone is therefore dropped.
        if (!group.isEmpty())
            matcher.m_groups.append(std::move(group));
    }
    return matcher;
}

SearchMatcher::Pairs SearchMatcher::pairsOf(QStringView text)
{
    // A text of one character sets no bits, so every summary covers it and contains() decides.
    Pairs pairs;
    const char16_t *p = text.utf16();
    for (qsizetype i = 1; i < text.size(); ++i) {
        const quint32 h = (quint32(p[i - 1]) * 31u + quint32(p[i])) * 2654435761u;
        const quint32 bit = h >> 25;   // 0 to 127
        // Bit 70, for example, is bit 6 of bits[1].
        pairs.bits[bit >> 6] |= quint64(1) << (bit & 63);
    }
    return pairs;
}

bool SearchMatcher::matches(QStringView text, const Pairs &textPairs, QStringView category,
                            const Pairs &categoryPairs, const Decimal &amount) const
{
    for (const Group &group : m_groups) {
        bool all = true;
        for (const Word &word : group) {
            const bool found = (textPairs.covers(word.pairs) && text.contains(word.text))
                || (categoryPairs.covers(word.pairs) && category.contains(word.text));
            if (word.excludes ? found : !(found || (word.amount && amount.abs() == *word.amount))) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}

} // namespace bw
