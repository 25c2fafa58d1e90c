#include "DeferredRefresh.h"

#include <QMetaObject>

namespace bw {

DeferredRefresh::DeferredRefresh(QObject *context, std::function<void()> refresh)
    : m_context(context), m_refresh(std::move(refresh))
{
}

void DeferredRefresh::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            // Cancelled, or run already by an earlier call queued before a cancel.
            if (!m_scheduled)
                return;
            // Cleared first: whatever the refresh changes may ask for the next one.
            m_scheduled = false;
            m_refresh();
        },
        Qt::QueuedConnection);
}

} // namespace bw
