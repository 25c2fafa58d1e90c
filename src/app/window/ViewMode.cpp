/*
 * Turns view modes into their texts and back. toString() holds the only table of texts, and the
 * reverse lookup compares against its results, so rewording a mode there also changes what the
 * launch option accepts.
 */
#include "ViewMode.h"

namespace bw {

QString toString(ViewMode mode)
{
    switch (mode) {
    case ViewMode::Transactions:
        return QStringLiteral("Transactions");
    case ViewMode::Merchants:
        return QStringLiteral("By Merchant");
    case ViewMode::Months:
        return QStringLiteral("By Month");
    case ViewMode::Reports:
        return QStringLiteral("Reports");
    }
    return {};
}

std::optional<ViewMode> viewModeFromString(QStringView text)
{
    for (ViewMode mode : allViewModes) {
        if (text == toString(mode))
            return mode;
    }
    return std::nullopt;
}

std::optional<ViewMode> viewModeFromArguments(const QStringList &arguments)
{
    // The program path is never an option, even when it happens to read "--view".
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) != u"--view")
            continue;
        if (i + 1 >= arguments.size())
            return std::nullopt;
        // The first "--view" decides: when its value names no mode, the result is empty and a
        // later "--view" is not tried.
        return viewModeFromString(arguments.at(i + 1));
    }
    return std::nullopt;
}

} // namespace bw
