#include "PoolRanges.h"

namespace bw {

QThreadPool &backgroundPool()
{
    // Half the processors: background work moves on while the global pool keeps the other half
    // for the passes the window waits for (and the main thread takes part in those).
    static QThreadPool *const pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
        return p;
    }();
    return *pool;
}

} // namespace bw
