#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

namespace bw {

// What the detail column of a main window shows. The text of a mode is what the toolbar's
// picker shows and what "--view" takes.
enum class ViewMode { Transactions, Merchants, Months, Reports };

inline constexpr std::array<ViewMode, 4> allViewModes{ViewMode::Transactions, ViewMode::Merchants,
                                                      ViewMode::Months, ViewMode::Reports};

// "Transactions", "By Merchant", "By Month", "Reports".
QString toString(ViewMode mode);
// The mode whose text is exactly the given one (case and blanks count).
std::optional<ViewMode> viewModeFromString(QStringView text);

// The launch option "--view": the value after the first "--view" of the command line (the
// program path first), when that names a mode. Nothing when the option is missing, has no
// value after it or names no mode.
std::optional<ViewMode> viewModeFromArguments(const QStringList &arguments);

} // namespace bw
