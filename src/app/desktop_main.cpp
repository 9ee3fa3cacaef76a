// Desktop entry point: drives the application object through the same launch,
// background and foreground events the Android host sends.
#include "app/FocusRing.h"
#include "app/GameApplication.h"
#include "app/Language.h"
#include "app/SceneOrder.h"
#include "promo/Promotion.h"

#include "engine/app.h"
#include "engine/engine.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#ifndef HD_VERSION
// Used when the build defines no version; --version then prints "unknown" after the program name.
#define HD_VERSION "unknown"
#endif
// Where the installed assets lie, relative to the installed executable's folder.
#ifndef HD_ASSETS_FROM_BIN
#define HD_ASSETS_FROM_BIN "../share/helping-day"
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char* kTitle = "Helping Day";
// Both the range check and its error message use these bounds; the help text spells the same
// numbers out by hand.
constexpr double kMinScanSeconds = 0.1, kMaxScanSeconds = 60;
constexpr const char* kIcon = "icons/hicolor/256x256/apps/org.helpingday.HelpingDay.png";

// The asset root next to the executable: the installed layout, or the build tree, where the
// generated tree sits beside the binary. Nothing of the build machine is compiled in, so an
// installed or moved game finds its own assets.
std::optional<std::string> findAssets(std::vector<std::string>& tried) {
    // The error-code overloads report a failure here instead of throwing.
    std::error_code ec;
    // On Linux this link names the running binary itself, whatever the working directory or the
    // way it was started.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Leaves `tried` empty, which main words as "any known place".
    if (ec)
        return std::nullopt;
    // The installed layout is tried before the build tree, so it wins if both exist.
    for (fs::path candidate :
         {exe.parent_path() / HD_ASSETS_FROM_BIN, exe.parent_path() / "assets"}) {
        // Works on the text alone: /usr/bin/../share/helping-day becomes /usr/share/helping-day,
        // which also reads better in the error message.
        candidate = candidate.lexically_normal();
        // Recorded before the test, so a failed search can name every place it looked in.
        tried.push_back(candidate.string());
        // The folder alone is not enough: it must also contain the game's first search folder.
        if (fs::is_directory(candidate / GameApplication::searchFolders().front(), ec))
            return candidate.string() + "/";
    }
    return std::nullopt;
}

// The engine supplies the usage line and its own options; the game's options are written out here
// and have to be kept in step with the parsing in main.
void printHelp(const std::string& program) {
    std::printf("%s%s: a day of household chores for small children.\n\n"
                "Without a touch screen or a mouse, the first key or gamepad button shows a\n"
                "highlight on what may be touched: arrows, Tab, the d-pad or the stick move it,\n"
                "Space, Enter or A presses it (to drag a thing, press it and then where it goes),\n"
                "F2 or Y turns scanning on and off, and Escape, Backspace or B is Back.\n"
                "\nOptions:\n%s"
                "  --lang CODE         speak this language (en, de, fr, es, it, pt) instead of the "
                "system's\n"
                "  --start-scene NAME  start in MainMenu or a scene of the chain (a class name)\n"
                "  --scan SECONDS      one-switch play: the highlight steps on by itself every "
                "SECONDS (0.1 to 60)\n"
                "  --help              print this help and exit\n"
                "  --version           print the version and exit\n",
                hd::runUsage(program.c_str()).c_str(), kTitle, hd::runOptionsHelp().c_str());
}

} // namespace

