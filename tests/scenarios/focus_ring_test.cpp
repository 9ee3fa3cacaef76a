// The highlight ring as a child meets it: it shows with the first key and presses nothing then,
// goes with the next touch of a finger, steps by itself once the scan key is pressed and stops
// when it is pressed again, and lets a keyboard child start from the menu and leave through the
// quit question, whose "no" it offers first. Back stays the Back key throughout.
#include "chore_test.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using chores::json;

const std::string kShop = "GamePlaySceneShoping";

std::string at(long frame, const std::string& command) {
    return "at " + std::to_string(frame) + " " + command + "\n";
}

// A key pressed in one frame and released in the next.
std::string press(long frame, const std::string& key) {
    return at(frame, "key " + key + " down") + at(frame + 1, "key " + key + " up");
}

// Whether the ring was in sight after a frame, from a dump made then.
bool ringShownAfter(const hdtest::ScenarioRun& run, long frame) {
    return chores::nodeAfter(run, "focusRing", frame).value("visible", false);
}

TEST(FocusRing, ShowsWithTheFirstKeyPressingNothingAndGoesWithTheNextTouch) {
    long r = chores::readyFrame(kShop);
    long f = r + 90; // the shelf is offered
    std::string script = "at " + std::to_string(f - 1) + "\ndump @focusRing\n" + press(f, "space") +
                         "at " + std::to_string(f + 1) +
                         "\ndump @focusRing\n"
                         // A finger on the floor, where nothing is to be touched.
                         + at(f + 10, "down 480 30") + at(f + 11, "up 480 30") + "at " +
                         std::to_string(f + 11) + "\ndump @focusRing\n" + press(f + 20, "tab") +
                         "at " + std::to_string(f + 21) + "\ndump @focusRing\n" +
                         press(f + 30, "space") + "at " + std::to_string(f + 60) + "\n";
    auto run = chores::playIn(kShop, "focus-ring-shows", chores::Script().line(script));
    ASSERT_EQ(run.status, 0);
    EXPECT_FALSE(ringShownAfter(run, f - 1));
    EXPECT_TRUE(ringShownAfter(run, f + 1));
    EXPECT_FALSE(ringShownAfter(run, f + 11));
    EXPECT_TRUE(ringShownAfter(run, f + 21));
    // Neither first press pressed anything; the one after the ring came back did.
    auto presses = run.ofType("ring_press");
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0]["frame"], f + 30);
    EXPECT_EQ(presses[0]["name"], "shelfItems[0]");
    auto selections = run.where("effect", "file", "sounds/selection.mp3");
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0]["frame"], f + 30);
}

TEST(FocusRing, TheScanKeyStepsTheRingByItselfUntilItIsPressedAgain) {
    long r = chores::readyFrame(kShop);
    long k = r + 90;
    // Scanning steps every 1.5 s (45 frames) from the scan key's press: the third stop after 90
    // frames. Once off, the ring stays on the first stop it comes back to.
    std::string script = press(k, "f2") + press(k + 100, "space") + press(k + 110, "f2") +
                         press(k + 300, "space") + "at " + std::to_string(k + 330) + "\n";
    auto run = chores::playIn(kShop, "focus-ring-scan", chores::Script().line(script));
    ASSERT_EQ(run.status, 0);
    auto presses = run.ofType("ring_press");
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0]["name"], "shelfItems[2]");
    EXPECT_EQ(presses[1]["name"], "shelfItems[0]");
}

TEST(FocusRing, AKeyboardChildStartsFromTheMenuAndLeavesThroughTheQuestion) {
    long menu = chores::readyFrame("MainMenu");
    long shop = menu + 200;
    std::string script =
        press(menu + 40, "tab") + press(menu + 50, "space") + "at " + std::to_string(shop) + "\n";
    long q = shop + 60; // the scene is ready and its popup takes touches
    script += press(q, "escape") + press(q + 30, "space") + // "no": the question goes
              press(q + 60, "escape") + press(q + 90, "tab") + press(q + 100, "space") + "at " +
              std::to_string(q + 400) + "\n";
    auto run = chores::playIn("MainMenu", "focus-ring-menu-to-quit", chores::Script().line(script));
    ASSERT_EQ(run.status, 0);
    auto entered = run.first("scene", "name", kShop);
    ASSERT_TRUE(entered) << "Play was never pressed";
    ASSERT_LT(entered->at("frame").get<long>(), shop);
    ASSERT_TRUE(run.readyFrame(kShop));
    ASSERT_LT(*run.readyFrame(kShop), q);

    auto presses = run.ofType("ring_press");
    ASSERT_EQ(presses.size(), 3u);
    EXPECT_EQ(presses[0]["name"], "playButton");
    EXPECT_EQ(presses[1]["name"], "no");
    EXPECT_EQ(presses[2]["name"], "yes");
    // Escape opened the question each time, with the ring over its answers; "no" closed it and
    // "yes" ended the game there and then.
    auto shown = run.storeWrites("exitVisible");
    std::vector<std::pair<long, bool>> writes;
    for (const json& w : shown)
        if (w["frame"].get<long>() >= q)
            writes.push_back({w["frame"].get<long>(), w["value"].get<bool>()});
    ASSERT_GE(writes.size(), 3u);
    EXPECT_EQ(writes[0], std::make_pair(q + 1, true));
    EXPECT_FALSE(writes[1].second);
    EXPECT_EQ(writes.back().second, false);
    auto end = run.ofType("end");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_LT(end[0]["frames"].get<long>(), q + 400) << "yes did not end the game";
    EXPECT_EQ(end[0]["status"], 0);
}

TEST(FocusRing, AFingerTakesOverAThingHeldFromTheKeyboard) {
    const std::string scene = "GamePlaySceneEating";
    long r = chores::readyFrame(scene);
    long f = r + 110; // the sandwich may be grabbed
    // Grabbed by Space and held; then a finger comes down on it and drags it to the lips.
    std::string script = press(f - 10, "tab") + press(f, "space") + at(f + 20, "down 262 204") +
                         at(f + 21, "move 300 250") + at(f + 22, "move 400 300") +
                         at(f + 23, "move 420 350") + at(f + 24, "up 420 350") + "at " +
                         std::to_string(f + 60) + "\n";
    auto run = chores::playIn(scene, "focus-ring-finger-takes-over", chores::Script().line(script));
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.ofType("ring_press").size(), 1u);
    // The finger's drag reached the lips: the baby bit.
    auto bites = run.where("effect", "file", "sounds/5th-eat-scene/eat2.mp3");
    ASSERT_EQ(bites.size(), 1u);
    EXPECT_GT(bites[0]["frame"].get<long>(), f + 20);
}

} // namespace
