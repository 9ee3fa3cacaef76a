// Every effect a scene loops, played along the scene's golden path, is one the asset manifest
// mixes as a loop (mix=loop): what loops plays under the spoken prompts, and only the sounds
// marked so are mixed far enough under the voices (tests/unit/assets_test.cpp measures them).
#include "chore_test.h"
#include "golden_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

// The recipe column of the manifest line that lists a file, empty when none does.
std::string manifestRecipe(const std::string& file) {
    namespace fs = std::filesystem;
    for (auto& f :
         fs::directory_iterator(fs::path(HD_TEST_SOURCE_DIR) / ".." / "assets" / "manifest")) {
        std::ifstream in(f.path());
        for (std::string line; std::getline(in, line);) {
            size_t at = line.find("| " + file + " ");
            if (line.empty() || line[0] == '#' || at == std::string::npos)
                continue;
            // FOLDER | NAME | KIND | SIZE | RECIPE | TEXT: the fifth field.
            size_t from = at;
            for (int bar = 0; bar < 3 && from != std::string::npos; ++bar)
                from = line.find('|', from + 1);
            size_t to = from == std::string::npos ? from : line.find('|', from + 1);
            return from == std::string::npos ? "" : line.substr(from + 1, to - from - 1);
        }
    }
    return "";
}

class LoopedEffects : public chores::ChoreTest,
                      public ::testing::WithParamInterface<chores::golden::ChainScene> {
protected:
    LoopedEffects() : ChoreTest(GetParam().name) {}
    void writeGoldenPath(chores::Script& s, long ready) override { GetParam().golden(s, ready); }
};

TEST_P(LoopedEffects, AreTheOnesMixedUnderTheVoices) {
    std::set<std::string> looped;
    for (auto& l : golden().ofType("effect"))
        if (l.value("loop", false))
            looped.insert(l.value("file", ""));
    for (auto& file : looped) {
        std::string recipe = manifestRecipe(file);
        EXPECT_FALSE(recipe.empty()) << file << " is not in the manifest";
        EXPECT_NE(recipe.find("mix=loop"), std::string::npos)
            << file << " loops in the scene but is mixed as a one-off effect: " << recipe;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, LoopedEffects, ::testing::ValuesIn(chores::golden::kChain),
                         [](const ::testing::TestParamInfo<chores::golden::ChainScene>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
