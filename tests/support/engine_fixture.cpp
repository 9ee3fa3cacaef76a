/*
 * Gives each test an engine of its own: a listener registered before main makes one as the test
 * starts and drops it once the fixture is gone. SetUp then prepares that engine with the frame
 * step and a temporary asset root, so tests begin from the same state. The engine, the Java VM and
 * the bridge class sit in one shared struct, which replaceEngine and endEngine work on. The rest
 * are helpers that write pictures, read colours back from screenshots and record log lines.
 */
#include "support/engine_fixture.h"

#include "engine/files.h"
#include "engine/log.h"
#include "engine/textures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <random>

namespace hdtest {

// The asserts return from this function only, so the calling test carries on after a failure here.
void writePng(const std::filesystem::path& path, int width, int height, uint32_t argb) {
    std::filesystem::create_directories(path.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, argb);
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);
}

uint32_t drawnColourAt(hd::RenderBackend& backend, const std::filesystem::path& shot,
                       hd::Vec2 design) {
    hd::Director::instance().draw(backend);
    EXPECT_TRUE(backend.saveScreenshot(shot.string()));
    return colourInShot(shot, design);
}

uint32_t colourInShot(const std::filesystem::path& shot, hd::Vec2 design) {
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    if (!loaded) {
        ADD_FAILURE() << "cannot read " << shot;
        return 0;
    }
    SDL_Surface* c = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    // Design points count y upwards from the bottom, picture rows downwards from the top: in a
    // shot 640 high, y 10 reads row 630. The shot must hold one pixel per design unit, with y from
    // 1 to its height.
    int x = static_cast<int>(design.x), y = c->h - static_cast<int>(design.y);
    // The pitch is in bytes and a pixel takes four; the mask drops the alpha byte.
    uint32_t p = static_cast<uint32_t*>(c->pixels)[y * (c->pitch / 4) + x] & 0xffffff;
    SDL_FreeSurface(c);
    SDL_FreeSurface(loaded);
    return p;
}

// Works only while a test runs. A parameterised "Draws/0" becomes "Draws_0".
std::string testName() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

LogCapture::LogCapture() {
    hd::setLogToStderr(false);
    // The sink runs on whichever thread logs, hence the lock; tag and text arrive as views and are
    // copied to be kept.
    sink_ = hd::addLogSink([this](hd::LogPriority p, std::string_view tag, std::string_view text) {
        std::lock_guard lock(mutex_);
        lines_.push_back({p, std::string(tag), std::string(text)});
    });
}

LogCapture::~LogCapture() {
    hd::removeLogSink(sink_);
    hd::setLogToStderr(true);
}

// Returns a copy made under the lock, so warnings() and texts() can walk it while other threads go
// on logging.
std::vector<LogCapture::Line> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

std::vector<std::string> LogCapture::warnings() const {
    std::vector<std::string> out;
    for (auto& l : lines())
        if (l.priority == hd::LogPriority::Warn)
            out.push_back(l.tag + ": " + l.text);
    return out;
}

std::vector<std::string> LogCapture::texts(std::string_view tag) const {
    std::vector<std::string> out;
    for (auto& l : lines())
        if (l.tag == tag)
            out.push_back(l.text);
    return out;
}

namespace {

struct TestEngines {
    std::unique_ptr<hd::Engine> engine;
    void* javaVm = nullptr;
    std::string hostBridgeClass;
};

TestEngines& engines() {
    static TestEngines e;
    return e;
}

// Makes an engine before every test and throws it away after it (after the fixture is gone).
class EnginePerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { replaceEngine(testEngineDef()); }
    void OnTestEnd(const ::testing::TestInfo&) override { endEngine(); }
};

// Initialising this constant registers the listener before main runs; the listener list takes
// ownership of the pointer.
const bool g_enginePerTest = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EnginePerTest);
    return true;
}();

} // namespace

hd::EngineDef testEngineDef() {
    hd::EngineDef def;
    def.designSize = {960, 640};
    def.application = "hd-test";
    def.hostBridgeClass = engines().hostBridgeClass;
    return def;
}

void replaceEngine(const hd::EngineDef& def) {
    // The old engine must go first: assigning over it would build the new one while the old still
    // lived.
    engines().engine.reset();
    hd::EngineDef withVm = def;
    if (!withVm.javaVM)
        withVm.javaVM = engines().javaVm;
    if (withVm.hostBridgeClass.empty())
        withVm.hostBridgeClass = engines().hostBridgeClass;
    engines().engine = std::make_unique<hd::Engine>(withVm);
}

void endEngine() {
    engines().engine.reset();
}

void setTestJavaVM(void* vm, std::string hostBridgeClass) {
    engines().javaVm = vm;
    engines().hostBridgeClass = std::move(hostBridgeClass);
}

TempDir::TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("hdtest-" + std::to_string(rd()) + std::to_string(::getpid()));
    std::filesystem::create_directories(path_);
}

// The error code overload does not throw when a file cannot be removed, which a destructor could
// not survive.
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void EngineTest::SetUp() {
    // No test may need a display or a sound device; ctest can only pass one variable through
    // discovery.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // The last argument 0 keeps a driver already named in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    hd::setLogToStderr(false);
    director().setAnimationInterval(1.0 / 30);
    hd::files::setAssetRoot(assets.path().string());
    hd::files::clearSearchPaths();
}

void EngineTest::TearDown() {}

void EngineTest::frames(int count) {
    for (int i = 0; i < count; ++i)
        director().tick();
}

// The director takes over the scene, so the returned layer is borrowed and must not be deleted by
// the test.
hd::Layer* EngineTest::runLayer() {
    auto scene = std::make_unique<hd::Scene>();
    auto* layer = scene->add(std::make_unique<hd::Layer>());
    director().runWithScene(std::move(scene));
    return layer;
}

} // namespace hdtest
