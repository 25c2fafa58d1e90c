// The workspace's Schedule C mapping: which line of the form each category goes on.

#include "Store.h"

namespace bw {

void Store::setScheduleCLine(const std::optional<QString> &lineCode, const QString &category)
{
    // One step on every call, also when the mapping already says so: the user asked.
    recordUndo(QStringLiteral("Set Schedule C Line"));
    if (lineCode)
        m_state.taxLines.insert(category, *lineCode);
    else
        m_state.taxLines.remove(category);
    Q_EMIT stateChanged();
    // No rebuild: a category's line changes no row's category.
    save();
}

} // namespace bw
