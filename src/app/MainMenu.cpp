/*
 * Builds the opening screen, plays its timed intro and hands over to the first activity scene.
 * init creates the nodes with the moving parts off screen, hidden or shrunk; once the scene has
 * been entered, onEnterTransitionDidFinish speaks the greeting and fires introStep 1 to 4 from one
 * action sequence. Pressing Play, by touch or through the focus ring, ends in eventHandler, which
 * builds the next scene before it stops anything here. The node pointers set in init are used by
 * the later steps, so init has to run first.
 */
#include "app/MainMenu.h"

#include "app/FocusRing.h"
#include "app/SceneOrder.h"
#include "app/SceneSounds.h"
#include "app/TopBand.h"
#include "promo/Root.h"

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/store.h"
#include "engine/textures.h"

namespace {

// Serves the table below as well as single pictures built in init. A row that stops after z gets a
// centred anchor and no blinking. The blinks flag is acted on by init's kitchen loop; addPicture
// does not look at it.
struct Picture {
    const char* name;
    const char* file;
    hd::Vec2 position;
    int z;
    hd::Vec2 anchor{0.5f, 0.5f};
    bool blinks = false;
};

// The kitchen and the girl, which never move (her closed eyes blink).
constexpr Picture kKitchen[] = {
    {"background", "mainMenu/bg.png", {0, 0}, 0, {0, 0}},
    {"girl", "mainMenu/girl.png", {642, 276}, 1},
    {"girlEyes", "mainMenu/girlEyes.png", {594, 421}, 2, {0.5f, 0.5f}, true},
    {"armLeft", "mainMenu/girlArm.png", {484, 213}, 6},
    {"armRight", "mainMenu/girlArm1.png", {634, 213}, 6},
    {"sinkBack", "mainMenu/sink-bg.png", {547, 91}, 3},
    {"sink", "mainMenu/sink.png", {480, 320}, 4},
    {"plates", "mainMenu/plates.png", {609, 140}, 5},
    {"water1", "mainMenu/water1.png", {675, 156}, 7},
    {"water2", "mainMenu/water2.png", {615, 94}, 8},
    {"sinkFront", "mainMenu/sink-2.png", {550, 75}, 9},
};

hd::Sprite* addPicture(hd::Node* parent, const Picture& p) {
    return parent->add(
        hd::Sprite::create(hd::SpriteDef{
            .picture = p.file, .position = p.position, .anchor = p.anchor, .name = p.name}),
        p.z);
}

} // namespace

std::unique_ptr<hd::Scene> MainMenu::createScene() {
    return sceneWith<MainMenu>();
}

bool MainMenu::init() {
    // Has to come before the first picture is made, so that what the menu loads next is not
    // dropped with the old textures.
    hd::textureCache().removeAll();
    preloadSceneEffects(0);
    Root::getInstance()->showAds(1);
    music.playbackGroundMusic("sounds/bg.mp3");

    for (const Picture& p : kKitchen) {
        hd::Sprite* sprite = addPicture(this, p);
        // The closed eyes fade in over 0.05 s, stay 0.07 s, fade out over 0.05 s and wait 5 s, so
        // a blink comes about every 5.2 s.
        if (p.blinks)
            music.eyeBlink(sprite, 0.07f);
    }

    title = addPicture(this, {"title", "mainMenu/text/title.png", {228, 373}, 6});
    title->setScale(0);
    title->runAction(hd::sequence(hd::delayTime(0.3), hd::scaleTo(0.2, 1.0f)));

    // A child of the title, so its position counts from the title and it grows with the title's
    // scale. It stays hidden until introStep 4.
    hintPicture = addPicture(title, {"hintPicture", "mainMenu/text/hands.png", {111, 302}, -1});
    hintPicture->setVisible(false);
    hintPicture->runAction(
        hd::repeatForever(hd::sequence(hd::delayTime(0.5), hd::fadeOut(0.5), hd::delayTime(0.1),
                                       hd::fadeIn(0.5), hd::delayTime(1.5))));

    // The three lines wait outside the 960 by 640 design area, at x -500 or y 1100, until
    // introStep slides them in.
    textLine1 = addPicture(this, {"textLine1", "mainMenu/text/txt1.png", {-500, 750}, 9});
    textLine2 = addPicture(this, {"textLine2", "mainMenu/text/txt2.png", {233, 1100}, 10});
    textLine3 = addPicture(this, {"textLine3", "mainMenu/text/txt3.png", {-500, 593}, 11});

    sidePicture1 = addPicture(this, {"sidePicture1", "mainMenu/text/side1.png", {56, 734}, 15});
    sidePicture1->setOpacity(0);
    sidePicture2 = addPicture(this, {"sidePicture2", "mainMenu/text/side2.png", {318, 815}, 15});
    sidePicture2->setOpacity(0);

    // The drop falls from y 757 to -200 in one second, rests below the screen for two and is put
    // back on top. Hiding it does not end the loop, so introStep 4 only has to make it visible.
    waterDrop = addPicture(this, {"waterDrop", "mainMenu/text/water-drop.png", {316, 757}, 15});
    waterDrop->setVisible(false);
    waterDrop->runAction(
        hd::repeatForever(hd::sequence(hd::delayTime(0.1), hd::moveTo(1.0, {316, -200}),
                                       hd::delayTime(2.0), hd::place({316, 757}))));

    auto stars = hd::ParticleSystem::createFlower(10);
    stars->setName("starShower");
    stars->setTexture("star.png");
    stars->setStartSize(55);
    stars->setPosition({320, 480});
    stars->setPosVar({320, 480});
    add(std::move(stars), 12);

    auto menu = hd::Menu::create();
    menu->setName("buttonMenu");
    playButton = menu->addItem(
        hd::MenuItem::create({.normal = "mainMenu/play_btn.png",
                              .pressed = "mainMenu/play_btn.png",
                              .position = {301, 150},
                              .callback = [this](hd::MenuItem* item) { eventHandler(item); },
                              .name = "playButton"}));
    playButton->setScale(1.0f);
    add(std::move(menu), 10);

    addTopBand(this);
    // Play is the one thing a keyboard or a switch can press here.
    auto self = refAs<MainMenu>();
    // The reference to the menu is tested before playButton is read through it. Once eventHandler
    // disables the button the list is empty, and the ring hides itself.
    add(FocusRing::create({.stops =
                               [self] {
                                   std::vector<const hd::Node*> stops;
                                   if (self && self.get()->playButton->isEnabled())
                                       stops.push_back(self.get()->playButton);
                                   return stops;
                               }}),
        200);
    return true;
}

