// Which version of a file is on disk, so that caches of what was read from a file
// notice when it is rewritten.
#pragma once

#include "engine/assets.h"

#include <string>

namespace hd {

// Rewriting a file changes its length, its modification time or, when it is replaced,
// its inode.
using FileStamp = AssetStamp;

// The stamp of the file at a path; an invalid stamp if it cannot be looked at.
FileStamp fileStamp(const std::string& path);
// The stamp of an open file descriptor.
FileStamp fileStamp(int fd);

} // namespace hd
