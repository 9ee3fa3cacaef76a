#include "scenes/GamePlayScenePuttingCabin.h"

#include "app/SceneOrder.h"

#include "engine/actions.h"
#include "engine/menu.h"

#include <string>
#include <vector>

namespace {

const std::string kSounds = "sounds/9th-plate-broke-scene/";
const std::string kPop = kSounds + "ladder-button.mp3";

// Where the dishes stand: four in the basket, the fifth on the counter.
constexpr hd::Vec2 cabinItemPositions[] = {
    {819, 198}, {817, 187}, {821, 175}, {811, 164}, {733, 330}};

constexpr hd::Vec2 kDrawerClosed{607, 214};
constexpr hd::Vec2 kDrawerOpen{607, 194};
// A dish is dropped into the open drawer from above its front.
constexpr hd::Vec2 kDropFrom{620, 292};
constexpr hd::Vec2 kDropTo{620, 226};
constexpr hd::Vec2 kHighShelf{575, 474};
constexpr float kShelfScale = 0.7f;
constexpr hd::Vec2 kStairButtonIn{72, 366};
constexpr hd::Vec2 kGirlOnLadder{334, 334};
constexpr double kClimbSeconds = 2.5;

constexpr hd::Vec2 kHandAtDrawer{585, 289};
constexpr hd::Vec2 kHandAtBasket{834, 320};
constexpr hd::Vec2 kHandAtDishFive{726, 400};
constexpr hd::Vec2 kHandAtGirl{196, 404};
constexpr hd::Vec2 kHandAtShelf{336, 425};
// The hand is put away off the left edge.
constexpr float kHandAway = -300;

} // namespace

std::unique_ptr<hd::Scene> GamePlayScenePuttingCabin::createScene() {
    return buildChainScene<GamePlayScenePuttingCabin>();
}

void GamePlayScenePuttingCabin::resetState() {
    drawerReady = false;
    itemReady.fill(false);
    stairButtonReady = climbReady = placeReady = false;
}

void GamePlayScenePuttingCabin::buildContent() {
    addBurstParticles(10);
    addTouchParticles(10);

    using S = StartState;
    addNodes({
        {&background, "background", "PuttingCabin/bg.png", nullptr, {0, 0}, 0, S::Shown, {0, 0}},
        {&basket, "basket", "PuttingCabin/basket1.png", nullptr, {822, 173}, 1},
        {&basketFront, "basketFront", "PuttingCabin/basket2.png", nullptr, {822, 173}, 5},
        {&pointingHand, "pointingHand", "Shoping/pointing-hand.png", nullptr, kHandAtBasket, 20,
         S::Hidden},
        {&girl, "girl", "PuttingCabin/girl.png", nullptr, {226, 250}, 7},
        {&heldItem5, "heldItem5", "PuttingCabin/item5.png", &girl, {291, 355}, 2, S::FadedOut},
        {&heldItem4, "heldItem4", "PuttingCabin/item4.png", &girl, {292, 362}, 3, S::FadedOut},
        {&stairs, "stairs", "PuttingCabin/stairs.png", nullptr, {352, 264}, 6, S::FadedOut},
        {&floorTray1, "floorTray1", "PuttingCabin/fTray1.png", nullptr, {547, 83}, 6, S::FadedOut},
        {&floorTray2, "floorTray2", "PuttingCabin/fTray2.png", nullptr, {442, 34}, 6, S::FadedOut},
        {&floorTray3, "floorTray3", "PuttingCabin/fTray3.png", nullptr, {662, 75}, 6, S::FadedOut},
        // Off the left edge until it slides in.
        {&stairButton, "stairButton", "PuttingCabin/stair-button.png", nullptr, {-300, 366}, 6},
        {&cabinetDrawer, "cabinetDrawer", "PuttingCabin/cabinClose.png", nullptr, kDrawerClosed, 4},
    });
    // Between the basket's back and front, so dishes 1 to 4 stand inside it.
    for (int i = 0; i < kDishes; ++i)
        addNode({&cabinItems[i], "cabinItems[" + std::to_string(i) + "]",
                 "PuttingCabin/item" + std::to_string(i + 1) + ".png", nullptr,
                 cabinItemPositions[i], 2});
    bobPointingHand(pointingHand, 0.8);

    // While one of dishes 1 to 4 is offered, a tap anywhere on the basket takes it; the fifth
    // dish stands apart and only a tap on it takes it.
    std::vector<LegacyTarget> targets = {{cabinetDrawer, &drawerReady, [this] { openDrawer(); }}};
    for (int i = 0; i < 3; ++i)
        targets.push_back({basket, &itemReady[i], [this, i] { dishIntoDrawer(i); }});
    targets.push_back({basket, &itemReady[3], [this] { dishFourToHand(); }});
    targets.push_back({cabinItems[4], &itemReady[4], [this] { dishFiveToHand(); }});
    targets.push_back({stairButton, &stairButtonReady, [this] { showLadder(); }});
    targets.push_back({girl, &climbReady, [this] { climb(); }});
    targets.push_back({girl, &placeReady, [this] { placeAndDrop(); }});
    setTouchTargets(std::move(targets));
}

