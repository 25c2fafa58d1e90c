#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace bw {

// The money-direction filter. The texts are what the filter bar shows and what a report line
// carries back to the main window.
enum class Direction { Out, Inflow, Both };

inline constexpr std::array<Direction, 3> allDirections{Direction::Out, Direction::Inflow, Direction::Both};

// "Money Out", "Money In", "Both".
QString toString(Direction direction);
// The case whose text is exactly the given one.
std::optional<Direction> directionFromString(QStringView text);

} // namespace bw
