// Desktop entry point: drives the application object through the same launch,
// background and foreground events the Android host sends.
#include "app/GameApplication.h"
#include "app/SceneOrder.h"
#include "promo/Promotion.h"

#include "engine/app.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The game's own option; the rest belong to the engine's runner.
    int startPosition = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--start-scene")
            continue;
        if (i + 1 >= args.size() || (startPosition = chainPosition(args[i + 1])) < 0) {
            std::fprintf(stderr, "--start-scene needs MainMenu or a scene class name such as "
                                 "GamePlaySceneShoping\n");
            return 2;
        }
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        break;
    }
    for (auto& a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(hd::runUsage(argv[0]).c_str(), stdout);
            return 0;
        }
    }
    hd::RunOptions defaults;
    defaults.assets = HD_DEFAULT_ASSET_ROOT;
    std::string error;
    auto options = hd::parseRunOptions(args, defaults, error);
    if (!options) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), hd::runUsage(argv[0]).c_str());
        return 2;
    }
    if (!options->feedUrl.empty())
        Promotion::setFeedAddress(options->feedUrl);
    helpingDayNativeInit(nullptr);
    GameApplication::instance()->setStartPosition(startPosition);
    return hd::runApplication(*GameApplication::instance(), *options);
}
