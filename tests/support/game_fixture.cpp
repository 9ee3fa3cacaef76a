/*
 * Swaps a test's default engine and asset lookup for the game's own, dropping earlier search paths
 * so only the game's folders remain.
 */
#include "support/game_fixture.h"

#include "app/GameApplication.h"
#include "support/engine_fixture.h"

#include "engine/files.h"

namespace hdtest {

void useGameEngine() {
    replaceEngine(GameApplication::engineDef());
}

void useGameAssets() {
    hd::files::setAssetRoot(HD_TEST_ASSET_ROOT);
    hd::files::clearSearchPaths();
    for (const std::string& folder : GameApplication::searchFolders())
        hd::files::addSearchPath(folder);
}

} // namespace hdtest
