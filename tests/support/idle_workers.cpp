/*
 * Recreates the conditions in which a low-priority worker cannot be hurried along. One class takes
 * away the calling thread's right to raise idle threads and pins it to one core, then gives both
 * back. A gated file source stops idle-class threads as they open a file, and a timer opens that
 * gate if the test has not ended in time.
 */
#include "support/idle_workers.h"

#include <algorithm>
#include <chrono>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace hdtest {

namespace {

// Capabilities belong to each thread; the library wrapper is not needed for one bit.
bool setEffectiveNice(bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the interface splits the bits over two 32-bit words; CAP_SYS_NICE is 23, so it
    // is bit 23 of word 0.
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    const unsigned bit = 1u << (CAP_SYS_NICE % 32);
    bool had = data[CAP_SYS_NICE / 32].effective & bit;
    if (on)
        data[CAP_SYS_NICE / 32].effective |= bit;
    else
        data[CAP_SYS_NICE / 32].effective &= ~bit;
    // True only if the call changed the bit. Clearing a bit that was not set gives false, so the
    // destructor does not try to set it.
    return syscall(SYS_capset, &header, data) == 0 && had != on;
}

} // namespace

WithoutNicePrivilege::WithoutNicePrivilege() {
    sched_getaffinity(0, sizeof cores_, &cores_);
    // Keeps just the first core the thread was already allowed to use.
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &cores_)) {
            CPU_SET(cpu, &one);
            break;
        }
    sched_setaffinity(0, sizeof one, &one);
    rlimit nice{};
    getrlimit(RLIMIT_NICE, &nice);
    niceLimit_ = nice.rlim_cur;
    // Raising a thread to nice 0 needs a limit of 20, so 0 permits no level at all. Only the soft
    // limit is lowered, which lets the destructor put it back without privileges.
    nice.rlim_cur = 0;
    setrlimit(RLIMIT_NICE, &nice);
    restoreCapability_ = setEffectiveNice(false);
}

WithoutNicePrivilege::~WithoutNicePrivilege() {
    if (restoreCapability_)
        setEffectiveNice(true);
    rlimit nice{};
    getrlimit(RLIMIT_NICE, &nice);
    nice.rlim_cur = niceLimit_;
    setrlimit(RLIMIT_NICE, &nice);
    sched_setaffinity(0, sizeof cores_, &cores_);
}

// A helper thread enters the idle class, publishes its id and stays alive while this thread tries
// to raise it. If it never became idle the answer is false, since nothing was proved.
bool WithoutNicePrivilege::raiseRefused() {
    std::mutex mutex;
    std::condition_variable changed;
    pid_t idle = 0;
    bool done = false;
    std::thread lowered([&] {
        sched_param none{};
        sched_setscheduler(0, SCHED_IDLE, &none);
        std::unique_lock lock(mutex);
        idle = static_cast<pid_t>(gettid());
        changed.notify_all();
        changed.wait(lock, [&] { return done; });
    });
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return idle != 0; });
    sched_param none{};
    bool refused =
        sched_getscheduler(idle) == SCHED_IDLE && sched_setscheduler(idle, SCHED_OTHER, &none) != 0;
    done = true;
    changed.notify_all();
    // The helper needs the mutex to leave its wait, so joining with it held would hang.
    lock.unlock();
    lowered.join();
    return refused;
}

int refusedRaises(const LogCapture& logs) {
    auto warnings = logs.warnings();
    return static_cast<int>(std::count_if(warnings.begin(), warnings.end(), [](const auto& w) {
        return w.find("cannot be raised from idle priority") != std::string::npos;
    }));
}

// The caller's own scheduling class decides whether it is held. The lock ends before the file is
// opened, so reads do not queue behind each other.
SDL_RWops* GatedSource::open(const std::string& path) const {
    if (sched_getscheduler(0) == SCHED_IDLE) {
        std::unique_lock lock(mutex_);
        if (!open_) {
            ++held_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return open_; });
        }
    }
    return files_->open(path);
}

// The held count never goes down, so this stays true after the gate opens.
bool GatedSource::waitForHeld() const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return held_ > 0; });
}

void GatedSource::letThrough() const {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
}

bool GatedSource::letThroughYet() const {
    std::lock_guard lock(mutex_);
    return open_;
}

// The wait gives false only when the time ran out without a stop, and just then the gate is
// opened. The gate must outlive the timer.
GateTimer::GateTimer(const GatedSource& gate, int seconds)
    : thread_([this, &gate, seconds] {
          std::unique_lock lock(mutex_);
          if (!stop_.wait_for(lock, std::chrono::seconds(seconds), [&] { return stopping_; }))
              gate.letThrough();
      }) {}

GateTimer::~GateTimer() {
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the thread's
        // check and its sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    thread_.join();
}

} // namespace hdtest
