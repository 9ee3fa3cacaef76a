#include "app/GameApplication.h"

#include "app/Language.h"
#include "app/MainMenu.h"
#include "app/SceneOrder.h"
#include "promo/Promotion.h"

#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/store.h"

#include <cstdlib>
#include <memory>

namespace {

// The process-wide owner slot: storing a new application destroys the former one.
std::unique_ptr<GameApplication> g_application;

// The design area, landscape, stretched to the whole screen.
constexpr float kDesignWidth = 960, kDesignHeight = 640;
constexpr float kFramesPerSecond = 30; // a frame interval of 1/30 s as a float: 0.033333335

// Flags describing the promotion downloads and the exit popup, stale from any earlier run.
constexpr const char* kLaunchFlags[] = {"downloadBigBanner", "downloadmoreapps", "dDone",
                                        "exitVisible"};

} // namespace

const std::vector<std::string>& GameApplication::searchFolders() {
    static const std::vector<std::string> folders = {"Armatures", "misc",     "scenes",
                                                     "sounds",    "starsPop", "promotion"};
    return folders;
}

hd::EngineDef GameApplication::engineDef() {
    hd::EngineDef def;
    def.designSize = {kDesignWidth, kDesignHeight};
    def.framesPerSecond = kFramesPerSecond;
    def.organisation = "org.helpingday";
    def.application = "helping-day";
    def.storeFile = "helping-day.db";
    def.hostBridgeClass = "org/helpingday/game/HostBridge";
    def.logTag = "HelpingDay";
    def.userAgent = "HelpingDay/1";
    def.searchFolders = searchFolders();
    return def;
}

extern "C" void helpingDayNativeInit(void*) {
    HD_LOGD("main", "helpingDayNativeInit: creating the application");
    g_application = std::make_unique<GameApplication>();
}

GameApplication* GameApplication::instance() {
    return g_application.get();
}

void GameApplication::initGLContextAttrs() {
    hd::setContextAttributes({.redBits = 8,
                              .greenBits = 8,
                              .blueBits = 8,
                              .alphaBits = 8,
                              .depthBits = 24,
                              .stencilBits = 8,
                              .multisamplingCount = 0});
}

bool GameApplication::applicationDidFinishLaunching() {
    auto& director = hd::Director::instance();
    if (!director.view())
        director.setView(std::make_unique<hd::View>("thisGame"));
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0f / kFramesPerSecond);
    director.view()->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                             hd::ResolutionPolicy::ExactFit);
    for (const std::string& folder : searchFolders())
        hd::files::addSearchPath(folder);
    // A language's own lines and words lie in a tree of their own, looked in first.
    std::string language = language_;
    if (language.empty())
        language = systemLanguage([](const char* name) { return std::getenv(name); },
                                  platformLocales());
    hd::files::setOverlay(languageFolder(language));
    if (language != "en")
        HD_LOGI("main", "speaking the language '%s'", language.c_str());

    // Building the menu starts the music before the flags are reset.
    auto menu = MainMenu::createScene();
    for (const char* flag : kLaunchFlags)
        hd::defaultStore().setBool(flag, false);
    Promotion::getInstance()->callforMoreApps();
    Promotion::getInstance()->callForLinks();
    // A demo or a test may start further down the chain; the menu has still been built, so the
    // music and the host's first ads are asked for as in any launch.
    if (startPosition_ > 0)
        menu = buildSceneAt(startPosition_);
    if (menu)
        director.runWithScene(std::move(menu));
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    hd::Director::instance().stopAnimation();
}

void GameApplication::applicationWillEnterForeground() {
    hd::Director::instance().startAnimation();
}
