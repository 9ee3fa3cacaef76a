// The state of every engine module, owned by the one engine object. Members are
// declared in the order they may depend on each other and are destroyed in reverse:
// the director (scenes) first, the log last.
#pragma once

#include "background_work.h"
#include "engine/app.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/net.h"
#include "engine/particles.h"
#include "engine/store.h"
#include "engine/tasks.h"
#include "engine/textures.h"
#include "file_stamp.h"
#include "picture_decoder.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

struct SDL_Renderer;

namespace hd {

namespace net {
class TransferWorker;
}

// Lines for stderr are written by a thread of their own: a terminal or pipe that takes its
// input slowly (or not at all, while paused) must not hold a frame.
struct StderrWriter {
    // The most lines waiting; more are dropped and counted until the writer catches up.
    static constexpr std::size_t kMaxWaiting = 4096;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::string> waiting;
    std::size_t dropped = 0;
    bool stopping = false;
    bool flushing = false; // someone waits for every line to be written
    bool writing = false;  // a batch is being written, outside the lock
    std::condition_variable written;
    std::thread thread;
    // Writes what waits, then ends the thread.
    ~StderrWriter();
};

struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, LogSink>> sinks;
    int nextId = 1;
    bool toStderr = true;
    StderrWriter stderrWriter; // started by writeStderrInBackground
};

struct NetState {
    std::atomic<int> inFlight{0};
    // Every worker with a thread, so that a shutdown can reach them all.
    std::mutex mutex;
    std::vector<net::TransferWorker*> workers;
    bool shutDown = false;
};

struct TraceState {
    std::FILE* file = nullptr;
    double time = 0;
    long frame = 0;
    // Why a line could not be written, from the first failure on; empty while all is well.
    std::string error;
};

struct AssetState {
    std::shared_ptr<AssetSource> source;
    std::string root;
    std::vector<std::string> searchPaths;
    // Another edition of some assets, looked in first (a folder under the root); empty for none.
    std::string overlay;
    std::string writable;
    // Every file under `indexedRoot` (full paths), once the indexer has looked; for files read
    // through `indexedSource` only.
    std::shared_ptr<const std::unordered_set<std::string>> index;
    std::string indexedRoot;
    const AssetSource* indexedSource = nullptr;
    // The indexer's thread, told to stop early when the engine goes.
    std::thread indexer;
    std::atomic<bool> stopIndexing{false};
    ~AssetState() {
        stopIndexing = true;
        if (indexer.joinable())
            indexer.join();
    }
};

struct JniState {
    std::atomic<void*> vm{nullptr};
    std::mutex mutex;
    // Global references (jclass), so that a class found once stays usable from natively
    // attached threads.
    std::map<std::string, void*> classes;
};

struct RunState {
    ContextAttributes attributes;
    int exitStatus = 0;
    std::function<bool()> busyProbe;
    // While a run is on: ends it with a status without touching the display (which has gone),
    // for a platform whose display can vanish under the game.
    std::function<void(int status)> endWithoutDisplay;
};

struct LivePicture {
    std::weak_ptr<Texture> texture;
    FileStamp stamp;
};

// Where picture names were found, for as long as the asset root, the overlay and the search
// folders stay as they are.
struct PictureLookups {
    std::string root, overlay;
    std::vector<std::string> folders;
    std::unordered_map<std::string, std::string> paths;
};

// The pixels and renderer copy of a picture gone while a window draws, let go a few at a time.
struct RetiredPicture {
    SDL_Surface* pixels = nullptr;
    SDL_Texture* copy = nullptr;
    SDL_Renderer* owner = nullptr;
    std::uint64_t generation = 0;
};

struct PictureState {
    PictureState() = default;
    PictureState(const PictureState&) = delete;
    PictureState& operator=(const PictureState&) = delete;
    ~PictureState();
    // Every picture loaded and still alive, by file path, whichever cache entry holds it.
    std::map<std::string, LivePicture> live;
    // Sizes read from picture headers, by file path, with the stamp of the file they were read
    // from: a scene built again reads no header of a file unchanged since.
    std::map<std::string, std::pair<FileStamp, PictureSize>> headers;
    PictureLookups lookups;
    // Pictures whose pixels have arrived, waiting for their copy on the window's renderer.
    std::deque<std::weak_ptr<const Texture>> arrived;
    // What a copy to the renderer has taken per pixel lately, in milliseconds (0 before the
    // first), so that a frame starts no copy its budget cannot hold.
    double uploadMsPerPixel = 0;
    // Pictures let go while a window draws: a scene's worth freed at once would make the frame
    // that leaves it long, so the window frees them while it draws the frames after.
    std::deque<RetiredPicture> retired;
    SDL_Renderer* uploadRenderer = nullptr;
    std::map<SDL_Renderer*, std::uint64_t> renderers;
    std::uint64_t lastGeneration = 0;
};

struct LayoutState {
    struct Kept {
        FileStamp stamp;
        std::shared_ptr<const nlohmann::json> doc;
    };
    std::map<std::string, Kept> kept;
};

struct ParticleState {
    // Particle files read and parsed without a fault, by path, while their file is unchanged:
    // every scene starts the same few.
    struct Parsed {
        FileStamp stamp;
        ParticleDef def;
    };
    std::map<std::string, Parsed> parsed;
};

struct AudioState {
    std::unique_ptr<AudioBackend> backend = std::make_unique<RecorderAudio>();
    std::set<std::string> reportedMissing;
    bool paused = false;
};

struct StoreState {
    KeyValueStore store;
    std::string path;
    bool opened = false;
};

struct Engine::Parts {
    explicit Parts(const EngineDef& d);

    EngineDef def;
    LogState log;
    NetState net;
    TaskQueue tasks;
    TraceState trace;
    AssetState assets;
    JniState jni;
    RunState run;
    PictureState pictureState;
    FrameGate frameGate; // closed by a window's frames on few cores
    DecodePool decoder;
    TextureCache pictures;
    LayoutState layouts;
    ParticleState particles;
    AudioState audio;
    StoreState store;
    std::unique_ptr<HttpClient> http;
    Director director;
};

// The parts of the process's engine.
inline Engine::Parts& parts() {
    return Engine::current().parts();
}

} // namespace hd
