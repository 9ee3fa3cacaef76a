// Asset lookup and the app's writable folder. Bare names are looked up in the
// asset root first, then in each search folder in the order they were added; with an
// overlay, in the overlay's tree the same way before that. What is found is read through the
// engine's asset source.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_RWops;

namespace hd {
class AssetSource;
}

namespace hd::files {

// Sets the asset root (a trailing separator is added when missing).
void setAssetRoot(const std::string& root);
// The asset root, ending with a separator.
const std::string& assetRoot();
// Appends a search folder, relative to the asset root; one already there stays where it is.
void addSearchPath(const std::string& folder);
// Drops every search folder and the overlay.
void clearSearchPaths();
// The search folders in order.
const std::vector<std::string>& searchPaths();
// Sets an overlay: a folder relative to the asset root holding a tree of the root's shape with
// some of its assets under the same names (another edition of them), looked in first, with
// the same search folders, so the root's own stand in for the rest. Empty for none.
void setOverlay(const std::string& folder);
// The overlay folder, ending with a separator; empty for none.
const std::string& overlay();
// Where assets are read from (files unless the engine's definition names another source).
void setAssetSource(std::shared_ptr<AssetSource> source);
AssetSource& assetSource();
// The shared source, for work that outlives the call (decodes on worker threads).
std::shared_ptr<AssetSource> sharedAssetSource();
// Full path of an asset by name, or nothing if no folder holds it. Absolute paths are taken as they
// are.
std::optional<std::string> resolve(const std::string& name);
// Looks over the asset root's files once, off the main thread (files on the disk only). Once that
// is done (through the main task queue), a name is found with one look at the disk instead of one
// per folder, and every picture's size is known without opening it. The tree is taken to stay
// as it is while the game runs; a name the index does not hold is looked for as before.
void indexAssets();
// Whether names are found through that index (it is done, for this root and source).
bool indexed();
// Opens a resolved path as a stream; nullptr if it cannot be. The caller closes it.
SDL_RWops* open(const std::string& path);
// Reads a whole asset into a string; nothing if it cannot be found or read.
std::optional<std::string> readText(const std::string& name);
// Reads a whole resolved path into a string; nothing if it cannot be read.
std::optional<std::string> readPath(const std::string& path);
// The same for a file of at most `maxBytes`: a longer one is read no further than that and gives
// nothing, with `tooLong` set.
std::optional<std::string> readPath(const std::string& path, std::size_t maxBytes, bool& tooLong);

// Sets the writable folder (a trailing separator is added when missing).
void setWritablePath(const std::string& folder);
// The writable folder, created on first use, ending with a separator. On a desktop that
// follows the XDG rules it defaults to $XDG_DATA_HOME/<application>/ (or
// ~/.local/share/<application>/), elsewhere to SDL's preference folder for the game.
std::string writablePath();

// Whether an output file (a screenshot, a trace, a recording) may be written at path: it is
// missing or a regular file. A symbolic link, a device, a folder or a pipe there is never
// replaced or written through; false with the reason in `why`.
bool mayWriteOutput(const std::string& path, std::string& why);
// Opens an output file for writing from its start, like fopen(path, "w"), but only a regular
// file (never through a symbolic link); nullptr with the reason in `why` otherwise.
std::FILE* openOutput(const std::string& path, std::string& why);

} // namespace hd::files
