// The exit popup of an activity scene, played through the game binary: Back opens
// and closes it, "no" closes it, "yes" quits, the frame buttons are dead while it
// is open, and its state reaches the store at the right moments.
//
// Timing: an action started by an input event advances in that event's frame, so a
// delay of d seconds ends (d * 30 - 1) frames after the frame that started it. Delays
// are therefore checked to within one frame of their nominal length.
#include "support/scenario_harness.h"

#include "engine/store.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

constexpr double kFrame = 1.0 / 30;

// Reaches the first activity scene: the main menu fades in, Play, the fade to Shopping.
const std::string kEnterScene = "wait 1\ntap @playButton\nwait 1\n";

// Where "yes" and "no" sit while the popup is open (checked against a dump below).
constexpr double kYesX = 360, kYesY = 240;
constexpr double kNoX = 600, kNoY = 240;

std::vector<json> writesFrom(const hdtest::ScenarioRun& run, const std::string& key,
                             long fromFrame) {
    std::vector<json> out;
    for (auto& w : run.storeWrites(key))
        if (w["frame"].get<long>() >= fromFrame)
            out.push_back(w);
    return out;
}

std::vector<bool> values(const std::vector<json>& writes) {
    std::vector<bool> out;
    for (auto& w : writes)
        out.push_back(w["value"].get<bool>());
    return out;
}

// The n-th `node` line of a node, in script order.
json nodeLine(const hdtest::ScenarioRun& run, const std::string& name, int nth = 0) {
    auto lines = run.where("node", "name", name);
    EXPECT_GT(lines.size(), static_cast<std::size_t>(nth)) << "no dump " << nth << " of " << name;
    return lines.size() > static_cast<std::size_t>(nth) ? lines[nth] : json::object();
}

double timeOf(const json& line) {
    return line.value("t", -1.0);
}

// Whether `later` comes `delay` seconds after the frame `start`, to within one frame.
::testing::AssertionResult delayedBy(const json& later, double startTime, double delay) {
    double got = timeOf(later) - startTime;
    if (std::abs(got - delay) <= kFrame + 1e-4)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "came " << got << " s after the start, not " << delay << " s";
}

void expectOpen(const hdtest::ScenarioRun& run, int nth) {
    json dim = nodeLine(run, "dimNode", nth);
    json text = nodeLine(run, "text", nth);
    EXPECT_EQ(dim.value("visible", false), true);
    EXPECT_EQ(text.value("visible", false), true);
    EXPECT_NEAR(text.value("x", 0.0), 480, 0.01);
    EXPECT_NEAR(text.value("y", 0.0), 320, 0.01);
    EXPECT_NEAR(text.value("scale_x", 0.0), 1.0, 1e-4);
}

void expectClosed(const hdtest::ScenarioRun& run, int nth) {
    json dim = nodeLine(run, "dimNode", nth);
    json text = nodeLine(run, "text", nth);
    EXPECT_EQ(dim.value("visible", true), false);
    EXPECT_EQ(text.value("visible", true), false);
    EXPECT_GT(text.value("y", 0.0), 640) << "the closed popup should lie above the screen";
}

// A screenshot's pixels, read at design coordinates.
class Pixels {
public:
    explicit Pixels(const std::filesystem::path& file) {
        SDL_Surface* loaded = IMG_Load(file.c_str());
        if (loaded) {
            surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(loaded);
        }
        EXPECT_NE(surface_, nullptr) << "cannot read " << file;
    }
    ~Pixels() { SDL_FreeSurface(surface_); }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;
    bool ok() const { return surface_ != nullptr; }
    SDL_Color at(double x, double y) const {
        int px = static_cast<int>(x * surface_->w / 960);
        int py = static_cast<int>((640 - y) * surface_->h / 640);
        auto* row = static_cast<const uint8_t*>(surface_->pixels) + py * surface_->pitch;
        uint32_t argb = reinterpret_cast<const uint32_t*>(row)[px];
        return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24)};
    }
    // The mean colour of a design-space box around a centre.
    SDL_Color mean(double x, double y, double width, double height) const {
        double r = 0, g = 0, b = 0;
        int n = 0;
        for (double px = x - width / 2; px < x + width / 2; px += 2)
            for (double py = y - height / 2; py < y + height / 2; py += 2, ++n) {
                SDL_Color c = at(px, py);
                r += c.r;
                g += c.g;
                b += c.b;
            }
        return {static_cast<uint8_t>(r / n), static_cast<uint8_t>(g / n),
                static_cast<uint8_t>(b / n), 255};
    }

private:
    SDL_Surface* surface_ = nullptr;
};

// The frame a trace line belongs to; for a `dump` line, the last frame run before it.
long frameOf(const json& line) {
    return line.value("frame", -1L);
}

