#pragma once

#include "ReportModel.h"

#include <QMap>
#include <QString>
#include <QStringView>

namespace bw {

// The lines of the IRS Schedule C of a sole proprietor, and three buckets that are no form
// lines: needs review, personal, and not on Schedule C. A workspace stores each category's
// line by its code (the raw value), so the codes never change; the declaration order is the
// order of the form, of the line picker and of the Schedule C report's expense lines.
// Gross income (line 7), total expenses (28) and net profit (31) are worked out by the report.
enum class TaxLine {
    grossReceipts,
    otherIncome,
    advertising,
    carTruck,
    commissions,
    contractLabor,
    depreciation,
    benefits,
    insurance,
    mortgageInterest,
    otherInterest,
    legal,
    office,
    pension,
    rentVehicles,
    rentProperty,
    repairs,
    supplies,
    taxes,
    travel,
    meals,
    utilities,
    wages,
    other,
    review,
    personal,
    notBusiness,
};

template<>
struct EnumCases<TaxLine>
{
    using T = TaxLine;
    static constexpr std::array all{
        T::grossReceipts, T::otherIncome,   T::advertising,   T::carTruck,    T::commissions,
        T::contractLabor, T::depreciation,  T::benefits,      T::insurance,   T::mortgageInterest,
        T::otherInterest, T::legal,         T::office,        T::pension,     T::rentVehicles,
        T::rentProperty,  T::repairs,       T::supplies,      T::taxes,       T::travel,
        T::meals,         T::utilities,     T::wages,         T::other,       T::review,
        T::personal,      T::notBusiness,
    };
};

// The stored code: "1", "16a", "24b", "review", "personal", "none"... Reading one back
// (fromRawValue<TaxLine>) is exact: no trimming, no case folding.
QString rawValue(TaxLine line);
// "Deductible meals (50%)".
QString title(TaxLine line);
// "Line 24b · Deductible meals (50%)"; the bare title for the three buckets.
QString label(TaxLine line);
// Whether the line is one of the form's lines rather than a bucket for review.
bool isFormLine(TaxLine line);

// A line guessed from a category's name: transfers, owner draws and contributions and loan or
// debt payments are not on the form, uncategorized money needs review, and otherwise the first
// list of words that the lower-cased name contains picks the line (review when none does).
TaxLine suggestedTaxLine(const QString &category);

// The line a workspace gives a category: the stored code when it names a line, else the
// suggestion. This is the lookup the reports pane hands the engine.
TaxLine taxLineFor(const QString &category, const QMap<QString, QString> &mapping);

} // namespace bw
