/*
 * Turns the direction filter and the report source into fixed texts and back. The reverse
 * functions compare the input with toString() of each listed case, so each text is written once
 * and a round trip cannot drift apart.
 */
#include "Direction.h"
#include "ReportSource.h"

namespace bw {

QString toString(Direction direction)
{
    switch (direction) {
    case Direction::Out:
        return QStringLiteral("Money Out");
    case Direction::Inflow:
        return QStringLiteral("Money In");
    case Direction::Both:
        return QStringLiteral("Both");
    }
    // Reached only by a value outside the named cases; it gives a null string.
    return {};
}

std::optional<Direction> directionFromString(QStringView text)
{
    for (Direction d : allDirections) {
        // The match is exact, case included: "money out" gives nothing.
        if (toString(d) == text)
            return d;
    }
    return std::nullopt;
}

QString toString(ReportSource source)
{
    switch (source) {
    case ReportSource::Shown:
        return QStringLiteral("Shown Transactions");
    case ReportSource::Selected:
        return QStringLiteral("Selected Transactions");
    case ReportSource::Checked:
        return QStringLiteral("Checked Transactions");
    }
    return {};
}

std::optional<ReportSource> reportSourceFromString(QStringView text)
{
    for (ReportSource s : allReportSources) {
        if (toString(s) == text)
            return s;
    }
    return std::nullopt;
}

} // namespace bw
