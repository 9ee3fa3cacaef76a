// What an ordinary user's game meets on a machine of few cores: decode workers in the idle
// class that the main thread may not raise, and files whose reading a test holds up.
#pragma once

#include "engine/assets.h"
#include "support/engine_fixture.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <sched.h>

namespace hdtest {

// For its life: the calling thread and the threads it starts run on one core, and the calling
// thread may not raise a thread from the idle class (no CAP_SYS_NICE, a nice limit of 0), as
// for a user without privileges. Make it before the first worker starts.
class WithoutNicePrivilege {
public:
    WithoutNicePrivilege();
    ~WithoutNicePrivilege();
    WithoutNicePrivilege(const WithoutNicePrivilege&) = delete;
    WithoutNicePrivilege& operator=(const WithoutNicePrivilege&) = delete;
    // Whether raising an idle-class thread is refused here, tried on a thread of its own.
    static bool raiseRefused();

private:
    cpu_set_t cores_{};
    unsigned long long niceLimit_ = 0;
    bool restoreCapability_ = false;
};

// How many warnings say that a worker could not be raised from the idle class.
int refusedRaises(const LogCapture& logs);

// The file source whose open() holds every thread in the idle class (the decode workers) until
// let through, so that a worker is caught in the middle of its work; other threads read on.
class GatedSource : public hd::AssetSource {
public:
    SDL_RWops* open(const std::string& path) const override;
    bool exists(const std::string& path) const override { return files_->exists(path); }
    hd::AssetStamp stamp(const std::string& path) const override { return files_->stamp(path); }
    SDL_RWops* probe(const std::string& path, hd::AssetStamp& stamp) const override {
        return files_->probe(path, stamp);
    }
    // Waits up to five seconds for another thread to be held; whether one is.
    bool waitForHeld() const;
    // Lets every thread through from now on.
    void letThrough() const;
    bool letThroughYet() const;

private:
    std::shared_ptr<hd::AssetSource> files_ = hd::fileAssetSource();
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable int held_ = 0;
    mutable bool open_ = false;
};

// Lets a gate through after some seconds, so that a thread wrongly waiting for a held worker
// ends the test with a failure instead of hanging it.
class GateTimer {
public:
    GateTimer(const GatedSource& gate, int seconds);
    ~GateTimer();
    GateTimer(const GateTimer&) = delete;
    GateTimer& operator=(const GateTimer&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace hdtest
