/*
 * Pins the process's threads whose names match a prefix to single cores on Linux other than
 * Android. It lists the allowed cores, snapshots matching threads from /proc, sorts them and deals
 * the cores out in turn.
 */
#include "thread_placement.h"

#include "engine/log.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#if defined(__linux__) && !defined(__ANDROID__)
#include <sched.h>
#include <sys/types.h>
#endif

namespace hd {

int spreadThreadsOverCores(const std::string& prefix) {
#if defined(__linux__) && !defined(__ANDROID__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return 0;
    // Allowed core numbers may have gaps, so this list turns a position into a real core.
    std::vector<int> cores;
    for (int core = 0; core < CPU_SETSIZE; ++core)
        if (CPU_ISSET(core, &allowed))
            cores.push_back(core);
    // One core holds them all already: nothing to spread.
    if (cores.size() < 2)
        return 0;
    std::vector<std::pair<std::string, pid_t>> threads;
    std::error_code ec;
    // With ec, a directory that cannot be opened gives no entries instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::string name;
        std::getline(std::ifstream(entry.path() / "comm"), name);
        // Linux keeps at most 15 characters of a thread name, so a longer prefix matches nothing.
        if (name.starts_with(prefix))
            threads.emplace_back(name, static_cast<pid_t>(std::strtol(
                                           entry.path().filename().c_str(), nullptr, 10)));
    }
    if (threads.empty())
        return 0;
    std::sort(threads.begin(), threads.end());
    int placed = 0;
    for (std::size_t i = 0; i < threads.size(); ++i) {
        cpu_set_t one;
        CPU_ZERO(&one);
        // With cores 0, 2 and 5, the fourth thread (i = 3) wraps to core 0.
        CPU_SET(cores[i % cores.size()], &one);
        // Fails for a thread that has since ended, which is then left uncounted.
        if (sched_setaffinity(threads[i].second, sizeof one, &one) == 0)
            ++placed;
    }
    HD_LOGI("threads", "placed %d of %zu %s threads on cores of their own", placed, threads.size(),
            prefix.c_str());
    return placed;
#else
    (void)prefix;
    return 0;
#endif
}

} // namespace hd
