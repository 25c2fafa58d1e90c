#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace bw {

// The money-direction filter. Reports hand one back with a drill so that the table shows the
// side of the money the report line added up.
enum class Direction { out, inflow, both };

inline constexpr std::array allDirections{Direction::out, Direction::inflow, Direction::both};

inline QString rawValue(Direction direction)
{
    switch (direction) {
    case Direction::out:
        return QStringLiteral("Money Out");
    case Direction::inflow:
        return QStringLiteral("Money In");
    case Direction::both:
        return QStringLiteral("Both");
    }
    return {};
}

// The direction whose text is exactly the given one (case and blanks count).
inline std::optional<Direction> directionFromRawValue(QStringView text)
{
    for (Direction d : allDirections) {
        if (rawValue(d) == text)
            return d;
    }
    return std::nullopt;
}

} // namespace bw
