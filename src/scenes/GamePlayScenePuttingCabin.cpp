#include "scenes/GamePlayScenePuttingCabin.h"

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
// The girl is asked for by her legs, standing and on the ladder: a hand pointing down from
// anywhere higher would cover her face.
constexpr hd::Vec2 kHandAtGirl{210, 197};
constexpr hd::Vec2 kHandAtShelf{318, 277};
// The height the hand leaves the girl at, off the left edge.
constexpr float kHandAwayFromGirlY = 404;
// The hand is put away off the left edge.
constexpr float kHandAway = -300;

// The targets: the drawer, the five dishes, the ladder's button, the climb and the shelf.
constexpr std::size_t kDrawer = 0, kDish = 1, kStairButton = 6, kClimb = 7, kShelf = 8;

} // namespace

void GamePlayScenePuttingCabin::buildContent() {
    addSparkles(10);
    const std::string p = "PuttingCabin/";
    // clang-format off
    addNodes({
        row(&background, "background", p + "bg.png").anchor(0, 0),
        row(&basket, "basket", p + "basket1.png").at(822, 173).z(1),
        row(&basketFront, "basketFront", p + "basket2.png").at(822, 173).z(5),
        hand.row(kHandAtBasket),
        row(&girl, "girl", p + "girl.png").at(226, 250).z(7),
        row(&heldItem5, "heldItem5", p + "item5.png").in(&girl).at(291, 355).z(2).fadedOut(),
        row(&heldItem4, "heldItem4", p + "item4.png").in(&girl).at(292, 362).z(3).fadedOut(),
        row(&stairs, "stairs", p + "stairs.png").at(352, 264).z(6).fadedOut(),
        row(&floorTrays[0], "floorTray1", p + "fTray1.png").at(547, 83).z(6).fadedOut(),
        row(&floorTrays[1], "floorTray2", p + "fTray2.png").at(442, 46).z(6).fadedOut(),
        row(&floorTrays[2], "floorTray3", p + "fTray3.png").at(662, 75).z(6).fadedOut(),
        // Off the left edge until it slides in.
        row(&stairButton, "stairButton", p + "stair-button.png").at(-300, 366).z(6),
        row(&cabinetDrawer, "cabinetDrawer", p + "cabinClose.png").at(kDrawerClosed).z(4),
    });
    // Between the basket's back and front, so dishes 1 to 4 stand inside it.
    for (int i = 0; i < kDishes; ++i)
        addNode(row(&cabinItems[i], "cabinItems[" + std::to_string(i) + "]", p + "item" + std::to_string(i + 1) + ".png").at(cabinItemPositions[i]).z(2));
    hand.bob(0.8);
    // The hand is put away off the left edge, at the height it pointed at.
    hand.parkSideways(kHandAway);
    // While one of dishes 1 to 4 is offered, a tap anywhere on the basket takes it; the fifth
    // dish stands apart and only a tap on it takes it.
    setTouchTargets({
        {.node = cabinetDrawer, .step = [this] { openDrawer(); }, .pulse = cabinetDrawer, .hand = kHandAtDrawer, .prompt = kSounds + "speaking/start.mp3"},
        {.node = basket, .step = [this] { dishIntoDrawer(0); }, .pulse = cabinItems[0], .hand = kHandAtBasket},
        {.node = basket, .step = [this] { dishIntoDrawer(1); }, .pulse = cabinItems[1], .hand = kHandAtBasket},
        {.node = basket, .step = [this] { dishIntoDrawer(2); }, .pulse = cabinItems[2], .hand = kHandAtBasket},
        {.node = basket, .step = [this] { dishFourToHand(); }, .pulse = cabinItems[3], .hand = kHandAtBasket},
        {.node = cabinItems[4], .step = [this] { dishFiveToHand(); }, .pulse = cabinItems[4], .hand = kHandAtDishFive, .park = hd::Vec2{kHandAway, kHandAtBasket.y}},
        // It may be tapped while it is still sliding in.
        {.node = stairButton, .step = [this] { showLadder(); }, .pulse = stairButton},
        {.node = girl, .step = [this] { climb(); }, .hand = kHandAtGirl, .park = hd::Vec2{kHandAway, kHandAwayFromGirlY}},
        {.node = girl, .step = [this] { placeAndDrop(); }, .hand = kHandAtShelf, .park = hd::Vec2{kHandAway, kHandAwayFromGirlY}},
    });
}

// The timelines are tables of beats, one a line: how long after the last one, and what.
void GamePlayScenePuttingCabin::begin() {
    music.playEffect(kSounds + "speaking/start.mp3", false);
    runSteps(this, hd::Steps().wait(0.6).then([this] { offer(kDrawer); }));
}

