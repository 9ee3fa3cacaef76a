// assetgen: builds the game's asset tree from the manifest under assets/manifest.
//
//   assetgen --source DIR --out DIR [--jobs N] [--only TEXT]
//
// Pictures are drawn with cairo, spoken lines made with festival and sox, effects and music
// synthesised here; every sound is encoded to MP3 with lame. Hand-written files under
// the source folder (everything but the manifest) are copied to the same relative path.
#include "audio.h"
#include "manifest.h"
#include "recipes.h"

#include <atomic>
#include <chrono>
#include <cstdio>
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

std::string makeSound(const Entry& e, const std::string& path, const std::string& tmp) {
    std::string wav = tmp + "/" + std::to_string(std::hash<std::string>{}(path)) + ".wav";
    std::string err;
    Pcm pcm;
    if (e.kind == Kind::Speech) {
        if (e.text.empty())
            return "a speech line needs its sentence";
        err = speak(e, pcm, tmp);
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
        std::fprintf(stderr, "usage: assetgen --source DIR --out DIR [--jobs N] [--only TEXT]\n");
        return 2;
    }
    auto started = std::chrono::steady_clock::now();
    std::vector<Entry> entries;
    std::vector<std::string> problems = parseManifestFolder(o.source + "/manifest", entries);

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
    std::atomic<size_t> next{0};
    std::mutex failMutex;
    std::vector<std::string> failures;
    auto worker = [&] {
        for (size_t i = next++; i < work.size(); i = next++) {
            const Entry& e = *work[i];
            std::string path = o.out + "/" + treePath(e);
            std::string err =
                e.kind == Kind::Png ? makePicture(book, e, path) : makeSound(e, path, tmp);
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
    fs::remove_all(tmp, ec);

    for (auto& f : failures)
        std::fprintf(stderr, "assetgen: %s\n", f.c_str());
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("assetgen: %zu files generated, %zu copied, %zu failed, %.1f s on %d jobs\n",
                work.size() - failures.size(), copied.size(), failures.size(), secs, o.jobs);
    return failures.empty() ? 0 : 1;
}
