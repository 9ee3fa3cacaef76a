#include "app/GameApplication.h"

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/textures.h"

namespace {

std::unique_ptr<GameApplication> g_application;

} // namespace

void GameApplication::nativeInit(void*) {
    HD_LOGD("main", "nativeInit: creating the application");
    g_application = std::make_unique<GameApplication>();
}

GameApplication* GameApplication::instance() { return g_application.get(); }

void GameApplication::initGLContextAttrs() {
    hd::setContextAttributes({.redBits = 8, .greenBits = 8, .blueBits = 8, .alphaBits = 8, .depthBits = 24,
                              .stencilBits = 8, .multisamplingCount = 0});
}

bool GameApplication::applicationDidFinishLaunching() {
    auto& director = hd::Director::instance();
    if (!director.view())
        director.setView(std::make_unique<hd::View>("thisGame"));
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0f / 30);
    director.view()->setDesignResolutionSize(960, 640, hd::ResolutionPolicy::ExactFit);
    for (const char* folder : {"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"})
        hd::files::addSearchPath(folder);
    // Until the main menu lands, a scene of test pictures shows the engine at work.
    auto scene = std::make_unique<hd::Scene>();
    auto layer = std::make_unique<hd::Layer>();
    layer->add(hd::Sprite::create(hd::SpriteDef{.picture = "mainMenu/bg.png", .anchor = {0, 0}}));
    auto* girl = layer->add(hd::Sprite::create("mainMenu/girl.png", {642, 276}), 1);
    girl->runAction(hd::repeatForever(hd::sequence(hd::scaleTo(0.6, 1.05f), hd::scaleTo(0.6, 1.0f))));
    scene->add(std::move(layer));
    director.runWithScene(std::move(scene));
    return true;
}

void GameApplication::applicationDidEnterBackground() { hd::Director::instance().stopAnimation(); }

void GameApplication::applicationWillEnterForeground() { hd::Director::instance().startAnimation(); }
