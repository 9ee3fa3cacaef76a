#include "background_work.h"

#include "engine/log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <time.h>

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace hd {

void FrameGate::close() {
    closed_.store(true, std::memory_order_relaxed);
}

void FrameGate::open() {
    if (!closed())
        return;
    {
        std::lock_guard lock(mutex_);
        closed_.store(false, std::memory_order_relaxed);
    }
    opened_.notify_all();
}

void FrameGate::pass() {
    if (!closed())
        return;
    std::unique_lock lock(mutex_);
    opened_.wait_for(lock, longest_, [&] { return !closed(); });
}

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
    // The batch class never takes a core from the thread that woke it: a lowered priority
    // alone still let a writer the main thread had just woken take the main thread's core.
    sched_param none{};
    sched_setscheduler(0, SCHED_BATCH, &none);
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

bool runAtNormalPriority(long threadId) {
#if defined(__linux__)
    sched_param none{};
    if (threadId <= 0 || sched_getscheduler(static_cast<pid_t>(threadId)) != SCHED_IDLE)
        return true;
    if (sched_setscheduler(static_cast<pid_t>(threadId), SCHED_OTHER, &none) == 0)
        return true;
    const int why = errno;
    // Leaving the idle class takes CAP_SYS_NICE or a nice limit (RLIMIT_NICE) that ordinary
    // users do not have; it is refused the same way every time, so it is said once.
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
        HD_LOGW("work",
                "a decode worker cannot be raised from idle priority (%s): work it has "
                "started is done again by the thread that needs it",
                std::strerror(why));
    return false;
#else
    (void)threadId;
    return true;
#endif
}

} // namespace hd
