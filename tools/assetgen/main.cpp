// assetgen: builds the game's asset tree from the manifest under assets/manifest.
//
//   assetgen --source DIR --out DIR [--po DIR] [--jobs N] [--only TEXT]
//
// Pictures are drawn with cairo, spoken lines made with festival (English) or espeak-ng and
// sox, effects and music synthesised here; every sound is encoded to MP3 with lame.
// Hand-written files under the source folder (everything but the manifest) are copied to the
// same relative path. With --po, every language its LINGUAS lists gets its own spoken lines
// and its own pictures with words under lang/<code>/, at the English files' paths; a text
// its catalog leaves untranslated, or a picture's word that stays the same, is not made
// again, so the game falls back to the English file.
#include "audio.h"
#include "catalog.h"
#include "manifest.h"
#include "recipes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace hd::assetgen;

namespace {

struct Options {
    std::string source;
    std::string out;
    std::string po;
    int jobs = 2;
    std::string only;
};

bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        std::string jobs;
        if (a == "--source") {
            if (!value(o.source))
                return false;
        } else if (a == "--out") {
            if (!value(o.out))
                return false;
        } else if (a == "--po") {
            if (!value(o.po))
                return false;
        } else if (a == "--only") {
            if (!value(o.only))
                return false;
        } else if (a == "--jobs") {
            if (!value(jobs))
                return false;
            o.jobs = std::max(1, std::atoi(jobs.c_str()));
        } else {
            return false;
        }
    }
    return !o.source.empty() && !o.out.empty();
}

std::string makePicture(const PictureBook& book, const Entry& e, const std::string& path) {
    auto it = book.find(e.recipe);
    if (it == book.end())
        return "no picture recipe '" + e.recipe + "'";
    // "pad=N" or "pad=LEFT,BOTTOM,RIGHT,TOP": room around the drawing, which keeps the
    // picture's size (and where its anchor falls) while nothing reaches its edge.
    Margins pad;
    std::string p = param(e, "pad");
    if (!p.empty()) {
        double v[4] = {0, 0, 0, 0};
        int n = std::sscanf(p.c_str(), "%lf,%lf,%lf,%lf", &v[0], &v[1], &v[2], &v[3]);
        pad = n == 1 ? Margins{v[0], v[0], v[0], v[0]} : Margins{v[0], v[1], v[2], v[3]};
    }
    Canvas canvas(e.width, e.height, pad);
    try {
        it->second(canvas, e);
    } catch (const std::exception& ex) {
        return ex.what();
    }
    return canvas.savePng(path) ? "" : "cannot write the PNG";
}

// A translated line keeps its own pace while it ends within its moment: the room its manifest
// row gives the line before the scene's next one, or else its English line's length. Only a
// line that would overrun is sped up, and by at most this much: faster is too fast for a small
// child, so such a translation must be shortened (said here, and the scenes' language tests
// fail on it).
constexpr double kFastestTranslatedLine = 1.10;

// Speeds a translated line up just enough to end within its room; an error text.
std::string keepMoment(const Entry& e, Pcm& pcm, const std::string& englishPath,
                       const std::string& tmp) {
    double room = std::max(mp3Seconds(englishPath, tmp), std::atof(param(e, "room").c_str()));
    double need = room > 0 ? double(pcm.samples.size()) / pcm.rate / room : 0;
    if (need > kFastestTranslatedLine)
        std::fprintf(stderr, "assetgen: %s: %s needs %.2fx its pace to keep its moment; shorten it\n",
                     e.source.c_str(), treePath(e).c_str(), need);
    return fitInto(pcm, room, kFastestTranslatedLine, tmp);
}

std::string makeSound(const Entry& e, const std::string& path, const std::string& tmp,
                      const std::string& englishPath) {
    std::string wav = tmp + "/" + std::to_string(std::hash<std::string>{}(path)) + ".wav";
    std::string err;
    Pcm pcm;
    if (e.kind == Kind::Speech) {
        if (e.text.empty())
            return "a speech line needs its sentence";
        err = speak(e, pcm, tmp);
        if (err.empty() && !englishPath.empty())
            err = keepMoment(e, pcm, englishPath, tmp);
    } else {
        auto& sounds = allSounds();
        auto it = sounds.find(e.recipe);
        if (it == sounds.end())
            return "no sound recipe '" + e.recipe + "'";
        pcm = it->second(e);
    }
    if (!err.empty())
        return err;
    setLoudness(pcm, mixLevel(e));
    if (!writeWav(wav, pcm))
        return "cannot write " + wav;
    err = encodeMp3(wav, path, e.kind == Kind::Music ? 96 : 64);
    std::error_code ec;
    fs::remove(wav, ec);
    return err;
}

