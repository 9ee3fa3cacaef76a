// The room-decorating scene played through the game binary: each category button opens its own
// four thumbnails and each thumbnail restyles its own part of the room with the burst, the
// completion sound and the category's line; the hidden Home button while the panel is open, a
// switch of category, hidden thumbnails that answer nothing, and Home back to a fresh main menu.
#include "chore_test.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using chores::Script;

const std::string kSelection = "sounds/selection.mp3";
const std::string kCompletion = "sounds/completion.mp3";
const std::string kStart = "sounds/11th-dressup-scene/speaking/start.mp3";

constexpr hd::Vec2 kButtons[] = {{106, 74}, {228, 74}, {346, 74}, {477, 74}};
constexpr hd::Vec2 kSlots[] = {{874, 414}, {874, 317}, {874, 225}, {874, 123}};
constexpr hd::Vec2 kHome{230, 204};

// What each button opens, by its index: not the order of the thumbnail rows.
struct Category {
    const char* thumbs;
    const char* room;
    const char* folder;
    std::vector<std::string> lines;
};
const Category kCategories[] = {
    {"wallThumbs", "wallPicture", "dress/wall/", {"sounds/11th-dressup-scene/speaking/wall.mp3"}},
    {"sofaThumbs",
     "sofaPicture",
     "dress/sofa/",
     {"sounds/11th-dressup-scene/speaking/sofa.mp3", "sounds/dressup/flower.mp3"}},
    {"floorThumbs",
     "floorPicture",
     "dress/floor/",
     {"sounds/11th-dressup-scene/speaking/floor.mp3"}},
    {"tableThumbs",
     "tablePicture",
     "dress/table/",
     {"sounds/11th-dressup-scene/speaking/table-cover.mp3"}},
};

std::string thumb(int category, int j) {
    return std::string(kCategories[category].thumbs) + "[" + std::to_string(j) + "]";
}

// The sounds of one frame, in order.
std::vector<std::string> soundsAt(const hdtest::ScenarioRun& run, long frame) {
    std::vector<std::string> out;
    for (auto& [file, at] : chores::soundsFrom(run, frame))
        if (at == frame)
            out.push_back(file);
    return out;
}

class RoomDecoratingTest : public chores::ChoreTest {
protected:
    RoomDecoratingTest() : ChoreTest("GamePlaySceneDressing") {}

    // Every button, then every thumbnail of its category: 16 choices, 20 frames apart.
    long choiceFrame(int category, int j) { return ready() + 10 + (category * 4 + j) * 20; }

    void writeGoldenPath(Script& s, long) override {
        s.screenshot(shotPath("start"));
        for (int c = 0; c < 4; ++c) {
            for (int j = 0; j < 4; ++j) {
                long open = choiceFrame(c, j);
                s.tapAt(open, kButtons[c]);
                for (int other = 0; other < 4; ++other)
                    for (int k = 0; k < 4; ++k)
                        s.line("dump @" + thumb(other, k));
                s.line("dump @homeItem");
                if (c == 1 && j == 2)
                    s.screenshot(shotPath("middle"));
                s.tapAt(open + 10, kSlots[j]);
                s.line("dump @" + std::string(kCategories[c].room)).line("dump @homeItem");
            }
        }
        s.screenshot(shotPath("end"));
    }
};

