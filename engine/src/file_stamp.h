// Which version of a file is on disk, so that caches of what was read from a file
// notice when it is rewritten.
#pragma once

#include <string>

namespace hd {

// Rewriting a file changes its length, its modification time or, when it is replaced,
// its inode.
struct FileStamp {
    long long size = -1, modifiedNs = 0, inode = 0;
    bool operator==(const FileStamp&) const = default;
    // Whether the file was there to be looked at.
    bool valid() const { return size >= 0; }
};

// The stamp of the file at a path; an invalid stamp if it cannot be looked at.
FileStamp fileStamp(const std::string& path);
// The stamp of an open file descriptor.
FileStamp fileStamp(int fd);

} // namespace hd
