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
// A row is tested against its haystack: the transaction's search text, a blank and its
// category, upper-cased. The store builds the haystacks once per set of rows.
class SearchMatcher
{
public:
    // Nothing when the text is blank (no search at all). A text made only of separators gives
    // a matcher that accepts nothing.
    static std::optional<SearchMatcher> parse(const QString &search);

    // haystack: upper-cased, as above; amount: the transaction's amount with its sign.
    bool matches(QStringView haystack, const Decimal &amount) const;

    // The search text of a row: searchText, a blank, the upper-cased category.
    static QString haystack(const QString &upperSearchText, const QString &upperCategory);

private:
    struct Word
    {
        QString text;
        bool excludes = false;
        // The amount the word names when, without its "$" signs, it is exactly the plain
        // decimal text of a magnitude ("12.5", not "12.50" or "+12.5").
        std::optional<Decimal> amount;
    };
    using Group = QList<Word>;

    QList<Group> m_groups;
};

} // namespace bw