// Every language's own entries: each spoken line and each picture with words, in the
// language's folder and its words, spoken with the language's voice.
std::vector<Entry> translatedEntries(const std::string& poFolder, const std::vector<Entry>& english,
                                     std::vector<std::string>& problems) {
    std::vector<Entry> out;
    for (const std::string& code : listedLanguages(poFolder, problems)) {
        Catalog catalog = readCatalog(poFolder + "/" + code + ".po", code, problems);
        for (const Entry& e : english) {
            if (e.text.empty() || (e.kind != Kind::Speech && e.kind != Kind::Png))
                continue;
            std::string text = catalog.find(treePath(e), e.text);
            if (text.empty() || (e.kind == Kind::Png && text == e.text))
                continue;
            Entry t = e;
            t.folder = "lang/" + code + (e.folder == "." ? "" : "/" + e.folder);
            t.text = text;
            t.source = e.source + " (" + code + ")";
            t.params["lang"] = code;
            out.push_back(std::move(t));
        }
    }
    return out;
}

// The English file's path of a language's entry ("lang/de/sounds/x.mp3" -> "sounds/x.mp3").
std::string englishTreePath(const Entry& e) {
    std::string path = treePath(e);
    size_t slash = path.find('/', std::string("lang/").size());
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Copies the hand-written files; returns the relative paths copied.
std::set<std::string> copyAuthored(const Options& o, std::vector<std::string>& problems) {
    std::set<std::string> copied;
    std::error_code ec;
    fs::path root(o.source);
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        fs::path rel = fs::relative(it->path(), root, ec);
        if (rel.begin() != rel.end() && *rel.begin() == "manifest") {
            if (it->is_directory())
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file())
            continue;
        fs::path target = fs::path(o.out) / rel;
        fs::create_directories(target.parent_path(), ec);
        fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
        if (ec)
            problems.push_back("cannot copy " + rel.string() + ": " + ec.message());
        else
            copied.insert(rel.generic_string());
    }
    return copied;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseArgs(argc, argv, o)) {
        std::fprintf(stderr, "usage: assetgen --source DIR --out DIR [--po DIR] [--jobs N] [--only TEXT]\n");
        return 2;
    }
    auto started = std::chrono::steady_clock::now();
    std::vector<Entry> entries;
    std::vector<std::string> problems = parseManifestFolder(o.source + "/manifest", entries);

    if (!o.po.empty()) {
        auto translated = translatedEntries(o.po, entries, problems);
        entries.insert(entries.end(), translated.begin(), translated.end());
    }

    std::set<std::string> paths;
    for (auto& e : entries)
        if (!paths.insert(treePath(e)).second)
            problems.push_back(e.source + ": " + treePath(e) + " is listed twice");

    std::set<std::string> copied = copyAuthored(o, problems);
    std::vector<const Entry*> work;
    for (auto& e : entries) {
        if (e.recipe == "authored") {
            if (!copied.count(treePath(e)))
                problems.push_back(e.source + ": authored file assets/" + treePath(e) +
                                   " is missing");
            continue;
        }
        if (!o.only.empty() && treePath(e).find(o.only) == std::string::npos)
            continue;
        work.push_back(&e);
    }
    for (auto& p : problems)
        std::fprintf(stderr, "assetgen: %s\n", p.c_str());
    if (!problems.empty())
        return 1;

    std::string tmp = o.out + "/.assetgen-tmp";
    std::error_code ec;
    fs::create_directories(tmp, ec);
    for (auto* e : work)
        fs::create_directories((fs::path(o.out) / treePath(*e)).parent_path(), ec);

    PictureBook book = allPictures();
    std::mutex failMutex;
    std::vector<std::string> failures;
    // English first, then every language at once: a translated line is fitted to its English
    // line's length, so that file must be there.
    std::vector<const Entry*> english, translated;
    for (auto* e : work)
        (e->params.count("lang") ? translated : english).push_back(e);
    for (auto* batch : {&english, &translated}) {
        std::atomic<size_t> next{0};
        auto worker = [&] {
            for (size_t i = next++; i < batch->size(); i = next++) {
                const Entry& e = *(*batch)[i];
                std::string path = o.out + "/" + treePath(e);
                std::string englishPath;
                if (e.params.count("lang"))
                    englishPath = o.out + "/" + englishTreePath(e);
                std::string err = e.kind == Kind::Png ? makePicture(book, e, path)
                                                      : makeSound(e, path, tmp, englishPath);
                if (!err.empty()) {
                    std::lock_guard<std::mutex> lock(failMutex);
                    failures.push_back(e.source + ": " + treePath(e) + ": " + err);
                }
            }
        };
        std::vector<std::thread> threads;
        for (int i = 0; i < o.jobs; ++i)
            threads.emplace_back(worker);
        for (auto& t : threads)
            t.join();
    }
    fs::remove_all(tmp, ec);

    for (auto& f : failures)
        std::fprintf(stderr, "assetgen: %s\n", f.c_str());
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("assetgen: %zu files generated, %zu copied, %zu failed, %.1f s on %d jobs\n",
                work.size() - failures.size(), copied.size(), failures.size(), secs, o.jobs);
    return failures.empty() ? 0 : 1;
}
