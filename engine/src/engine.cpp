#include "engine/engine.h"

#include "engine/files.h"
#include "engine/jni.h"
#include "engine/trace.h"
#include "engine_parts.h"

#include <atomic>
#include <cassert>

namespace hd {

namespace {

// The one engine of the process: set while it lives, read from any thread.
std::atomic<Engine*> g_engine{nullptr};

} // namespace

Engine::Parts::Parts(const EngineDef& d) : def(d), decoder(tasks, frameGate) {
    director.setAnimationInterval(def.framesPerSecond > 0 ? 1.0 / def.framesPerSecond : 1.0 / 60);
    assets.source = def.assets ? def.assets : fileAssetSource();
    for (const std::string& folder : def.searchFolders)
        assets.searchPaths.push_back(folder.empty() || folder.back() == '/' ? folder
                                                                            : folder + "/");
}

Engine::Engine(const EngineDef& def) {
    Engine* none = nullptr;
    [[maybe_unused]] bool first = g_engine.compare_exchange_strong(none, this);
    assert(first && "a process runs one engine at a time");
    parts_ = new Parts(def);
    initNetworking();
    if (def.javaVM)
        jni::setJavaVM(def.javaVM);
}

Engine::~Engine() {
    // Every network worker stops before anything it could post to goes, then the scenes go
    // (running the last queued results), then what they wrote reaches the disk.
    shutdownNetworking();
    parts_->director.reset();
    closeDefaultStore();
    finishPictureDecodes();
    trace::close();
    // Members are destroyed in reverse order while the engine is still the current one, so
    // that their destructors may still reach the modules declared before them.
    delete parts_;
    parts_ = nullptr;
    g_engine.store(nullptr);
}

Engine& Engine::current() {
    Engine* engine = g_engine.load(std::memory_order_acquire);
    assert(engine && "no engine: create an hd::Engine first");
    return *engine;
}

Engine* Engine::currentOrNull() {
    return g_engine.load(std::memory_order_acquire);
}

const EngineDef& Engine::def() const {
    return parts_->def;
}

Director& Engine::director() {
    return parts_->director;
}

TextureCache& Engine::pictures() {
    return parts_->pictures;
}

TaskQueue& Engine::tasks() {
    return parts_->tasks;
}

} // namespace hd
