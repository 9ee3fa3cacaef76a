// Worker threads that prepare what later frames need (decoded pictures and sounds) and must
// not slow the frames down: with few cores they would take the core that the main thread, the
// renderer's own threads or the display server are about to need.
#pragma once

namespace hd {

// How many cores this process may run on.
unsigned usableCores();

// Lowers the calling worker thread. With two cores or fewer it runs only on time no ordinary
// thread wants (Linux's idle scheduling class), so a frame's drawing and presenting never
// shares a core with it; with more it runs at a lowered priority. Called again before each
// piece of work, it undoes runAtNormalPriority.
void workOnlyWhenIdle();

// Lowers the calling thread a little, for work that must go on promptly but never ahead of a
// frame (the store's writer): woken by the main thread, it does not take the main thread's core
// from it.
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
