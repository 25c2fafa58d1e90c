#pragma once

#include "kit/Decimal.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace bw {

// The search field's small language. Words separated by blanks must all occur; ",", "|" and
// " OR " separate alternatives; a word with a leading "-" must not occur; a number, with or
// without "$", also matches a transaction of that amount in either direction. Letter case is
// ignored by upper-casing both sides.
//
// A row is tested against the transaction's search text and its category, upper-cased.
class SearchMatcher
{
public:
    // Nothing when the text is blank (no search at all). A text made only of separators gives
    // a matcher that accepts nothing.
    static std::optional<SearchMatcher> parse(const QString &search);

    // A cheap summary of a text: which pairs of adjacent characters it holds, hashed into 128
    // bits. A word whose pairs are not all there cannot occur in the text, which settles most
    // rows of a search without looking at their text.
    struct Pairs
    {
        quint64 bits[2] = {0, 0};
        bool covers(const Pairs &other) const
        {
            return (bits[0] & other.bits[0]) == other.bits[0] && (bits[1] & other.bits[1]) == other.bits[1];
        }
    };
    static Pairs pairsOf(QStringView text);

    // text: the transaction's search text (upper-cased); category: the row's category,
    // upper-cased; amount: the transaction's amount with its sign. A word is looked for in
    // both, as in one text of the two joined by a blank: a word holds no blank, so it cannot
    // run across the join.
    bool matches(QStringView text, QStringView category, const Decimal &amount) const
    {
        return matches(text, pairsOf(text), category, pairsOf(category), amount);
    }
    // The same with the pairs of both at hand.
    bool matches(QStringView text, const Pairs &textPairs, QStringView category, const Pairs &categoryPairs,
                 const Decimal &amount) const;

private:
    struct Word
    {
        QString text;
        Pairs pairs;
        bool excludes = false;
        // The amount the word names when, without its "$" signs, it is exactly the plain
        // decimal text of a magnitude ("12.5", not "12.50" or "+12.5").
        std::optional<Decimal> amount;
    };
    using Group = QList<Word>;

    QList<Group> m_groups;
};

} // namespace bw
