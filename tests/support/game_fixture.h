// Test support for the game's own code: its engine definition and its asset tree.
#pragma once

namespace hdtest {

// Replaces the running test's engine with one made from the game's definition.
void useGameEngine();
// Points asset lookup at the generated asset tree with the game's search folders.
void useGameAssets();

} // namespace hdtest
