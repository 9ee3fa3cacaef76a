#include "app/SceneSounds.h"

#include "app/SceneOrder.h"

#include "engine/audio.h"

#include <cassert>
#include <initializer_list>

namespace {

struct SoundRow {
    const char* folder;
    std::initializer_list<const char*> files;
};

// One row per chain position, in chain order; a scene's files in the folders it plays from.
// clang-format off
const std::initializer_list<SoundRow> kEffects[] = {
    /* main menu */ {{"sounds/1-main-page/", {"main-page.mp3"}}},
    /* Shopping */ {{"sounds/2nd-shoping/", {"select-pots.mp3", "speaking/payment.mp3", "speaking/start.mp3", "speaking/thank.mp3"}}},
    /* Making food */ {{"sounds/3rd-A-egg-boils/", {"boiling.mp3", "on-off-button.mp3", "toaster.mp3", "speaking/dear.mp3", "speaking/start.mp3", "speaking/toaster.mp3"}}},
    /* Table cleaning */ {{"sounds/4th-Scene/", {"picture.mp3", "towel.mp3", "speaking/picture.mp3", "speaking/start.mp3"}}},
    /* Eating */ {{"sounds/5th-eat-scene/", {"cocnut-jiuce.mp3", "eat1.mp3", "eat2.mp3", "expression-9.mp3", "tea-drink.mp3", "speaking/glass.mp3", "speaking/sandwitch.mp3", "speaking/start.mp3", "speaking/sweet.mp3", "speaking/tea.mp3"}}},
    /* Crockery collecting */ {{"sounds/6th-Scene/", {"pick-plates.mp3", "speaking/start.mp3"}}},
    /* Washing */ {{"sounds/7th-Scene/", {"drop-sound.mp3", "sponge.mp3", "tap.mp3", "speaking/liquid.mp3", "speaking/sponge.mp3", "speaking/start.mp3", "speaking/tab.mp3"}}},
    /* Drying and repair */ {{"sounds/8th-Scene/", {"dryer.mp3", "exression-7.mp3", "pick-dishes.mp3", "speaking/dryer.mp3"}},
                             {"sounds/8th-2Scene/", {"Hammer Sounds.mp3", "speaking/hammer.mp3", "speaking/nails.mp3", "speaking/start.mp3", "speaking/wood.mp3"}}},
    /* Cabinet */ {{"sounds/9th-plate-broke-scene/", {"draw open osunds.mp3", "expression-whne -water-drop.mp3", "ladder-button.mp3", "plates-break-sound.mp3", "put-in draw.mp3", "speaking/ladder.mp3", "speaking/start.mp3"}}},
    /* Printing */ {{"sounds/10th-printer-scene/", {"printer.mp3", "speaking/start.mp3"}}, {"sounds/7th-Scene/", {"drop-sound.mp3"}}},
    /* Room decorating */ {{"sounds/11th-dressup-scene/speaking/", {"floor.mp3", "sofa.mp3", "start.mp3", "table-cover.mp3", "wall.mp3"}}, {"sounds/dressup/", {"flower.mp3"}}},
};
// clang-format on
static_assert(std::size(kEffects) == kActivitySceneCount + 1);

// Every scene's buttons play the selection sound, a finished step the completion sound and a
// reminder of a step without a line of its own the "tap here" line.
const SoundRow kShared = {"sounds/", {"selection.mp3", "completion.mp3", "speaking/tap-here.mp3"}};

} // namespace

std::vector<std::string> sceneEffects(int position) {
    assert(position >= 0 && position <= kActivitySceneCount);
    std::vector<std::string> files;
    auto add = [&](const SoundRow& row) {
        for (const char* file : row.files)
            files.push_back(std::string(row.folder) + file);
    };
    add(kShared);
    for (const SoundRow& row : kEffects[position])
        add(row);
    return files;
}

void preloadSceneEffects(int position) {
    hd::audio::preloadEffects(sceneEffects(position));
}
