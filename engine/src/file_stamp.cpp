/*
 * Builds a file's stamp from its size, its modification time in nanoseconds and its inode, by path
 * or by open descriptor; a failed stat gives a default-constructed stamp.
 */
#include "file_stamp.h"

#include <sys/stat.h>

namespace hd {

namespace {

FileStamp stampOf(const struct stat& info) {
    return {static_cast<long long>(info.st_size),
            static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec,
            static_cast<long long>(info.st_ino)};
}

} // namespace

FileStamp fileStamp(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? stampOf(info) : FileStamp{};
}

FileStamp fileStamp(int fd) {
    struct stat info {};
    return fd >= 0 && ::fstat(fd, &info) == 0 ? stampOf(info) : FileStamp{};
}

} // namespace hd
