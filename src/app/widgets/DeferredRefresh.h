#pragma once

#include <QObject>

#include <functional>

namespace bw {

// Runs a view's refresh once, on the next turn of the event loop, however often it is asked
// for before then: one operation may change several of the store's properties in turn, and
// the view should redraw once, after all of them have their new values. The call belongs to
// `context` and is dropped with it.
class DeferredRefresh
{
public:
    DeferredRefresh(QObject *context, std::function<void()> refresh);
    // The queued call refers to this object: it stays where its view made it.
    Q_DISABLE_COPY_MOVE(DeferredRefresh)

    // Queues the refresh unless it is queued already.
    void schedule();
    bool isScheduled() const { return m_scheduled; }
    // Drops the queued refresh: the view has just refreshed by other means.
    void cancel() { m_scheduled = false; }

private:
    QObject *m_context;
    std::function<void()> m_refresh;
    bool m_scheduled = false;
};

} // namespace bw
