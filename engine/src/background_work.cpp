#include "background_work.h"

#include <algorithm>
#include <thread>
#include <time.h>

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace hd {

unsigned usableCores() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

void workOnlyWhenIdle() {
#if defined(__linux__)
    static const bool fewCores = usableCores() <= 2;
    sched_param none{};
    if (!fewCores || sched_setscheduler(0, SCHED_IDLE, &none) != 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#endif
}

void yieldToFrames() {
#if defined(__linux__)
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
#endif
}

double threadCpuMs() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0)
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
#endif
    return 0;
}

long currentThreadId() {
#if defined(__linux__)
    return static_cast<long>(gettid());
#else
    return 0;
#endif
}

void runAtNormalPriority(long threadId) {
#if defined(__linux__)
    sched_param none{};
    if (threadId > 0 && sched_getscheduler(static_cast<pid_t>(threadId)) == SCHED_IDLE)
        sched_setscheduler(static_cast<pid_t>(threadId), SCHED_OTHER, &none);
#else
    (void)threadId;
#endif
}

} // namespace hd
