#pragma once

#include "Row.h"

#include "kit/Decimal.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace bw {

// One category's rows among those that pass every filter but the categories viewed.
struct CategoryTotal
{
    qsizetype count = 0;
    Decimal sum;   // signed: money out is negative

    // The same figures in the same representation; not-a-number equals itself here.
    bool operator==(const CategoryTotal &other) const;
};
// The rows that pass every filter but the categories viewed, added up by effective category.
using CategoryTotals = QHash<QString, CategoryTotal>;

// The shown rows added up as the totals bar shows them.
struct ShownTotals
{
    qsizetype count = 0;
    Decimal sum;           // signed
    Decimal out;           // the negative amounts, as a positive figure
    Decimal in;            // the positive amounts
    qsizetype positives = 0;

    bool operator==(const ShownTotals &other) const;
};

// The checked rows, whatever the filters, and how many of them the filters hide.
struct CheckedTotals
{
    qsizetype count = 0;
    Decimal sum;   // signed
    qsizetype hidden = 0;

    bool operator==(const CheckedTotals &other) const;
};

// A window's selected rows added up, whatever the filters, and those of them shown.
struct SelectionTotals
{
    qsizetype count = 0;
    Decimal sum;   // signed
    qsizetype shownCount = 0;
    Decimal shownSum;   // signed
    // The merchant key every selected row shares; nothing when they do not share one.
    std::optional<QString> merchantKey;
    bool allChecked = false;
    bool anyChecked = false;

    bool operator==(const SelectionTotals &other) const;
};

// What every figure drawn from the rows is, computed afresh: the rule each kept figure must
// agree with at every moment. Sums run in the order of the rows, as one pass adds them up:
// past 38 digits the order of the additions decides the lowest places.
//
// Long lists are added up in ranges of `rangeSize` positions on the pool's threads, where that
// gives the same figures to the last digit.
inline constexpr qsizetype figuresRangeSize = 16384;
namespace FreshFigures {
CategoryTotals byCategory(const QList<Row> &rows, const QList<qsizetype> &positions);
ShownTotals shown(const QList<Row> &rows, const QList<qsizetype> &positions, qsizetype rangeSize = figuresRangeSize);
CheckedTotals checked(const QList<Row> &rows, const QSet<QString> &checked, const QList<qsizetype> &shown);
// The rows at `selected` (ascending); `shown` ascending. The sums and the merchant key alone
// (no check marks), and whether all and any of them are checked.
SelectionTotals selectionSums(const QList<Row> &rows, const QList<qsizetype> &selected, const QList<qsizetype> &shown,
                              qsizetype rangeSize = figuresRangeSize);
std::pair<bool, bool> selectionChecks(const QList<Row> &rows, const QList<qsizetype> &selected,
                                      const QSet<QString> &checked, qsizetype rangeSize = figuresRangeSize);
SelectionTotals selection(const QList<Row> &rows, const QList<qsizetype> &selected, const QSet<QString> &checked,
                          const QList<qsizetype> &shown, qsizetype rangeSize = figuresRangeSize);
} // namespace FreshFigures

// The category totals of a list of row positions, kept up to date as single rows change
// category: each category keeps its positions in order, so that an edit moves a position
// from one list to another and adds up again only the categories it touched, in the same
// order a fresh pass would.
class CategoryFigures
{
public:
    // Everything again, for these rows at these positions (ascending).
    void reset(const QList<Row> &rows, const QList<qsizetype> &positions, qsizetype rangeSize = figuresRangeSize);
    // Only the rows at `changed` (ascending) have a new category; `positions` is the list the
    // figures stand for now, which differs from the last only at those rows.
    void recategorize(const QList<Row> &rows, const QList<qsizetype> &positions, const QList<qsizetype> &changed,
                      qsizetype rangeSize = figuresRangeSize);

    const CategoryTotals &totals() const { return m_totals; }

private:
    struct Category
    {
        QString name;
        QList<qsizetype> positions;
    };
    int slotOf(const QString &category);
    void addUp(const QList<Row> &rows, int slot, qsizetype rangeSize);

    std::vector<int> m_slotAt;   // per row: the category slot it counts in, or -1
    QList<Category> m_categories;
    QHash<QString, int> m_slots;
    CategoryTotals m_totals;
};

} // namespace bw
