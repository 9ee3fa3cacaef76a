// Spreading a named set of threads over the cores the process may use, as the window does with
// the software OpenGL rasteriser's drawing threads.
#include "thread_placement.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

std::vector<int> coresOf(pid_t tid) {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    if (sched_getaffinity(tid, sizeof set, &set) == 0)
        for (int core = 0; core < CPU_SETSIZE; ++core)
            if (CPU_ISSET(core, &set))
                cores.push_back(core);
    return cores;
}

void allowOnly(const std::vector<int>& cores) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int core : cores)
        CPU_SET(core, &set);
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
}

// Threads that sleep under a name until the test ends, each telling its thread id.
class NamedThreads {
public:
    NamedThreads(const std::string& prefix, int count) : tids_(count) {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this, name = prefix + std::to_string(i), i] {
                pthread_setname_np(pthread_self(), name.c_str());
                tids_[i] = static_cast<pid_t>(syscall(SYS_gettid));
                ++ready_;
                while (!stop_)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        while (ready_ < count)
            std::this_thread::yield();
    }
    ~NamedThreads() {
        stop_ = true;
        for (auto& t : threads_)
            t.join();
    }
    pid_t tid(int i) const { return tids_[i]; }

private:
    std::vector<pid_t> tids_;
    std::vector<std::thread> threads_;
    std::atomic<int> ready_{0};
    std::atomic<bool> stop_{false};
};

TEST(ThreadPlacementTest, EachNamedThreadGetsACoreOfItsOwnAmongThoseAllowed) {
    const std::vector<int> machine = coresOf(0);
    if (machine.size() < 2)
        GTEST_SKIP() << "needs two cores";
    struct Case {
        std::vector<int> allowed;
        int threads;
        int placed;
    };
    std::vector<Case> cases = {
        {{machine[0], machine[1]}, 2, 2}, // the two-core machine: one each
        {{machine[0], machine[1]}, 3, 3}, // more threads than cores: round the cores
        {{machine[1]}, 2, 0},             // one core: nothing to spread
        {{machine[0], machine[1]}, 0, 0}, // no such threads
    };
    if (machine.size() >= 3)
        cases.push_back({{machine[1], machine[2]}, 2, 2}); // cores that do not start at the first
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.allowed.size() << " cores, " << c.threads << " threads");
        allowOnly(c.allowed);
        NamedThreads drawing("hdspread-", c.threads);
        NamedThreads other("hdother-", 1);
        EXPECT_EQ(hd::spreadThreadsOverCores("hdspread-"), c.placed);
        std::set<int> used;
        for (int i = 0; i < c.threads; ++i) {
            std::vector<int> cores = coresOf(drawing.tid(i));
            if (c.placed == 0) {
                EXPECT_EQ(cores, c.allowed);
                continue;
            }
            ASSERT_EQ(cores.size(), 1u) << "thread " << i;
            EXPECT_EQ(cores[0], c.allowed[i % c.allowed.size()]) << "thread " << i;
            used.insert(cores[0]);
        }
        if (c.placed > 0) {
            EXPECT_EQ(used.size(), std::min<std::size_t>(c.threads, c.allowed.size()));
        }
        // Threads of other names, and the caller, are left as they were.
        EXPECT_EQ(coresOf(other.tid(0)), c.allowed);
        EXPECT_EQ(coresOf(0), c.allowed);
    }
    allowOnly(machine);
}

} // namespace