void GamePlayScenePuttingCabin::onEnterTransitionDidFinish() {
    ActivityScene::onEnterTransitionDidFinish();
    music.playEffect(kSounds + "speaking/start.mp3", false);
    runSteps(this, hd::Steps().wait(0.6).then([this] {
        pointingHand->setVisible(true);
        moveHand(kHandAtDrawer);
        pulse(cabinetDrawer);
        drawerReady = true;
    }));
}

void GamePlayScenePuttingCabin::moveHand(hd::Vec2 point) {
    // The bob adds to the placement, so the hand bobs on from here.
    pointingHand->setPosition(point);
}

void GamePlayScenePuttingCabin::offerDish(int index, hd::Vec2 hand) {
    completion();
    moveHand(hand);
    itemReady[index] = true;
    pulse(cabinItems[index]);
}

void GamePlayScenePuttingCabin::openDrawer() {
    moveHand({kHandAway, kHandAtDrawer.y});
    drawerReady = false;
    cabinetDrawer->stopAllActions();
    music.playEffect(kSounds + "draw open osunds.mp3", false);
    runSteps(cabinetDrawer, hd::Steps().wait(0.1).step(hd::moveTo(0.4, kDrawerOpen)).then([this] {
        // The first dish comes without a burst: nothing is done yet.
        moveHand(kHandAtBasket);
        itemReady[0] = true;
        pulse(cabinItems[0]);
    }));
}

hd::Sprite* GamePlayScenePuttingCabin::takeDish(int index) {
    music.playEffect(kPop, false);
    moveHand({kHandAway, kHandAtBasket.y});
    itemReady[index] = false;
    hd::Sprite* dish = cabinItems[index];
    dish->stopAllActions();
    return dish;
}

void GamePlayScenePuttingCabin::dishIntoDrawer(int index) {
    hd::Sprite* dish = takeDish(index);
    runSteps(dish, hd::Steps()
                       .wait(0.2)
                       .then([this, dish] {
                           music.playEffect(kSounds + "put-in draw.mp3", false);
                           // It drops behind the drawer's front, which is drawn above it.
                           dish->setPosition(kDropFrom);
                           dish->runAction(hd::moveTo(0.7, kDropTo));
                       })
                       .wait(0.5)
                       .then([dish] { dish->runAction(hd::fadeOut(0.2)); })
                       .wait(0.5)
                       .then([this, index] {
                           if (index == 2)
                               cabinetDrawer->setPosition(kDrawerClosed);
                           offerDish(index + 1, kHandAtBasket);
                       }));
}

