// The gate a window's frames close on few cores: a worker waits at it while a frame works and
// goes on when it opens, and a frame that waits for a worker's picture lets that worker through
// (it would otherwise wait for the worker while the worker waits for it).
#include "background_work.h"
#include "picture_decoder.h"
#include "support/engine_fixture.h"

#include "engine/assets.h"
#include "engine/tasks.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class FrameGateTest : public hdtest::EngineTest {};

// Files whose opening is told, so a test knows a worker has started on one.
class ToldOpens : public hd::AssetSource {
public:
    SDL_RWops* open(const std::string& path) const override {
        {
            std::lock_guard lock(mutex_);
            ++opened_;
        }
        changed_.notify_all();
        return files_->open(path);
    }
    bool exists(const std::string& path) const override { return files_->exists(path); }
    hd::AssetStamp stamp(const std::string& path) const override { return files_->stamp(path); }
    bool waitForOpen() const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return opened_ > 0; });
    }

private:
    std::shared_ptr<hd::AssetSource> files_ = hd::fileAssetSource();
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable int opened_ = 0;
};

TEST_F(FrameGateTest, AWorkerWaitsWhileAFrameWorksAndGoesOnWhenItEnds) {
    hd::FrameGate gate(10s);
    auto start = Clock::now();
    gate.pass();
    EXPECT_LT(Clock::now() - start, 5s) << "an open gate held a worker";
    gate.close();
    std::atomic<bool> passed{false};
    std::thread worker([&] {
        gate.pass();
        passed = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(passed) << "a worker went on while the frame worked";
    auto opened = Clock::now();
    gate.open();
    worker.join();
    EXPECT_LT(Clock::now() - opened, 5s);

    // A frame that never ends holds a worker no longer than the gate's longest hold.
    hd::FrameGate shortHold(20ms);
    shortHold.close();
    start = Clock::now();
    std::thread held([&] { shortHold.pass(); });
    held.join();
    EXPECT_GE(Clock::now() - start, 15ms);
    EXPECT_LT(Clock::now() - start, 5s);
}

TEST_F(FrameGateTest, AFrameThatWaitsForAWorkersPictureLetsItThrough) {
    hdtest::writePng(assets.path() / "gated.png", 64, 48, 0xff204080);
    auto source = std::make_shared<ToldOpens>();
    hd::TaskQueue results;
    // Held this long, a worker the frame forgot to let through would keep the frame waiting.
    hd::FrameGate gate(3s);
    hd::DecodePool pool(results, gate);
    gate.close();
    auto decode =
        std::make_shared<hd::PictureDecode>(source, (assets.path() / "gated.png").string());
    pool.request(decode, [] {});
    ASSERT_TRUE(source->waitForOpen()) << "no worker started";
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(pool.ready(*decode)) << "the worker decoded while the frame worked";

    auto start = Clock::now();
    SDL_Surface* pixels = pool.take(*decode);
    EXPECT_LT(Clock::now() - start, 2500ms) << "the frame waited for a worker held at its gate";
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->w, 64);
    SDL_FreeSurface(pixels);
    EXPECT_TRUE(gate.closed()) << "the frame works on, so the gate holds the other workers again";
    gate.open();
    pool.finish();
}

} // namespace
