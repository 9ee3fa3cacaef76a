// What the asset index (files::indexAssets) hands to the picture module: the sizes in every
// picture's header, so that building a scene opens none of its pictures.
#pragma once

#include "file_stamp.h"
#include "picture_decoder.h"

#include <string>
#include <vector>

namespace hd {

// A picture header the indexer read.
struct IndexedHeader {
    std::string path;
    FileStamp stamp;
    PictureSize size;
};

// Takes the headers the indexer read into the picture module's own (those within its limits).
void rememberPictureHeaders(const std::vector<IndexedHeader>& headers);

} // namespace hd
