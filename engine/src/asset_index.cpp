/*
 * Walks the asset root on a background thread and gives the main thread a set of the regular
 * files' paths, together with the sizes read from picture headers. The walk fills containers of
 * its own, and a task on the main queue puts them into the shared asset state, so the index needs
 * no lock. The task and indexed() both compare root and source, which keeps an index from
 * answering for a tree it was not made from.
 */
#include "asset_index.h"

#include "background_work.h"
#include "engine_parts.h"

#include "engine/assets.h"
#include "engine/files.h"
#include "engine/tasks.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <system_error>

namespace hd {
namespace {

// Looks at the last five characters only, enough for ".jpeg": "a/B.PNG" is cut to "B.PNG" and
// lowered to "b.png".
bool isPictureFile(const std::string& path) {
    std::string lower = path.substr(path.size() > 5 ? path.size() - 5 : 0);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.ends_with(".png") || lower.ends_with(".jpg") || lower.ends_with(".jpeg");
}

} // namespace

namespace files {

void indexAssets() {
    AssetState& assets = parts().assets;
    // The old walk is joined before its stop flag is cleared, or it could miss the request and go
    // on. Assigning to a thread that is still joinable would also end the program.
    if (assets.indexer.joinable()) {
        assets.stopIndexing = true;
        assets.indexer.join();
        assets.stopIndexing = false;
    }
    std::shared_ptr<AssetSource> source = assets.source;
    if (!source || !source->listsFiles() || assets.root.empty())
        return;
    std::string root = assets.root;
    std::atomic<bool>& stop = assets.stopIndexing;
    // The thread shares ownership of the source and copies the root, but refers to the stop flag
    // in the asset state, which must outlive it.
    assets.indexer = std::thread([source, root, &stop] {
        workOnlyWhenIdle();
        namespace fs = std::filesystem;
        auto files = std::make_shared<std::unordered_set<std::string>>();
        auto headers = std::make_shared<std::vector<IndexedHeader>>();
        std::error_code ec;
        fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied,
                                            ec);
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (stop)
                return;
            std::error_code typeError;
            if (!it->is_regular_file(typeError))
                continue;
            std::string path = it->path().string();
            if (isPictureFile(path)) {
                PictureFile file(*source, path);
                PictureHeader header = file.header();
                // A picture without a readable size or a valid stamp gets no header entry, yet its
                // path still joins the file set below.
                if (header.kind == PictureHeader::Kind::Sized && file.stamp().valid())
                    headers->push_back({path, file.stamp(), header.size});
            }
            files->insert(std::move(path));
        }
        // A tree that cannot be walked to its end gives no index: names are looked for as before.
        if (ec || stop)
            return;
        // The bare pointer is only compared in the task, never followed.
        const AssetSource* indexed = source.get();
        mainTaskQueue().post([files, headers, root, indexed] {
            AssetState& a = parts().assets;
            if (a.root != root || a.source.get() != indexed)
                return;
            a.index = files;
            a.indexedRoot = root;
            a.indexedSource = indexed;
            rememberPictureHeaders(*headers);
        });
    });
}

bool indexed() {
    const AssetState& a = parts().assets;
    return a.index && a.indexedRoot == a.root && a.indexedSource == a.source.get();
}

} // namespace files
} // namespace hd
