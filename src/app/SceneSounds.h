// The sound effects each place in the chain may play, so that building a scene has them
// decoded ahead of their first play and no frame waits for a decode.
#pragma once

#include <string>
#include <vector>

// Every effect file the scene at a chain position (0 the main menu) may play, with those of
// the frame every activity scene shares.
std::vector<std::string> sceneEffects(int position);

// Starts decoding the effects of the scene at a chain position off the main thread; those only
// the scene before played may be let go.
void preloadSceneEffects(int position);
