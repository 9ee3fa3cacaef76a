// The asset manifest: one line per file of the generated asset tree, saying
// where the file lies, what kind it is, how large it is and what to draw or say.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace hd::assetgen {

enum class Kind { Png, Speech, Sound, Music, Plist, Layout };

struct Entry {
    std::string folder; // "." for the asset root, otherwise a search folder
    std::string name;   // the name the game asks for
    Kind kind = Kind::Png;
    int width = 0;      // pictures only
    int height = 0;     // pictures only
    double seconds = 0; // synthesised sounds only
    std::string recipe; // drawing or sound routine, "authored" for copied files
    std::map<std::string, std::string> params;
    std::string text;   // label, rendered text or spoken sentence
    std::string source; // manifest file and line, for messages
};

// Path of the entry's file relative to the asset root.
std::string treePath(const Entry& entry);
// Parses one manifest file; appends entries and returns the problems found (empty when sound).
std::vector<std::string> parseManifest(const std::string& path, std::vector<Entry>& out);
// Parses every *.txt under a folder in name order.
std::vector<std::string> parseManifestFolder(const std::string& folder, std::vector<Entry>& out);
// A recipe parameter, or the fallback when the entry has none.
std::string param(const Entry& entry, const std::string& key, const std::string& fallback = "");
// A numeric recipe parameter, or the fallback.
double paramNumber(const Entry& entry, const std::string& key, double fallback);

} // namespace hd::assetgen
