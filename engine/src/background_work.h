// Worker threads that prepare what later frames need (decoded pictures and sounds) and must
// not slow the frames down: with few cores they would take the core that the main thread, the
// renderer's own threads or the display server are about to need.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace hd {

// Holds workers off while the main thread works on a window's frame, where there are few cores:
// there even a worker in the idle class is now and then picked ahead of a main thread that has
// had its share of a core, and keeps that core until the scheduler's next tick (up to 4 ms).
// Workers pass it between small pieces of work (a picture file's reads, one sound); it holds
// nobody unless a window's frames close it.
class FrameGate {
public:
    // `longest`: the most a worker waits at the gate at a time (a frame that never ends, such
    // as one the system stopped, holds nobody for good).
    explicit FrameGate(std::chrono::milliseconds longest = std::chrono::milliseconds(50))
        : longest_(longest) {}
    // Main thread: a frame's work starts.
    void close();
    // Main thread: it waits (for the next frame, or for a worker's result).
    void open();
    bool closed() const { return closed_.load(std::memory_order_relaxed); }
    // Worker: waits while a frame works, at most the longest hold.
    void pass();

private:
    std::chrono::milliseconds longest_;
    std::atomic<bool> closed_{false};
    std::mutex mutex_;
    std::condition_variable opened_;
};

// How many cores this process may run on.
unsigned usableCores();

// Lowers the calling worker thread. With two cores or fewer it runs only on time no ordinary
// thread wants (Linux's idle scheduling class), so a frame's drawing and presenting never
// shares a core with it; with more it runs at a lowered priority. Called again before each
// piece of work, it undoes runAtNormalPriority.
void workOnlyWhenIdle();

// Lowers the calling thread a little, for work that must go on promptly but never ahead of a
// frame (the store's and the log's writers): woken by the main thread, it waits for the main
// thread to let its core go instead of taking it.
void yieldToFrames();

// How long the calling thread has run on a core, in milliseconds; 0 where that is not known.
double threadCpuMs();

// The calling thread's id, for runAtNormalPriority.
long currentThreadId();

// Lets a worker lowered to the idle class run as an ordinary thread until its next
// workOnlyWhenIdle: the main thread is about to wait for its result, and would otherwise wait
// as long as anything else keeps the cores busy. False if the worker stays in the idle class
// (an ordinary user may not raise it): the caller must not wait for it.
bool runAtNormalPriority(long threadId);

} // namespace hd
