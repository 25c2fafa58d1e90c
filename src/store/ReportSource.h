#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace bw {

// Which rows the reports cover. It lives with the Store (which keeps the current choice)
// rather than with the report engine, which sits above the store.
enum class ReportSource { Shown, Selected, Checked };

inline constexpr std::array<ReportSource, 3> allReportSources{ReportSource::Shown, ReportSource::Selected,
                                                              ReportSource::Checked};

// "Shown Transactions", "Selected Transactions", "Checked Transactions".
QString toString(ReportSource source);
std::optional<ReportSource> reportSourceFromString(QStringView text);

} // namespace bw
