#pragma once

#include <QList>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <tuple>
#include <vector>

namespace bw {

// Who owns what. The main thread changes the state and decides and applies every change: the
// store, its rows and every figure kept of them are the main thread's. Work on another thread
// gets an immutable snapshot (Qt's containers share their data, so a copy costs nothing) or
// reads the main thread's data while the main thread waits for it, and hands its result back
// to the main thread, which puts it in place.
//
// Two pools run that work:
// - the global pool, for passes the main thread waits for (inPoolRanges from the main thread:
//   a filter pass, the figures, a row build); the main thread takes part, so it never waits
//   for an idle pool;
// - backgroundPool(), for work the window does not wait for (the search index, a merge, the
//   pieces of a workspace file being saved, freeing large lists), so that it never holds up a
//   pass the window waits for.
QThreadPool &backgroundPool();

// The ways work is handed to a pool. Every use of a pool in the store goes through one of
// these, under the rule above.

// Calls work(item) for each item of the container on the pool's threads, the caller taking
// part; returns when every call has.
template<typename Container, typename Work>
void forEachInPool(Container &items, Work work, QThreadPool *pool = QThreadPool::globalInstance())
{
    QtConcurrent::blockingMap(pool, items, std::move(work));
}

// work(item) for each item, in the items' order, made on the pool's threads as forEachInPool().
template<typename Result, typename Container, typename Work>
Result mapInPool(const Container &items, Work work, QThreadPool *pool = QThreadPool::globalInstance())
{
    return QtConcurrent::blockingMapped<Result>(pool, items, std::move(work));
}

// Runs work once on a pool thread (backgroundPool() unless told); the future gives its result.
// For work whose result a later call on this thread takes, or a watcher hands back.
template<typename Work>
auto runInPool(Work work, QThreadPool *pool = &backgroundPool())
{
    return QtConcurrent::run(pool, std::move(work));
}

// Lets go of the values on backgroundPool(): freeing 100,000 transactions, rows or texts that
// nothing else holds takes longer than a frame. Nothing waits for it.
template<typename... Values>
void releaseInBackground(Values... values)
{
    std::ignore = QtConcurrent::run(&backgroundPool(), [... held = std::move(values)]() mutable {
        ((held = Values()), ...);
    });
}

// Calls work(range, begin, end) for the consecutive ranges of `rangeSize` items that cover
// [0, count), range counting them from 0: on the pool's threads (the caller taking part) when
// there are at least three, else once on this thread for the whole, as range 0. Below three
// ranges, starting them costs more than it saves. Gives the number of ranges used.
//
// The work runs on several threads at once: it must only read what they share. Read a shared
// QList with at() or through a const reference, never with a non-const []: that detaches a list
// shared with another, from each thread, and frees its data under the others.
template<typename Work>
qsizetype inPoolRanges(qsizetype count, qsizetype rangeSize, Work work, QThreadPool *pool = QThreadPool::globalInstance())
{
    if (count < 3 * rangeSize) {
        work(qsizetype(0), qsizetype(0), count);
        return 1;
    }
    std::vector<qsizetype> firsts;
    for (qsizetype begin = 0; begin < count; begin += rangeSize)
        firsts.push_back(begin);
    QtConcurrent::blockingMap(pool, firsts, [&](const qsizetype &begin) {
        work(begin / rangeSize, begin, std::min(begin + rangeSize, count));
    });
    return qsizetype(firsts.size());
}

// The number of ranges inPoolRanges() uses for `count` items.
inline qsizetype poolRangeCount(qsizetype count, qsizetype rangeSize)
{
    return count < 3 * rangeSize ? 1 : (count + rangeSize - 1) / rangeSize;
}

// The positions in [0, count) for which keep(i) holds, ascending: tested in ranges as
// inPoolRanges() makes them, each range's positions put after the last one's.
template<typename Keep>
QList<qsizetype> positionsInPoolRanges(qsizetype count, qsizetype rangeSize, Keep keep)
{
    std::vector<QList<qsizetype>> parts(size_t(poolRangeCount(count, rangeSize)));
    inPoolRanges(count, rangeSize, [&](qsizetype range, qsizetype begin, qsizetype end) {
        QList<qsizetype> &part = parts[size_t(range)];
        part.reserve(end - begin);
        for (qsizetype i = begin; i < end; ++i) {
            if (keep(i))
                part.append(i);
        }
    });
    if (parts.size() == 1)
        return std::move(parts.front());
    qsizetype total = 0;
    for (const QList<qsizetype> &part : parts)
        total += part.size();
    QList<qsizetype> positions;
    positions.reserve(total);
    for (const QList<qsizetype> &part : parts)
        positions.append(part);
    return positions;
}

} // namespace bw