TEST(ExitPopup, SetUpLogsItsStepsInOrder) {
    auto run = hdtest::runScenario("exit_setup_logs", kEnterScene);
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> steps;
    for (auto& l : run.where("log", "tag", "exitMenu"))
        steps.push_back(l["text"]);
    // The ad loading screen has just set "isOnLoading", hence "EM 7".
    const std::vector<std::string> expected = {
        "EM 1",  "EM 2",  "EM 3",  "EM 4",  "EM 5",  "EM 6",  "EM 7",  "EM 8",  "EM 9", "EM 10",
        "EM 11", "EM 13", "EM 50", "EM 51", "EM 52", "EM 53", "EM 54", "EM 55", "EM 14"};
    EXPECT_EQ(steps, expected);
    // Building the layout marks the scene below as touchable.
    auto touchState = run.storeWrites("touchState");
    ASSERT_EQ(touchState.size(), 1u);
    EXPECT_EQ(touchState[0]["value"], true);
}

TEST(ExitPopup, BackTwiceOpensAndCloses) {
    const auto shots = std::filesystem::current_path() / "scenario-runs" / "exit_back_back";
    auto run = hdtest::runScenario(
        "exit_back_back", kEnterScene + "screenshot " + (shots / "closed.png").string() +
                              "\n"
                              "dump @exitMenu\n"
                              "back\nwait 1\n"
                              "screenshot " +
                              (shots / "open.png").string() +
                              "\n"
                              "dump @dimNode\ndump @text\ndump @yes\ndump @no\ndump @backItem\n"
                              "back\nwait 2\n"
                              "dump @dimNode\ndump @text\n");
    EXPECT_EQ(run.status, 0);
    long before = frameOf(nodeLine(run, "exitMenu"));
    auto exitVisible = writesFrom(run, "exitVisible", before);
    auto touchState = writesFrom(run, "touchState", before);

    ASSERT_EQ(values(exitVisible), (std::vector<bool>{true, false, false}));
    ASSERT_EQ(values(touchState), (std::vector<bool>{false, true}));
    // The key is heard when it is released, one frame after it went down.
    EXPECT_EQ(frameOf(exitVisible[0]), before + 2);
    EXPECT_EQ(frameOf(touchState[0]), before + 2);

    expectOpen(run, 0);
    json yes = nodeLine(run, "yes"), no = nodeLine(run, "no");
    EXPECT_NEAR(yes.value("x", 0.0), kYesX, 0.01);
    EXPECT_NEAR(yes.value("y", 0.0), kYesY, 0.01);
    EXPECT_NEAR(no.value("x", 0.0), kNoX, 0.01);
    EXPECT_NEAR(no.value("y", 0.0), kNoY, 0.01);

    // The popup draws above the scene: the frame's Back button is dimmed, "no" (stay) shows
    // the inviting green and "yes" (leave) a plain pale grey where they are touched.
    Pixels closed(shots / "closed.png"), open(shots / "open.png");
    ASSERT_TRUE(closed.ok() && open.ok());
    json backItem = nodeLine(run, "backItem");
    SDL_Color lit = closed.at(backItem.value("x", 0.0), backItem.value("y", 0.0));
    SDL_Color dim = open.at(backItem.value("x", 0.0), backItem.value("y", 0.0));
    EXPECT_LT(dim.r + dim.g + dim.b, 0.6 * (lit.r + lit.g + lit.b));
    // The answer buttons are 150 x 110.
    SDL_Color plain = open.mean(kYesX, kYesY, 150, 110), green = open.mean(kNoX, kNoY, 150, 110);
    EXPECT_GT(green.g, green.r + 30);
    EXPECT_GT(green.g, green.b + 30);
    int plainSpread = std::max({plain.r, plain.g, plain.b}) - std::min({plain.r, plain.g, plain.b});
    EXPECT_LT(plainSpread, 30) << "the leaving answer has no colour of its own";
    EXPECT_GT(plain.r + plain.g + plain.b, green.r + green.g + green.b) << "and is paler";

    // Closed by the second Back: "exitVisible" false at once and again 0.1 s later,
    // "touchState" true 1.5 s later.
    double closedAt = timeOf(exitVisible[1]);
    EXPECT_TRUE(delayedBy(exitVisible[2], closedAt, 0.1));
    EXPECT_TRUE(delayedBy(touchState[1], closedAt, 1.5));
    expectClosed(run, 1);
}

TEST(ExitPopup, NoClosesWithASingleDelayedWrite) {
    auto run = hdtest::runScenario("exit_back_no", kEnterScene + "back\nwait 1\n"
                                                                 "dump @no\n"
                                                                 "tap @no\nwait 2\n"
                                                                 "dump @dimNode\ndump @text\n");
    EXPECT_EQ(run.status, 0);
    json marker = nodeLine(run, "no");
    // The touch goes down in the frame after the marker.
    long tapFrame = frameOf(marker) + 1;
    double tapTime = timeOf(marker) + kFrame;

    auto exitVisible = writesFrom(run, "exitVisible", tapFrame);
    auto touchState = writesFrom(run, "touchState", tapFrame);
    ASSERT_EQ(values(exitVisible), (std::vector<bool>{false}));
    ASSERT_EQ(values(touchState), (std::vector<bool>{true}));
    EXPECT_TRUE(delayedBy(exitVisible[0], tapTime, 0.1));
    EXPECT_TRUE(delayedBy(touchState[0], tapTime, 1.5));
    expectClosed(run, 0);
    EXPECT_EQ(run.ofType("end").back().value("frames", 0L), frameOf(marker) + 2 + 60)
        << "the game should have run to the end of the script";
}