TEST_F(RoomDecoratingTest, EachButtonOpensItsOwnThumbnailsAndEachThumbnailItsOwnOption) {
    const auto& run = golden();
    EXPECT_EQ(chores::effectFrames(run, kStart), (std::vector<long>{ready()}));
    for (int c = 0; c < 4; ++c) {
        for (int j = 0; j < 4; ++j) {
            SCOPED_TRACE("button " + std::to_string(c) + ", thumbnail " + std::to_string(j));
            long open = choiceFrame(c, j);
            // The tap's frame plus its touch-up frame: the dumps come after the up.
            for (int other = 0; other < 4; ++other)
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(chores::nodeAfter(run, thumb(other, k), open + 1)["visible"],
                              other == c);
            EXPECT_EQ(chores::nodeAfter(run, "homeItem", open + 1)["visible"], false);
            std::vector<std::string> opened = {"stop", "stop", "stop", "stop", kSelection};
            EXPECT_EQ(soundsAt(run, open), opened);

            long chosen = open + 10;
            auto room = chores::nodeAfter(run, kCategories[c].room, chosen + 1);
            EXPECT_EQ(room["picture"],
                      std::string(kCategories[c].folder) + std::to_string(j + 1) + ".png");
            std::vector<std::string> sounds = {kCompletion};
            for (auto& line : kCategories[c].lines)
                sounds.push_back(line);
            EXPECT_EQ(soundsAt(run, chosen), sounds);
            EXPECT_EQ(chores::nodeAfter(run, "homeItem", chosen + 1)["visible"], true);
        }
    }
}

// With the panel open Home is hidden and dead while Back still leaves; switching category leaves
// the other category's thumbnails in the same slots dead, and with the panel closed no slot
// answers.
TEST_F(RoomDecoratingTest, OnlyTheShownThumbnailsAnswerAndHomeWaitsForThePanelToClose) {
    long r = ready();
    Script s;
    s.tapAt(r + 5, kSlots[1]); // the panel is closed: nothing there
    s.tapAt(r + 10, kButtons[0]).tapAt(r + 20, kButtons[2]);
    s.tapAt(r + 30, kSlots[1]); // the floor's second option, not the wall's
    s.line("dump @wallPicture").line("dump @floorPicture");
    s.tapAt(r + 40, kButtons[3]);
    s.tapAt(r + 50, kHome); // hidden: nothing happens
    s.wait(30);
    long back = s.next();
    s.tap("@backItem").wait(40);
    auto run = play("decorating-panel", s);

    EXPECT_TRUE(soundsAt(run, r + 5).empty());
    EXPECT_EQ(chores::nodeAfter(run, "wallPicture", r + 31)["picture"], "dress/wall/1.png");
    EXPECT_EQ(chores::nodeAfter(run, "floorPicture", r + 31)["picture"], "dress/floor/2.png");
    EXPECT_TRUE(soundsAt(run, r + 50).empty()) << "the hidden Home plays nothing";
    auto scenes = run.ofType("scene");
    ASSERT_FALSE(scenes.empty());
    auto arrived = run.first("scene", "phase", "enter");
    for (auto& l : scenes)
        if (l["phase"] == "enter" && l["frame"].get<long>() > r)
            arrived = l;
    ASSERT_TRUE(arrived);
    EXPECT_EQ((*arrived)["name"], "GamePlayScenePrinting") << "only Back left the room";
    EXPECT_EQ((*arrived)["frame"], back + 1) << "a button acts when the finger lifts";
}

TEST_F(RoomDecoratingTest, HomeBuildsTheMainMenuAnewAndPlayLeadsToShoppingAgain) {
    long r = ready();
    Script s;
    s.tapAt(r + 10, "@homeItem").wait(60);
    long playAt = s.next();
    s.tap("@playButton").wait(40);
    auto run = play("decorating-home", s);

    auto menu = run.readyFrame("MainMenu");
    ASSERT_TRUE(menu);
    EXPECT_EQ(*menu, r + 10 + 24) << "a 0.8 s fade";
    // The menu's intro plays again: the greeting and the music.
    EXPECT_FALSE(chores::effectFrames(run, "sounds/1-main-page/main-page.mp3").empty());
    EXPECT_EQ(run.where("music", "file", "sounds/bg.mp3").size(), 2u);
    auto shop = run.first("scene", "name", "GamePlaySceneShoping");
    ASSERT_TRUE(shop);
    EXPECT_EQ((*shop)["frame"], playAt + 1);
}

} // namespace
