#include "promo/loadAd.h"

#include "promo/Root.h"
#include "promo/exitMenu.h"

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/progress.h"
#include "engine/store.h"
#include "engine/textures.h"

namespace {

const char* const kTag = "loadAd";
// The kind of ad every activity scene asks for.
constexpr int kSceneAdKind = 2;
constexpr int kCoverZOrder = 11;
constexpr int kStripZOrder = 3;
constexpr int kBarZOrder = 5;
// Each step lasts at least one frame, so the cover stays up for a few frames.
constexpr double kStep = 0.001;

} // namespace

bool loadAd::isCoverUpOn(const hd::Node* layer) {
    return layer && layer->getChildByName("coverNode");
}

void loadAd::loadInterAd(hd::Layer* layer, hd::Menu* menu) {
    hostLayer = layer;
    hostMenu = menu;
    showImage();
}

void loadAd::showImage() {
    hd::KeyValueStore& store = hd::defaultStore();

    coverNode = hostLayer->add(hd::Sprite::create({.picture = "promotion/Adloading/bg.png",
                                                   .position = {0, 0},
                                                   .anchor = {0, 0},
                                                   .name = "coverNode"}),
                               kCoverZOrder);
    store.setBool("BigBannerload", false);
    if (hostMenu)
        hostMenu->setEnabled(false);
    Root::getInstance()->loadAds(kSceneAdKind);

    barPosition = {hd::Director::instance().visibleSize().width / 2, 70};
    store.setBool("isOnLoading", true);

    stripNode = coverNode->add(hd::Sprite::create({.picture = "promotion/Adloading/strip.png",
                                                   .position = barPosition,
                                                   .name = "stripNode"}),
                               kStripZOrder);

    auto bar = hd::ProgressBar::create("promotion/Adloading/bar.png");
    bar->setName("progressBar");
    bar->setPosition(barPosition);
    bar->setPercentage(0);
    bar->setVisible(false);
    progressBar = coverNode->add(std::move(bar), kBarZOrder);

    // "load" is for the host; the game reads it and "show" back but acts on neither.
    store.setInt("load", 1);
    store.getInt("load", 5);
    store.getInt("show", 1);

    int useCase = store.getInt("useCase", 2);
    if (useCase != 1 && useCase != 2) {
        // Any other value would leave the cover up and the frame menu dead for good.
        HD_LOGW(kTag, "useCase %d is taken as 2", useCase);
    }

    progressBar->runAction(hd::sequence(hd::delayTime(kStep), hd::progressTo(kStep, 100),
                                        hd::callFunc([] {
                                            hd::defaultStore().setBool("isOnLoading", false);
                                            HD_LOGD(kTag, "i am back form hell");
                                        }),
                                        hd::delayTime(kStep), hd::callFunc([this] {
                                            coverNode->removeFromParent();
                                            coverNode = nullptr;
                                            stripNode = nullptr;
                                            progressBar = nullptr;
                                            // The exit popup, opened over the cover, keeps
                                            // the menu until it closes.
                                            if (hostMenu && !exitMenu::isOpenOn(hostLayer))
                                                hostMenu->setEnabled(true);
                                            hd::defaultStore().setBool("BigBannerload", true);
                                        })));
    hostLayer->runAction(hd::sequence(
        hd::delayTime(kStep), hd::callFunc([] { Root::getInstance()->showAds(kSceneAdKind); })));
}