// A launch that starts further down the chain builds this menu without running it; with the
// greeting here rather than in init, such a launch does not speak it.
void MainMenu::onEnterTransitionDidFinish() {
    hd::Layer::onEnterTransitionDidFinish();
    music.playEffect("sounds/1-main-page/main-page.mp3", false);
    // The steps fall at 0.6, 1.0, 1.4 and 1.8 s. The gap of 0.4 s equals the length of a slide, so
    // each line arrives just as the next sets off. Changing one of the two times means changing
    // the other.
    textLine1->runAction(hd::sequence(hd::delayTime(0.6), hd::callFunc([this] { introStep(1); }),
                                      hd::delayTime(0.4), hd::callFunc([this] { introStep(2); }),
                                      hd::delayTime(0.4), hd::callFunc([this] { introStep(3); }),
                                      hd::delayTime(0.4), hd::callFunc([this] { introStep(4); })));
    music.scaleUpDown(playButton, 0.4f, 1.1f, 1.0f);
}

void MainMenu::introStep(int step) {
    switch (step) {
    case 1:
        textLine1->runAction(hd::moveTo(0.4, {196, 430}));
        break;
    case 2:
        textLine2->runAction(hd::moveTo(0.4, {233, 357}));
        // The line that has just arrived starts pulsing between 0.8 and full size, on a loop of
        // four 0.4 s parts that ends at full size and so repeats without a jump.
        music.scaleUpDown(textLine1, 0.4f, 0.8f, 1.0f);
        break;
    case 3:
        textLine3->runAction(hd::moveTo(0.4, {248, 278}));
        music.scaleUpDown(textLine2, 0.4f, 0.8f, 1.0f);
        break;
    case 4:
        music.scaleUpDown(textLine3, 0.4f, 0.8f, 1.0f);
        sidePicture2->runAction(hd::fadeIn(0.2));
        sidePicture1->runAction(hd::fadeIn(0.2));
        waterDrop->setVisible(true);
        hintPicture->setVisible(true);
        break;
    default:
        break;
    }
}

void MainMenu::eventHandler(hd::MenuItem*) {
    // Written before the first scene is built: its exit popup reads it.
    hd::defaultStore().setBool("isOnMain", false);
    // A first scene that cannot be built leaves the menu as it was.
    auto first = buildSceneAt(1);
    if (!first)
        return;
    // The old effects are silenced before the selection sound starts, otherwise it would be cut
    // off too. The recursive stop then freezes the child nodes, whose endless loops the first call
    // is not relied on to end.
    stopAllActions();
    music.stopAllEffect();
    music.playEffect("sounds/selection.mp3", false);
    stopAllActionsRecursive();
    // Keeps a second press during the half-second change from building and starting another scene.
    playButton->setEnabled(false);
    replaceRunningScene(std::move(first), 0.5);
}
