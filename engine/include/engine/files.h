// Asset lookup and the app's writable folder. Bare names are looked up in the
// asset root first, then in each search folder in the order they were added; with an
// overlay, in the overlay's tree the same way before that.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace hd::files {

// Sets the asset root (a trailing separator is added when missing).
void setAssetRoot(const std::string& root);
// The asset root, ending with a separator.
const std::string& assetRoot();
// Appends a search folder, relative to the asset root.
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
// Full path of an asset by name, or nothing if no folder holds it. Absolute paths are taken as they
// are.
std::optional<std::string> resolve(const std::string& name);
// Reads a whole asset into a string; nothing if it cannot be found or read.
std::optional<std::string> readText(const std::string& name);

// Sets the writable folder (a trailing separator is added when missing).
void setWritablePath(const std::string& folder);
// The writable folder, created on first use, ending with a separator. On the desktop
// it defaults to $XDG_DATA_HOME/helping-day/ or ~/.local/share/helping-day/.
std::string writablePath();

} // namespace hd::files