void GamePlayScenePuttingCabin::dishFourToHand() {
    hd::Sprite* dish = takeDish(3);
    runSteps(dish, hd::Steps()
                       .wait(0.2)
                       .then([this, dish] {
                           // Gone from the basket in this very frame, not one later.
                           dish->setOpacity(0);
                           heldItem4->runAction(hd::fadeIn(0.2));
                       })
                       .wait(0.1)
                       .then([this, dish] {
                           // Its place on the high shelf, where it shows again at the end.
                           dish->setPosition(kHighShelf);
                           dish->setScale(kShelfScale);
                           music.playEffect(kSounds + "expression-whne -water-drop.mp3", false);
                       })
                       .wait(0.1)
                       .then([this] { offerDish(4, kHandAtDishFive); }));
}

void GamePlayScenePuttingCabin::dishFiveToHand() {
    hd::Sprite* dish = takeDish(4);
    runSteps(dish, hd::Steps()
                       .wait(0.2)
                       .then([this, dish] {
                           dish->setVisible(false);
                           heldItem5->runAction(hd::fadeIn(0.2));
                       })
                       .wait(0.4)
                       .then([this] {
                           completion();
                           stairButton->runAction(
                               hd::easeExponentialInOut(hd::moveTo(0.5, kStairButtonIn)));
                           pulse(stairButton);
                           // It may be tapped while it is still sliding in.
                           stairButtonReady = true;
                       }));
}

void GamePlayScenePuttingCabin::showLadder() {
    playSelection();
    stairButtonReady = false;
    // Its pulse ends; a tap that came while it was still sliding in puts it where it slides to,
    // rather than leaving it half off the edge.
    stairButton->stopAllActions();
    stairButton->setPosition(kStairButtonIn);
    runSteps(
        stairs,
        hd::Steps().step(hd::fadeIn(0.2)).then([this] { completion(); }).wait(0.5).then([this] {
            moveHand(kHandAtGirl);
            climbReady = true;
        }));
}

void GamePlayScenePuttingCabin::pairedClimbMoves(float rise) {
    girl->runAction(hd::moveBy(0.3, {0, rise}));
    girl->runAction(hd::moveBy(0.3, {0, -rise}));
}

void GamePlayScenePuttingCabin::climb() {
    music.playEffect(kSounds + "speaking/ladder.mp3", false);
    moveHand({kHandAway, kHandAtGirl.y});
    climbReady = false;
    // The paired moves add up to nothing, so the climb is one straight move up the ladder.
    hd::Steps steps;
    steps.wait(0.1).then([this] {
        girl->runAction(hd::moveTo(kClimbSeconds, kGirlOnLadder));
        pairedClimbMoves(10);
    });
    for (float rise : {10.0f, 10.0f, 15.0f, 15.0f})
        steps.wait(0.5).then([this, rise] { pairedClimbMoves(rise); });
    steps.wait(0.5).then([this] {
        moveHand(kHandAtShelf);
        placeReady = true;
    });
    runSteps(girl, steps);
}

void GamePlayScenePuttingCabin::placeAndDrop() {
    playSelection();
    moveHand({kHandAway, kHandAtGirl.y});
    placeReady = false;
    runSteps(
        heldItem4,
        hd::Steps()
            .wait(0.1)
            .step(hd::fadeOut(0.3))
            .then([this] { cabinItems[3]->runAction(hd::fadeIn(0.2)); })
            .wait(0.3)
            .then([this] {
                // The dish falls in the girl's own coordinates.
                hd::Vec2 at = heldItem5->position();
                heldItem5->runAction(hd::easeExponentialInOut(hd::moveTo(1, {at.x, at.y - 200})));
            })
            .wait(0.8)
            .then([this] {
                music.playEffect(kSounds + "plates-break-sound.mp3", false);
                heldItem5->runAction(hd::fadeOut(0.2));
                for (hd::Sprite* piece : {floorTray1, floorTray2, floorTray3})
                    piece->runAction(hd::fadeIn(0.15));
            })
            .wait(0.4)
            .then([this] {
                completion();
                pulse(nextItem);
            }));
}
