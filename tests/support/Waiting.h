#pragma once

// Waiting in a test for something that happens on the event loop: a background task's result,
// a queued signal, another process's file.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace bw::testing {

// Runs the event loop until the condition holds; false when it did not within the time.
inline bool waitUntil(const std::function<bool()> &done, int milliseconds = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

} // namespace bw::testing