TEST(ExitPopup, YesEndsTheGameAfterItsLastWrite) {
    auto run = hdtest::runScenario("exit_back_yes", kEnterScene + "back\nwait 1\n"
                                                                  "dump @yes\n"
                                                                  "tap @yes\n"
                                                                  "wait 1\nback\nwait 1\n");
    EXPECT_EQ(run.status, 0);
    long tapFrame = frameOf(nodeLine(run, "yes")) + 1;
    ASSERT_FALSE(run.lines.empty());
    const json& end = run.lines.back();
    ASSERT_EQ(end.value("type", ""), "end");
    EXPECT_EQ(end.value("status", -1), 0);
    EXPECT_EQ(frameOf(end), tapFrame) << "the game should end in the frame of the tap";

    auto stores = run.ofType("store");
    ASSERT_FALSE(stores.empty());
    EXPECT_EQ(stores.back()["key"], "exitVisible");
    EXPECT_EQ(stores.back()["value"], false);
    EXPECT_EQ(frameOf(stores.back()), tapFrame);

    // And the write is on disk for the host to read.
    hd::KeyValueStore store;
    ASSERT_TRUE(store.open((run.dir / "data" / "helping-day.db").string()));
    EXPECT_TRUE(store.contains("exitVisible"));
    EXPECT_FALSE(store.getBool("exitVisible", true));
}

TEST(ExitPopup, FrameButtonsAreDeadWhileOpenButTheSceneStillHearsTouches) {
    auto run = hdtest::runScenario("exit_buttons_dead", kEnterScene + "back\nwait 1\n"
                                                                      "dump @nextItem\n"
                                                                      "tap @nextItem\nwait 1\n"
                                                                      "dump @touchParticles\n"
                                                                      "back\nwait 0.5\n"
                                                                      "tap @nextItem\nwait 1\n");
    EXPECT_EQ(run.status, 0);
    json next = nodeLine(run, "nextItem");
    json sparkle = nodeLine(run, "touchParticles");
    // The scene's own touch handler moved its sparkle to the tap.
    EXPECT_NEAR(sparkle.value("x", 0.0), next.value("x", -1.0), 0.01);
    EXPECT_NEAR(sparkle.value("y", 0.0), next.value("y", -1.0), 0.01);

    // Only the tap after closing leaves the scene.
    auto entered = run.where("scene", "name", "GamePlaySceneMakingFood");
    ASSERT_FALSE(entered.empty()) << "Next did not work after the popup closed";
    EXPECT_GT(frameOf(entered.front()), frameOf(sparkle));
    EXPECT_EQ(run.where("scene", "phase", "enter").size(), 3u)
        << "main menu, Shopping, Making food";
}

TEST(ExitPopup, ClosedOrClosingPopupNeverAnswersTouches) {
    // Taps where "yes" and "no" sit when open: before the popup was ever opened, and
    // right after Back closed it, while "exitOut" still carries them across the screen.
    std::string taps = "tap " + std::to_string(kYesX) + " " + std::to_string(kYesY) + "\n" +
                       "tap " + std::to_string(kNoX) + " " + std::to_string(kNoY) + "\n";
    auto run = hdtest::runScenario("exit_closed_touches", kEnterScene + taps +
                                                              "back\nwait 1\n"
                                                              "dump @exitMenu\n"
                                                              "back\n" +
                                                              taps + "wait 2\n");
    EXPECT_EQ(run.status, 0);
    long closeFrame = frameOf(nodeLine(run, "exitMenu")) + 2;
    EXPECT_GT(frameOf(run.lines.back()), closeFrame + 60) << "the game quit on a closed popup";
    auto exitVisible = run.storeWrites("exitVisible");
    // Launch, open, and the two writes of the Back close: nothing from the taps.
    EXPECT_EQ(values(exitVisible), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(values(run.storeWrites("touchState")), (std::vector<bool>{true, false, true}));
}

TEST(ExitPopup, ReopeningWithinTheDelayStillOpens) {
    auto run = hdtest::runScenario("exit_reopen", kEnterScene + "back\nwait 1\n"
                                                                "dump @exitMenu\n"
                                                                "back\nwait 0.5\n"
                                                                "back\nwait 2\n"
                                                                "dump @dimNode\ndump @text\n");
    EXPECT_EQ(run.status, 0);
    long before = frameOf(nodeLine(run, "exitMenu"));
    auto exitVisible = writesFrom(run, "exitVisible", before);
    auto touchState = writesFrom(run, "touchState", before);
    ASSERT_EQ(values(exitVisible), (std::vector<bool>{false, false, true}));
    // The close's delayed "touchState" lands while the popup is open again.
    ASSERT_EQ(values(touchState), (std::vector<bool>{false, true}));
    EXPECT_TRUE(delayedBy(touchState[1], timeOf(exitVisible[0]), 1.5));
    EXPECT_GT(frameOf(touchState[1]), frameOf(exitVisible[2]));
    expectOpen(run, 0);
}

} // namespace
