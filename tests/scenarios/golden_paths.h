// Every chore scene's golden path, as a child plays it without a wrong tap: for runs that go
// through whole scenes (the whole day, the pointing hand at every step).
#pragma once

#include "chore_script.h"

#include "app/SceneOrder.h"

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace chores::golden {

// Each golden path starts at the scene's ready frame R and leaves the script on the frame its
// end button is pulsing, with margins after every step so that no tap comes before its turn.
using GoldenPath = std::function<void(Script&, long ready)>;

inline void shopping(Script& s, long r) {
    s.until(r + 80);
    for (int i : {2, 0, 3, 1})
        s.tap("@shelfItems[" + std::to_string(i) + "]").wait(28);
    s.wait(130).tap("@baby").wait(60);
}

inline void makingFood(Script& s, long r) {
    s.tapAt(r + 295, "@eggPlate").wait(15);
    s.tap("@boiler").wait(195);
    s.tap("@boiler").wait(230);
    s.tap("@toaster").wait(195);
    s.tap("@toaster").wait(60);
}

inline void tableCleaning(Script& s, long r) {
    s.tapAt(r + 40, "@pictureFrame").wait(30);
    s.tap("@bottleButton").wait(12);
    s.drag({480, 320}, {480, 250}, 202).wait(90);
    s.tap("@dusterButton").wait(12);
    s.drag({480, 320}, {480, 250}, 202).wait(90);
}

inline void crockery(Script& s, long r) {
    s.until(r + 65);
    for (int i = 0; i < 5; ++i)
        s.tap("@sceneItems[" + std::to_string(i) + "]").wait(20);
    s.wait(45);
}

inline void printing(Script& s, long r) {
    s.until(r + 30);
    for (int i = 1; i <= 3; ++i)
        s.tap("@floorTray" + std::to_string(i)).wait(28);
    s.wait(40).tap("@slideButton").wait(140);
    s.tap("@machine").wait(155);
    s.tap("@machine").wait(40);
}

inline void washing(Script& s, long r) {
    s.until(r + 20);
    for (int k = 0; k < 5; ++k) {
        s.tap("@tableItems[" + std::to_string(k) + "]").wait(26);
        s.tap("@bottle").wait(330);
        s.tap("@sink").wait(102);
        s.tap("@washItems[" + std::to_string(k) + "]").wait(30);
    }
    s.wait(10);
}

inline void eating(Script& s, long r) {
    s.until(r + 110).down(hd::Vec2{262, 204});
    for (hd::Vec2 p : {hd::Vec2{300, 250}, hd::Vec2{400, 300}, hd::Vec2{420, 350}})
        s.move(p);
    s.up(hd::Vec2{420, 350}).wait(60);
    for (int i = 0; i < 5; ++i)
        s.tap(hd::Vec2{452, 217}).wait(110);
    s.tap(hd::Vec2{616, 222}).wait(252);
    s.tap(hd::Vec2{587, 227}).wait(165);
}

inline void drying(Script& s, long r) {
    s.until(r + 22);
    for (int k = 0; k < 5; ++k) {
        s.tap("@basket").wait(48);
        s.tap("@fan").wait(126);
        s.tap("@fan").wait(22);
        s.tap("@wetItems[" + std::to_string(k) + "]").wait(44);
    }
    s.wait(110);
    for (const char* tool : {"@woodButton", "@nailButton", "@hammerButton"})
        s.tap(tool).wait(18);
    for (int hit = 0; hit < 4; ++hit)
        s.tap("@hammer").wait(18);
    s.wait(40);
}

inline void cabinet(Script& s, long r) {
    s.tapAt(r + 22, "@cabinetDrawer").wait(16);
    for (int k = 0; k < 4; ++k)
        s.tap("@basket").wait(36);
    s.tap("@cabinItems[4]").wait(36);
    s.tap("@stairButton").wait(24);
    s.tap("@girl").wait(80);
    s.tap("@girl").wait(70);
}

struct ChainScene {
    const char* name;
    GoldenPath golden;
};
// Names a scene in parameterised tests.
inline void PrintTo(const ChainScene& s, std::ostream* os) {
    *os << s.name;
}
// The chore scenes in play order, read from the scene order; the last (room decorating) is left
// out: it has no golden path.
inline const std::vector<ChainScene> kChain = [] {
    const std::map<std::string, GoldenPath> paths = {
        {"GamePlaySceneShoping", shopping},         {"GamePlaySceneMakingFood", makingFood},
        {"GamePlaySceneTableClean", tableCleaning}, {"GamePlaySceneEating", eating},
        {"GamePlaySceneCocryCollect", crockery},    {"GamePlaySceneWashing", washing},
        {"GamePlaySceneDryCrocry", drying},         {"GamePlayScenePuttingCabin", cabinet},
        {"GamePlayScenePrinting", printing},
    };
    std::vector<ChainScene> chain;
    for (int n = 1; n < kActivitySceneCount; ++n) {
        const char* name = activityFrame(n).className;
        chain.push_back({name, paths.at(name)});
    }
    return chain;
}();

} // namespace chores::golden