void GamePlayScenePuttingCabin::openDrawer() {
    take(kDrawer);
    music.playEffect(kSounds + "draw open osunds.mp3", false);
    // The first dish comes without a burst: nothing is done yet.
    runSteps(cabinetDrawer, hd::Steps().wait(0.1).step(hd::moveTo(0.4, kDrawerOpen)).then([this] { offer(kDish); }));
}

hd::Sprite* GamePlayScenePuttingCabin::takeDish(int index) {
    music.playEffect(kPop, false);
    take(kDish + index);
    return cabinItems[index];
}

void GamePlayScenePuttingCabin::dishIntoDrawer(int index) {
    hd::Sprite* dish = takeDish(index);
    // It drops behind the drawer's front, which is drawn above it.
    runSteps(dish, hd::Steps()
        .wait(0.2).then([this, dish] { music.playEffect(kSounds + "put-in draw.mp3", false); dish->setPosition(kDropFrom); })
        .on(dish, hd::moveTo(0.7, kDropTo))
        .wait(0.5).on(dish, hd::fadeOut(0.2))
        .wait(0.5).then([this, index] {
            if (index == 2)
                cabinetDrawer->setPosition(kDrawerClosed);
            completion();
            offer(kDish + index + 1);
        }));
}

void GamePlayScenePuttingCabin::dishFourToHand() {
    hd::Sprite* dish = takeDish(3);
    // Gone from the basket in this very frame, not one later; then on its place on the high
    // shelf, where it shows again at the end.
    runSteps(dish, hd::Steps()
        .wait(0.2).then([dish] { dish->setOpacity(0); }).on(heldItem4, hd::fadeIn(0.2))
        .wait(0.1).then([dish] { dish->setPosition(kHighShelf); dish->setScale(kShelfScale); })
        .then([this] { music.playEffect(kSounds + "expression-whne -water-drop.mp3", false); })
        .wait(0.1).then([this] { completion(); offer(kDish + 4); }));
}

void GamePlayScenePuttingCabin::dishFiveToHand() {
    hd::Sprite* dish = takeDish(4);
    runSteps(dish, hd::Steps()
        .wait(0.2).then([dish] { dish->setVisible(false); }).on(heldItem5, hd::fadeIn(0.2))
        .wait(0.4).then([this] { completion(); offer(kStairButton); })
        .on(stairButton, hd::easeExponentialInOut(hd::moveTo(0.5, kStairButtonIn))));
}

void GamePlayScenePuttingCabin::showLadder() {
    playSelection();
    // Its pulse ends; a tap that came while it was still sliding in puts it where it slides to,
    // rather than leaving it half off the edge.
    take(kStairButton);
    stairButton->setPosition(kStairButtonIn);
    runSteps(stairs, hd::Steps()
        .step(hd::fadeIn(0.2)).then([this] { completion(); })
        .wait(0.5).then([this] { offer(kClimb); }));
}

void GamePlayScenePuttingCabin::climb() {
    music.playEffect(kSounds + "speaking/ladder.mp3", false);
    take(kClimb);
    // Two opposite vertical moves of the girl at once add up to nothing, so the climb is one
    // straight move up the ladder.
    auto paired = [this](hd::Steps& steps, float rise) -> hd::Steps& {
        return steps.on(girl, hd::moveBy(0.3, {0, rise})).on(girl, hd::moveBy(0.3, {0, -rise}));
    };
    hd::Steps steps;
    paired(steps.wait(0.1).on(girl, hd::moveTo(kClimbSeconds, kGirlOnLadder)), 10);
    for (float rise : {10.0f, 10.0f, 15.0f, 15.0f})
        paired(steps.wait(0.5), rise);
    runSteps(girl, steps.wait(0.5).then([this] { offer(kShelf); }));
}

void GamePlayScenePuttingCabin::placeAndDrop() {
    playSelection();
    take(kShelf);
    // The dish falls in the girl's own coordinates.
    const hd::Vec2 held = heldItem5->position();
    runSteps(heldItem4, hd::Steps()
        .wait(0.1).step(hd::fadeOut(0.3)).on(cabinItems[3], hd::fadeIn(0.2))
        .wait(0.3).on(heldItem5, hd::easeExponentialInOut(hd::moveTo(1, {held.x, held.y - 200})))
        .wait(0.8).then([this] { music.playEffect(kSounds + "plates-break-sound.mp3", false); })
        .on(heldItem5, hd::fadeOut(0.2)).together(floorTrays, [] { return hd::fadeIn(0.15); })
        .wait(0.4).then([this] { completion(); pulse(nextItem); }));
}
// clang-format on
