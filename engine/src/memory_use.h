// What the process holds in memory, for the scenario scripts' `memory` command: the heap in
// use (what the program asked for and has not given back) and the resident size.
#pragma once

#include <cstdint>

namespace hd {

struct MemoryUse {
    std::int64_t heap = -1;     // bytes allocated and not freed; -1 where the C library cannot say
    std::int64_t resident = -1; // bytes of the process in RAM; -1 where the system cannot say
};

// The process's memory now.
MemoryUse measureMemory();

// Has the C library give large blocks (decoded pictures, sounds, textures) back to the system
// when they are freed. glibc otherwise raises its threshold for mapping a block of its own to
// the largest block freed so far, so pictures come from the arenas after the first scene, and
// what they leave behind is held and fragmented: the resident size of a window crept by half a
// megabyte a lap of the chain while the heap in use stayed flat. Does nothing elsewhere.
void keepLargeBlocksMapped();

// The highest use seen at the samples since the last `take`.
class MemoryPeak {
public:
    // Measures now and keeps the highest of each figure.
    void sample();
    // The peak since the last take, `now` (the use just measured) among it, and starts a new one.
    MemoryUse take(MemoryUse now);

private:
    void keep(MemoryUse now);
    MemoryUse peak_;
};

} // namespace hd
