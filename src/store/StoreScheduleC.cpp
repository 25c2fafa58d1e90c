// The workspace's Schedule C mapping: which line of the form each category goes on.

#include "Store.h"

namespace bw {

void Store::setScheduleCLine(const std::optional<QString> &lineCode, const QString &category)
{
    // One step on every call, also when the mapping already says so: the user asked.
    edit(QStringLiteral("Set Schedule C Line"), [&](SavedState &state) {
        if (lineCode)
            state.taxLines.insert(category, *lineCode);
        else
            state.taxLines.remove(category);
        // A category's line changes no row's category.
        return EditScope::unchanged();
    });
}

void Store::setScheduleCLines(const QMap<QString, QString> &lines)
{
    if (lines.isEmpty())
        return;
    edit(QStringLiteral("Set Schedule C Line"), [&](SavedState &state) {
        for (auto it = lines.cbegin(); it != lines.cend(); ++it)
            state.taxLines.insert(it.key(), it.value());
        return EditScope::unchanged();
    });
}

} // namespace bw