int main(int argc, char** argv) {
    hd::Engine engine(GameApplication::engineDef());
    std::string program = argc > 0 ? fs::path(argv[0]).filename().string() : "helping-day";
    std::vector<std::string> args(argv + 1, argv + argc);
    // The game's own options; the rest belong to the engine's runner.
    std::string language;
    // Takes the first --lang and its value out of the list, then stops; a second one stays behind
    // for the engine's parser.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--lang")
            continue;
        // Only a code the game has: it names a folder of the asset tree.
        if (i + 1 >= args.size() || !isGameLanguage(args[i + 1])) {
            std::string codes;
            for (auto& code : gameLanguages())
                codes.append(codes.empty() ? "" : ", ").append(code);
            std::fprintf(stderr, "%s: --lang needs one of: %s\n", program.c_str(), codes.c_str());
            // Bad usage exits with 2 throughout; missing assets exit with 1.
            return 2;
        }
        language = args[i + 1];
        // Removes the option and its value together: "--lang de --help" leaves just "--help".
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        break;
    }
    // Stays 0 without --scan, a value the option itself cannot give since 0.1 is the least it
    // accepts.
    double scanSeconds = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--scan")
            continue;
        // A pace a hand can follow, and no faster than the frames.
        char* end = nullptr;
        // strtod leaves `end` at the first character it did not use: "2.5" ends at the terminator,
        // while "2s" stops at the "s" and is refused below.
        if (i + 1 < args.size())
            scanSeconds = std::strtod(args[i + 1].c_str(), &end);
        // The range is tested in its negated form so that "nan", which strtod accepts, fails the
        // comparisons and is refused as well.
        if (i + 1 >= args.size() || !end || *end || args[i + 1].empty() ||
            !(scanSeconds >= kMinScanSeconds && scanSeconds <= kMaxScanSeconds)) {
            std::fprintf(stderr, "%s: --scan needs seconds from %g to %g\n", program.c_str(),
                         kMinScanSeconds, kMaxScanSeconds);
            return 2;
        }
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        break;
    }
    // The main menu, unless --start-scene names another place.
    int startPosition = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--start-scene")
            continue;
        // The condition also stores the position: "GamePlaySceneWashing" gives 6, and an unknown
        // name gives -1 and ends in the error.
        if (i + 1 >= args.size() || (startPosition = chainPosition(args[i + 1])) < 0) {
            // Written by hand because activityFrame starts at 1 and has no row for the menu.
            std::string names = "MainMenu";
            for (int n = 1; n <= kActivitySceneCount; ++n)
                names.append(", ").append(activityFrame(n).className);
            std::fprintf(stderr, "%s: --start-scene needs one of: %s\n", program.c_str(),
                         names.c_str());
            return 2;
        }
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        break;
    }
    // Runs after the game's options are taken out, so a bad --lang, --scan or --start-scene value
    // is reported even when --help is also given. The first of --help and --version on the line
    // wins.
    for (auto& a : args) {
        if (a == "--help" || a == "-h") {
            printHelp(program);
            return 0;
        }
        if (a == "--version") {
            std::printf("%s %s\n", program.c_str(), HD_VERSION);
            return 0;
        }
    }
    std::string error;
    // Whatever is left belongs to the engine.
    auto options = hd::parseRunOptions(args, {}, error);
    if (!options) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for the list of options.\n", program.c_str(),
                     error.c_str(), program.c_str());
        return 2;
    }
    // A folder given on the command line skips the search altogether.
    if (options->assets.empty()) {
        std::vector<std::string> tried;
        auto found = findAssets(tried);
        if (!found) {
            std::string where;
            for (auto& t : tried)
                where.append(where.empty() ? "" : " or ").append(t);
            std::fprintf(stderr, "%s: the game's assets are not in %s; use --assets DIR\n",
                         program.c_str(), where.empty() ? "any known place" : where.c_str());
            return 1;
        }
        options->assets = *found;
    }
    options->title = kTitle;
    options->icon = kIcon;
    // Set before the application runs, so a feed request made from it already uses this address;
    // without the option the built-in one stays.
    if (!options->feedUrl.empty())
        Promotion::setFeedAddress(options->feedUrl);
    // The lambda holds copies of the three settings, so it does not depend on main's locals.
    return hd::runApplication(
        [startPosition, language, scanSeconds] {
            helpingDayNativeInit(nullptr);
            FocusRing::setScanSeconds(scanSeconds);
            // The scene and language are set before the pointer is returned, so the runner
            // receives an application that already has them.
            GameApplication::instance()->setStartPosition(startPosition);
            GameApplication::instance()->setLanguage(language);
            return static_cast<hd::Application*>(GameApplication::instance());
        },
        *options);
}
