// The engine handle: one object that owns every subsystem a game runs on (the
// director with its input, the pictures and their decoder, audio, the store,
// networking, the log, the trace and the asset source), made from a definition
// the game fills in. A process runs one engine at a time; the other modules'
// free functions (Director::instance(), textureCache(), defaultStore(), ...)
// reach the subsystems of that engine. Main thread, unless a function says otherwise.
#pragma once

#include "engine/math.h"

#include <memory>
#include <string>
#include <vector>

namespace hd {

class AssetSource;
class Director;
class TaskQueue;
class TextureCache;

// What a game tells the engine about itself. Every fact the engine needs about the game comes
// from here; the defaults describe no game in particular.
struct EngineDef {
    // The design area until the game's view sets its own (the view is then the one source).
    Size designSize{1280, 720};
    // The frame rate until the game sets a frame interval.
    double framesPerSecond = 60;
    // The writable folder: $XDG_DATA_HOME/<application>/ on the desktop, SDL's preference
    // folder for organisation and application elsewhere (Android's app-private storage).
    std::string organisation = "example";
    std::string application = "game";
    // The persistent store's file name inside the writable folder.
    std::string storeFile = "store.db";
    // The host's bridge class in the slash form JNI takes ("org/example/Bridge"); empty for
    // a host with none.
    std::string hostBridgeClass;
    // The name the game's lines carry in a log shared with other programs (Android's logcat).
    std::string logTag = "game";
    // The User-Agent of every HTTP request and download.
    std::string userAgent = "game/1";
    // Asset search folders, relative to the asset root, looked in after the root, in order.
    std::vector<std::string> searchFolders;
    // Where assets are read from; nullptr for files under the asset root (on Android, the
    // assets packed in the application package).
    std::shared_ptr<AssetSource> assets;
    // The host's Java VM (a JavaVM*, untyped), for the host bridge; nullptr for none.
    void* javaVM = nullptr;
};

class Engine {
public:
    // Creates every subsystem and makes this the process's engine; only one may exist at once.
    explicit Engine(const EngineDef& def = {});
    // Tears the subsystems down in order: scenes first, then networking (every transfer
    // cancelled, every worker joined), pictures, store (pending writes put on the disk), log.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The process's engine; asserts that there is one.
    static Engine& current();
    // The process's engine, or nullptr; any thread.
    static Engine* currentOrNull();

    const EngineDef& def() const;
    Director& director();
    TextureCache& pictures();
    TaskQueue& tasks();

    // Everything else, for the engine's own modules.
    struct Parts;
    Parts& parts() { return *parts_; }

private:
    // Owned; a plain pointer, because it must stay readable while the parts are destroyed.
    Parts* parts_ = nullptr;
};

} // namespace hd
