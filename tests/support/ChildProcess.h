#pragma once

#include <QProcess>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace bw::testing {

// A program a test starts must not outlive the test: one that crashes or is killed never
// reaches the code that stops its children, and a child left behind keeps spinning. On Linux
// the child is killed when the test process goes; everywhere its processor time is limited,
// so one left running stops on its own. Call before start().
inline void endWithTest(QProcess &process, int cpuSeconds = 300)
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent, cpuSeconds] {
#ifdef Q_OS_LINUX
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);   // the test was gone before the signal was asked for
#else
        (void)parent;
#endif
        const rlimit limit{rlim_t(cpuSeconds), rlim_t(cpuSeconds) + 5};
        ::setrlimit(RLIMIT_CPU, &limit);
    });
}

} // namespace bw::testing
