/*
 * Reads the process's heap figure from the C library and its resident size from /proc, and folds
 * successive readings into a peak. A figure that cannot be read is -1, so it loses to a real
 * reading when the larger is kept.
 */
#include "memory_use.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace hd {

namespace {

std::int64_t heapInUse() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    struct mallinfo2 info = mallinfo2();
    // Small blocks come from the arenas, large ones are mapped one by one.
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
#elif defined(__ANDROID__)
    struct mallinfo info = mallinfo();
    return static_cast<std::int64_t>(info.uordblks);
#else
    return -1;
#endif
}

std::int64_t residentBytes() {
    int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[128];
    ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return -1;
    // The read left one byte of the buffer free, so the terminator sscanf needs fits even after a
    // full read.
    text[n] = '\0';
    long long size = 0, pages = 0;
    // The second field counts resident pages: "1000 250" with 4096-byte pages gives 1,024,000
    // bytes.
    if (std::sscanf(text, "%lld %lld", &size, &pages) != 2)
        return -1;
    return static_cast<std::int64_t>(pages) * ::sysconf(_SC_PAGESIZE);
}

} // namespace

void keepLargeBlocksMapped() {
#if defined(__GLIBC__)
    // glibc's own starting value; setting it at all stops it moving.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

MemoryUse measureMemory() {
    return {heapInUse(), residentBytes()};
}

void MemoryPeak::sample() {
    keep(measureMemory());
}

void MemoryPeak::keep(MemoryUse now) {
    peak_.heap = std::max(peak_.heap, now.heap);
    peak_.resident = std::max(peak_.resident, now.resident);
}

// With no samples since the last take, this returns `now` itself.
MemoryUse MemoryPeak::take(MemoryUse now) {
    keep(now);
    MemoryUse out = peak_;
    peak_ = {};
    return out;
}

} // namespace hd
