// The headless runner driven by a script: taps by name and by position, a drag,
// a screenshot read back pixel by pixel, the trace's fixed line format, and
// script errors.
#include "support/engine_fixture.h"

#include "engine/actions.h"
#include "engine/app.h"
#include "engine/audio.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/textures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace hd;
namespace fs = std::filesystem;

namespace {

// A small app: a red background, a blue button that plays a sound, a green box that follows drags.
class TestApp : public Application {
public:
    // Builds the whole scene before runWithScene takes it over. The derived apps call this first
    // and then reach the scene through Director::runningScene(), so it must be running by the time
    // this returns.
    bool applicationDidFinishLaunching() override {
        auto& d = Director::instance();
        d.setView(std::make_unique<View>("test"));
        // Thirty frames a second is the base of every frame number expected in these tests: "wait
        // 0.5" is 15 frames and "wait 0.1" is 3.
        d.setAnimationInterval(1.0 / 30);
        auto scene = std::make_unique<Scene>();
        auto* layer = scene->add(std::make_unique<Layer>());
        // Anchored at its lower left corner and 960 by 640, the red picture fills the design area,
        // so a screenshot pixel outside the button and the box is red.
        layer->add(Sprite::create({.picture = "red.png", .anchor = {0, 0}, .name = "background"}));
        auto menu = Menu::create();
        menu->addItem(
            MenuItem::create({.normal = "blue.png",
                              .position = {800, 100},
                              .callback = [](MenuItem*) { audio::playEffect("sounds/tap.mp3"); },
                              .name = "button"}));
        layer->add(std::move(menu), 5);
        // The box starts 80 by 80 around (100, 500). The listener below keeps this raw pointer,
        // which stays good because moving the scene's unique_ptr does not move the nodes it owns.
        Sprite* box = layer->add(
            Sprite::create({.picture = "green.png", .position = {100, 500}, .name = "box"}), 2);
        // Each touch that reaches the layer is accepted wherever it lands, and the box jumps to
        // the touch rather than keeping an offset. A drag that ends at (400, 200) therefore leaves
        // the box exactly there, which the dump lines are checked against.
        d.eventDispatcher().addTouchListener(
            {.onBegan = [](const Touch&) { return true; },
             .onMoved = [box](const Touch& t) { box->setPosition(t.location); }},
            layer);
        d.runWithScene(std::move(scene));
        return true;
    }
    void applicationDidEnterBackground() override { Director::instance().stopAnimation(); }
    void applicationWillEnterForeground() override { Director::instance().startAnimation(); }
};

// Gives each test the three pictures and the helpers that run a script and read the trace back.
// Script, trace and data folder have fixed names in the asset folder, so a second run in one test
// overwrites the script and trace of the first.
class RunnerTest : public hdtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Colours are written as alpha, red, green, blue from the high byte down, the order
        // pixelAt reads them back in, less the alpha.
        hdtest::writePng(assets.path() / "red.png", 960, 640, 0xffff0000);
        hdtest::writePng(assets.path() / "blue.png", 120, 80, 0xff0000ff);
        hdtest::writePng(assets.path() / "green.png", 80, 80, 0xff00ff00);
    }
    // Headless options over the test's asset folder, with the script written to a file there.
    RunOptions options(const std::string& script) {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the script before the runner opens it.
        std::ofstream(assets.path() / "script.txt") << script;
        RunOptions o;
        o.headless = true;
        o.script = (assets.path() / "script.txt").string();
        // trace() and ofType() read this fixed path. A test that fills in its own RunOptions must
        // set the same one if it wants to use them.
        o.trace = (assets.path() / "trace.jsonl").string();
        o.assets = assets.path().string();
        o.dataDir = (assets.path() / "data").string();
        return o;
    }
    // Uses a new TestApp each time, so no app state carries over from one run to the next. Returns
    // the runner's exit status: 0 for a script that ran through, 2 for an error.
    int run(const std::string& script) {
        TestApp app;
        return runApplication(app, options(script));
    }
    // Reads the file anew at each call, so it shows the latest run that wrote there. A missing
    // file gives an empty vector, so check for that before calling back(); a line that is not JSON
    // makes parse throw and fails the test.
    std::vector<nlohmann::json> trace() {
        std::vector<nlohmann::json> lines;
        std::ifstream in(assets.path() / "trace.jsonl");
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    // Keeps the order of the file, so an index into the result is the order in which the lines of
    // that type were written.
    std::vector<nlohmann::json> ofType(const std::string& type) {
        std::vector<nlohmann::json> out;
        for (auto& l : trace())
            if (l["type"] == type)
                out.push_back(l);
        return out;
    }
};

// Returns the colour as 0xRRGGBB with the alpha masked off, counting y from the top row. The point
// must lie inside the surface, since nothing here checks it.
uint32_t pixelAt(SDL_Surface* s, int x, int y) {
    // A loaded PNG may have three or four bytes a pixel in various orders. Converting to one
    // 32-bit format first lets the lookup treat the rows as plain uint32_t values.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    // The pitch is a row's length in bytes and may include padding, so the step from row to row is
    // pitch / 4 pixels and not the width. The value is read before the copy is freed.
    uint32_t p = static_cast<uint32_t*>(c->pixels)[y * (c->pitch / 4) + x];
    SDL_FreeSurface(c);
    return p & 0xffffff;
}

} // namespace

TEST_F(RunnerTest, TapsDragsDumpsAndScreenshotsThroughTheTrace) {
    std::string shot = (assets.path() / "shot.png").string();
    // The frames add up as follows: the wait takes 1 to 15, the button tap 16 and 17, the second
    // tap 18 and 19, the drag 20 to 31 and the last wait 32 to 61. The dump and the screenshot
    // take none.
    int status = run("# a comment line\n"
                     "wait 0.5\n"
                     "tap @button\n"
                     "tap 10 10   # the background: nothing\n"
                     "drag 100 500 400 200 10\n"
                     "dump @box\n"
                     "screenshot " +
                     shot +
                     "\n"
                     "wait 1\n");
    EXPECT_EQ(status, 0);
    auto effects = ofType("effect");
    // A count of one covers both taps: the first reached the button, and the one at (10, 10) did
    // not.
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]["file"], "sounds/tap.mp3");
    EXPECT_EQ(effects[0]["loop"], false);
    EXPECT_EQ(effects[0]["frame"], 17); // 15 frames of waiting, then down and up

    auto nodes = ofType("node");
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]["name"], "box");
    EXPECT_EQ(nodes[0]["picture"], "green.png");
    // The drag's last move lands on its end point. The tolerance leaves room for rounding in the
    // steps between.
    EXPECT_NEAR(nodes[0]["x"].get<double>(), 400, 1e-3);
    EXPECT_NEAR(nodes[0]["y"].get<double>(), 200, 1e-3);
    EXPECT_EQ(nodes[0]["visible"], true);

    auto scenes = ofType("scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0]["name"], "Layer");
    EXPECT_EQ(scenes[0]["phase"], "enter");
    EXPECT_EQ(scenes[1]["phase"], "ready");

    auto lines = trace();
    ASSERT_FALSE(lines.empty());
    auto end = lines.back();
    EXPECT_EQ(end["type"], "end");
    EXPECT_EQ(end["status"], 0);
    // In script order: the wait, two taps of a press and a release each, a drag of one press, ten
    // moves and one release, and the last wait, 61 in all.
    EXPECT_EQ(end["frames"], 15 + 2 + 2 + 12 + 30);
    EXPECT_GE(end["max_frame_ms"].get<double>(), 0);
    for (auto& l : lines) {
        EXPECT_TRUE(l.contains("t") && l.contains("frame") && l.contains("type")) << l.dump();
    }

    // The screenshot shows what a player would see: design y runs up, screen y down.
    SDL_Surface* image = IMG_Load(shot.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, 960);
    EXPECT_EQ(image->h, 640);
    EXPECT_EQ(pixelAt(image, 10, 10), 0xff0000u);         // background
    // The button's centre is at design height 100, which is row 540 of the 640 rows counted from
    // the top. The box at height 200 is looked up in row 440 in the same way.
    EXPECT_EQ(pixelAt(image, 800, 640 - 100), 0x0000ffu); // the button
    EXPECT_EQ(pixelAt(image, 400, 640 - 200), 0x00ff00u); // the dragged box
    SDL_FreeSurface(image);
}

TEST_F(RunnerTest, ScriptErrorsNameTheLineAndExitWithStatusTwo) {
    // Each message is searched for as a part of the logged text, so some cases give the full
    // wording with its list of accepted names and the others just enough to tell which error it
    // was. The last two cases are valid line by line and fail on the order of the frames: "wait 1"
    // has run frames 1 to 30 before "at 30" is reached.
    const std::pair<const char*, const char*> cases[] = {
        {"wait 1\njump 3 4\n", "line 2: unknown command 'jump'"},
        {"tap 1\n", "line 1: bad arguments for 'tap'"},
        {"wait 0.1\ntap @nobody\n", "line 2: no node named 'nobody'"},
        {"drag 1 2 3 4\n", "line 1: bad arguments for 'drag'"},
        {"back sideways\n", "line 1: bad arguments for 'back'"},
        {"at 0 down 1 1\n", "line 1: bad arguments for 'at'"},
        {"at 2.5\n", "line 1: bad arguments for 'at'"},
        {"at 5 tap 1 1\n", "line 1: 'at' takes down, move, up, back down, back up, background"},
        {"at 5 back\n", "line 1: 'at' takes down"},
        {"at 5 key tab\n", "line 1: 'at' takes down"},
        {"key\n", "line 1: bad arguments for 'key' (NAME, optionally followed by down or up; a "
                  "name is one of escape, up, down, left, right, tab, space, enter, f2)"},
        {"key a\n", "line 1: bad arguments for 'key'"},
        {"key tab sideways\n", "line 1: bad arguments for 'key'"},
        {"button space\n", "line 1: bad arguments for 'button' (NAME, optionally followed by "
                           "down or up; a name is one of b, up, down, left, right, a, y)"},
        {"button a down up\n", "line 1: bad arguments for 'button'"},
        {"wait 1\nat 30 down 1 1\n", "line 2: frame 30 has already run"},
        {"at 3 background\nat 9 foreground\n",
         "line 2: frame 9 cannot come while the game is in the background"},
    };
    for (auto [script, message] : cases) {
        SCOPED_TRACE(script);
        // The sink writes here by reference, so this string has to outlive it. The text is copied
        // because a string_view does not own its characters.
        std::string seen;
        int sink = addLogSink([&](LogPriority, std::string_view, std::string_view text) {
            // Other log lines arrive during a run too. Just those with "line " in them are kept,
            // the last one winning.
            if (text.find("line ") != std::string_view::npos)
                seen = std::string(text);
        });
        // EXPECT and not ASSERT: a failed ASSERT would leave the test before the sink is removed,
        // and later log lines would be written to a string that no longer exists.
        EXPECT_EQ(run(script), 2);
        removeLogSink(sink);
        EXPECT_NE(seen.find(message), std::string::npos) << seen;
    }
}

TEST_F(RunnerTest, StampedCommandsHappenInTheirFrameAndTakeNoFrameOfTheirOwn) {
    // Commands with the same stamp share one frame and run in the order written. A plain "tap"
    // spreads its press and release over two frames, while the pair at 10 needs one.
    int status = run("at 10 down 800 100\n"
                     "at 10 up 800 100      # a click within one frame still taps the button\n"
                     "at 20 down 100 500\n"
                     "at 20 move 300 400\n"
                     "at 25 move 400 200\n"
                     "at 30 background\n"
                     "at 30 foreground      # in and out of the background between two frames\n"
                     "at 30 up 400 200\n"
                     "dump @box\n"
                     "at 40\n"
                     "at 40                 # already there: nothing more runs\n");
    EXPECT_EQ(status, 0);
    auto effects = ofType("effect");
    ASSERT_EQ(effects.size(), 1u);
    // The press and the release both belong to frame 10, so the sound does too. In the plain tap
    // of the first test it came one frame after the press.
    EXPECT_EQ(effects[0]["frame"], 10);
    auto nodes = ofType("node");
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]["frame"], 30); // the dump follows the stamped frame it closes
    EXPECT_NEAR(nodes[0]["x"].get<double>(), 400, 1e-3);
    EXPECT_NEAR(nodes[0]["y"].get<double>(), 200, 1e-3);
    // A bare "at 40" runs the game on up to and including frame 40. The second finds that frame
    // reached and adds nothing, so the total is 40 and not 41.
    EXPECT_EQ(ofType("end").back()["frames"], 40);
}

TEST_F(RunnerTest, ARecordingReplaysItsOwnInput) {
    // What a recording writes: exact positions (any float, not only whole numbers), the Back key
    // as separate presses and releases, and the closing frame count.
    std::string recording = (assets.path() / "recorded.txt").string();
    RunOptions o;
    o.headless = true;
    o.assets = assets.path().string();
    o.dataDir = (assets.path() / "data").string();
    o.script = (assets.path() / "script.txt").string();
    o.record = recording;
    // At 30 frames a second the 0.2 seconds are frames 1 to 6, so the press is in frame 7, the
    // move in 8 and the release in 9. "back" takes 10 and 11, and the last 0.1 seconds end at
    // frame 14.
    std::ofstream(o.script) << "wait 0.2\ndown 100.123456 500.654321\nmove 333.333333 "
                               "222.222222\nup 333.333333 222.222222\nback\nwait 0.1\n";
    TestApp app;
    ASSERT_EQ(runApplication(app, o), 0);
    std::ifstream in(recording);
    std::stringstream text;
    text << in.rdbuf();
    // Positions are 32-bit floats, and nine significant digits are enough to read back the same
    // float. That is why 100.123456 in the script comes out as 100.123459, the nearest value a
    // float can hold. The closing "at 14" keeps the idle frames after the last input.
    EXPECT_EQ(text.str(), "# A recorded session. Replay it with: --headless --script FILE\n"
                          "at 7 down 100.123459 500.654327\n"
                          "at 8 move 333.333344 222.222229\n"
                          "at 9 up 333.333344 222.222229\n"
                          "at 10 back down\n"
                          "at 11 back up\n"
                          "at 14\n");
    // options() writes the recorded text over the first script and turns the trace on, which the
    // recording run had left off. The frame count read next is therefore the replay's.
    EXPECT_EQ(run(text.str()), 0);
    EXPECT_EQ(trace().back()["frames"], 14);
}

namespace {

// Looks for the runner's window by trying the small numbers SDL hands out as window IDs, and
// returns the first that exists. Gives null when none of 1 to 15 names a window.
SDL_Window* theWindow() {
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id))
            return w;
    return nullptr;
}

// Queues a press and a release of one key. SDL copies each event into its queue, so the local may
// go out of scope; nothing is handled until the queue is next polled.
void pushKey(SDL_Keycode key, Uint16 mod) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
}

// The test app in a window, pressing keys as a player would: F11 at launch, Alt+Enter a few
// frames later, Escape in between; it notes the window's fullscreen state and the keys its
// listener hears.
class KeyApp : public TestApp {
public:
    bool applicationDidFinishLaunching() override {
        TestApp::applicationDidFinishLaunching();
        auto& d = Director::instance();
        // Only Back is told apart from the rest. A press of F11 or of Alt+Enter that leaked
        // through to the game would show up as one more "other".
        d.eventDispatcher().addKeyListener(
            {.onPressed =
                 [this](KeyCode k) { heard.push_back(k == KeyCode::Back ? "Back" : "other"); }},
            0);
        // Pushed while the app is still launching, so both keys wait in the queue for the first
        // poll.
        pushKey(SDLK_F11, KMOD_NONE);
        pushKey(SDLK_ESCAPE, KMOD_NONE);
        // The first look comes 0.1 seconds in, about three frames, when F11 has been handled. It
        // then queues Alt+Enter and a plain Enter, and the second look 0.1 seconds later finds
        // their effect.
        d.runningScene()->runAction(sequence(
            delayTime(0.1), callFunc([this] {
                // SDL's desktop fullscreen flag contains the SDL_WINDOW_FULLSCREEN bit, so this
                // holds for either kind of fullscreen. The vector stores the masked value as a
                // bool.
                fullscreen.push_back(SDL_GetWindowFlags(theWindow()) & SDL_WINDOW_FULLSCREEN);
                pushKey(SDLK_RETURN, KMOD_LALT);
                pushKey(SDLK_RETURN, KMOD_NONE); // Enter alone is the game's
            }),
            delayTime(0.1), callFunc([this] {
                fullscreen.push_back(SDL_GetWindowFlags(theWindow()) & SDL_WINDOW_FULLSCREEN);
            })));
        return true;
    }
    std::vector<bool> fullscreen;
    std::vector<std::string> heard;
};

} // namespace

TEST_F(RunnerTest, F11AndAltEnterSwitchFullscreenAndStayOutOfTheGame) {
    // This run is not headless and opens a window, so the test insists on SDL's dummy video driver
    // before it starts.
    ASSERT_STREQ(SDL_getenv("SDL_VIDEODRIVER"), "dummy");
    // Half a second is 15 frames, enough for both looks at the window, which are over after about
    // 0.2 seconds.
    std::ofstream(assets.path() / "script.txt") << "wait 0.5\n";
    RunOptions o;
    o.script = (assets.path() / "script.txt").string();
    o.assets = assets.path().string();
    o.dataDir = (assets.path() / "data").string();
    KeyApp app;
    ASSERT_EQ(runApplication(app, o), 0);
    // F11 turned fullscreen on and Alt+Enter turned it off again. In the keys heard, "Back" is
    // Escape and "other" is the Enter without Alt.
    EXPECT_EQ(app.fullscreen, (std::vector<bool>{true, false}));
    EXPECT_EQ(app.heard, (std::vector<std::string>{"Back", "other"}));
}

namespace {

// SDL gives finger positions as fractions of the window with y running down. In a 960 by 640
// window (0.25, 0.25) is design point (240, 480): 0.25 * 960 across, and 640 - 160 up.
void pushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
}

// Unlike a finger's, a mouse position is in window pixels from the top left, so (96, 64) is design
// point (96, 576). SDL_Event is a union, and the member filled in must be the one that goes with
// the type.
void pushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

// The test app in a window, touched by two fingers from a touch screen and then by the mouse,
// whose button is still down when the window loses the focus.
class FingersApp : public TestApp {
public:
    bool applicationDidFinishLaunching() override {
        TestApp::applicationDidFinishLaunching();
        // All of these events are queued before the loop starts, so they are handled in frame 1 in
        // this order. Finger 100 gets number 1 and owns the touch; finger 200 becomes number 2 and
        // does not take over when the first lifts.
        pushFinger(SDL_FINGERDOWN, 100, 0.5f, 0.5f);
        pushFinger(SDL_FINGERDOWN, 200, 0.25f, 0.25f); // a second finger beside the first
        pushFinger(SDL_FINGERMOTION, 200, 0.1f, 0.1f);
        pushFinger(SDL_FINGERMOTION, 100, 0.75f, 0.5f);
        pushFinger(SDL_FINGERUP, 100, 0.75f, 0.5f);
        pushFinger(SDL_FINGERDOWN, 300, 0.5f, 0.75f); // takes the number the first one freed
        pushFinger(SDL_FINGERMOTION, 300, 0.25f, 0.75f);
        pushFinger(SDL_FINGERUP, 200, 0.1f, 0.1f);
        pushFinger(SDL_FINGERUP, 300, 0.25f, 0.75f);
        pushMouse(SDL_MOUSEBUTTONDOWN, 96, 64);
        // Losing the focus ends the mouse's touch, which the recording shows as "cancel". The
        // motion and the release queued after it leave no line at all.
        SDL_Event focus{};
        focus.type = SDL_WINDOWEVENT;
        focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&focus);
        pushMouse(SDL_MOUSEMOTION, 480, 64); // the button's lift was never seen: no touch
        pushMouse(SDL_MOUSEBUTTONUP, 480, 64);
        return true;
    }
};

} // namespace

TEST_F(RunnerTest, FingersFromTheWindowAreNumberedOwnedOneAtATimeAndRecorded) {
    ASSERT_STREQ(SDL_getenv("SDL_VIDEODRIVER"), "dummy");
    // The events are all used up in frame 1, so the dump after three frames shows where the box
    // came to rest.
    std::ofstream(assets.path() / "script.txt") << "wait 0.1\ndump @box\n";
    RunOptions o;
    o.script = (assets.path() / "script.txt").string();
    o.trace = (assets.path() / "trace.jsonl").string();
    o.record = (assets.path() / "recorded.txt").string();
    o.assets = assets.path().string();
    o.dataDir = (assets.path() / "data").string();
    FingersApp app;
    ASSERT_EQ(runApplication(app, o), 0);
    std::ifstream in(o.record);
    std::string recording, touches;
    // The whole recording is kept for the replay, while the comparison uses only the touch lines
    // of frame 1. The closing frame stamp and the window's own lines stay out of it.
    for (std::string line; std::getline(in, line);) {
        recording += line + "\n";
        // The window's own showing and hiding are recorded as well; only the touches matter here.
        if (line.find("background") == std::string::npos &&
            line.find("foreground") == std::string::npos && line.find("at 1 ") == 0)
            touches += line + "\n";
    }
    // Number 1 is written without a suffix, so finger 100, finger 300 and the mouse look alike
    // here. Finger 300 comes down at (480, 160), since 640 - 0.75 * 640 is 160.
    EXPECT_EQ(touches, "at 1 down 480 320\n"
                       "at 1 down 240 480 finger 2\n"
                       "at 1 move 96 576 finger 2\n"
                       "at 1 move 720 320\n"
                       "at 1 up 720 320\n"
                       "at 1 down 480 160\n"
                       "at 1 move 240 160\n"
                       "at 1 up 96 576 finger 2\n"
                       "at 1 up 240 160\n"
                       "at 1 down 96 576\n"
                       "at 1 cancel\n");
    // Only the fingers that owned the touch moved the box: the first, then the one that came
    // down after it lifted.
    auto box = ofType("node");
    ASSERT_EQ(box.size(), 1u);
    // Exact comparison works because 0.25 and 0.75 are exact in binary and so are their products
    // with 960 and 640.
    EXPECT_EQ(box[0]["x"], 240.0);
    EXPECT_EQ(box[0]["y"], 160.0);
    // The recording replays headless to the same place.
    EXPECT_EQ(run(recording + "dump @box\n"), 0);
    auto replayed = ofType("node");
    ASSERT_EQ(replayed.size(), 1u);
    EXPECT_EQ(replayed[0]["x"], 240.0);
    EXPECT_EQ(replayed[0]["y"], 160.0);
}

TEST_F(RunnerTest, AbsurdOrNonFiniteNumbersAreScriptErrorsNamingTheLine) {
    // Three kinds of bad number are covered: out of range, not finite, and fractional where a
    // whole number is needed. A nan compares false with everything, so a check that asks "below 0
    // or above 86400" would let it through; the test has to be that the value lies inside the
    // range.
    const std::pair<const char*, const char*> cases[] = {
        {"wait 1e300\n", "line 1: bad arguments for 'wait' (seconds from 0 to 86400)"},
        {"wait inf\n", "line 1: bad arguments for 'wait'"},
        {"wait nan\n", "line 1: bad arguments for 'wait'"},
        {"wait 0.1\nwait 100000000000000000000000000000\n", "line 2: bad arguments for 'wait'"},
        {"wait 1e9\n", "line 1: bad arguments for 'wait'"},
        {"wait -1\n", "line 1: bad arguments for 'wait'"},
        {"idle inf\n", "line 1: bad arguments for 'idle'"},
        {"drag 0 0 10 10 2147483647\n",
         "line 1: bad arguments for 'drag' (FROM TO STEPS: a point is X Y (each within 100000 of "
         "0) or @NAME, steps a whole number from 0 to 100000)"},
        {"drag 0 0 10 10 1e300\n", "line 1: bad arguments for 'drag'"},
        {"drag 0 0 10 10 2.5\n", "line 1: bad arguments for 'drag'"},
        {"tap inf 3\n", "line 1: bad arguments for 'tap'"},
        {"tap 1e7 0\n", "line 1: bad arguments for 'tap'"},
        {"move 10 nan\n", "line 1: bad arguments for 'move'"},
        {"down 1 2 finger 0\n",
         "line 1: bad arguments for 'down' (a point is X Y (each within 100000 of 0) or @NAME), "
         "optionally followed by finger N (a whole number from 1 to 100)"},
        {"down 1 2 finger 101\n", "line 1: bad arguments for 'down'"},
        {"up 1 2 finger 1.5\n", "line 1: bad arguments for 'up'"},
        {"tap 1 2 finger\n", "line 1: bad arguments for 'tap'"},
        {"drag 0 0 10 10 3 finger two\n", "line 1: bad arguments for 'drag'"},
        {"cancel 10 10\n", "line 1: bad arguments for 'cancel' (no point), optionally followed"},
    };
    for (auto [script, message] : cases) {
        SCOPED_TRACE(script);
        // A new capture for each case, so the last runner line belongs to this script and not to
        // an earlier one.
        hdtest::LogCapture logs;
        EXPECT_EQ(run(script), 2);
        auto lines = logs.texts("runner");
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find(message), std::string::npos) << lines.back();
    }
}

namespace {

// The test app, ending itself after a few frames whatever the script still asks for.
class QuittingApp : public TestApp {
public:
    bool applicationDidFinishLaunching() override {
        TestApp::applicationDidFinishLaunching();
        // Ends after 0.3 seconds of game time, about nine frames, long before any of the scripts
        // would. What the test measures is thus the cost of taking in a long script and starting
        // on it, not of running it out.
        Director::instance().runningScene()->runAction(
            sequence(delayTime(0.3), callFunc([] { endProcess(0); })));
        return true;
    }
};

} // namespace

TEST_F(RunnerTest, TheLongestWaitAndDragRunAsTheyGoWithoutExpandingInMemory) {
    // The longest wait the runner takes is 2.6 million frames, and a stamped frame may lie as
    // far ahead; laid out in memory before they ran, they took hundreds of megabytes. Each script
    // runs in a child, so the peak memory seen is its own.
    for (const char* script :
         {"wait 86400\n", "drag 0 0 900 600 100000\nwait 86400\n", "at 2592000 down 5 5\n"}) {
        SCOPED_TRACE(script);
        std::ofstream(assets.path() / "long.txt") << script;
        // The child sends its exit status and its growth in memory back through this pipe, since
        // nothing it stores in its own memory reaches the parent.
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        // A process's peak resident size only rises, so within one process a hungry script would
        // hide the growth of those after it.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setLogToStderr(false);
            RunOptions o;
            o.headless = true;
            o.script = (assets.path() / "long.txt").string();
            o.assets = assets.path().string();
            o.dataDir = (assets.path() / "data").string();
            rusage before{}, after{};
            getrusage(RUSAGE_SELF, &before);
            QuittingApp app;
            // The second slot stays 0 until the run is over and the peak can be read again. The
            // reading from before is taken off, so memory the child already had at its start does
            // not count.
            long result[2] = {runApplication(app, o), 0};
            getrusage(RUSAGE_SELF, &after);
            result[1] = after.ru_maxrss - before.ru_maxrss; // kilobytes
            (void)!::write(report[1], result, sizeof result);
            // Leaves without running exit handlers or flushing stdio buffers copied from the
            // parent, which would otherwise print test output twice. It also keeps the child from
            // going on with the rest of the tests.
            _exit(0);
        }
        ::close(report[1]);
        // The parent has closed its own write end by now; while that stayed open, read would block
        // for good if the child died without writing. In that case read returns 0, and the -1 left
        // here fails the checks.
        long result[2] = {-1, -1};
        EXPECT_EQ(::read(report[0], result, sizeof result), static_cast<ssize_t>(sizeof result));
        ::close(report[0]);
        // Reaping the child here keeps finished processes from piling up from one script to the
        // next.
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_EQ(result[0], 0) << "the app's own end is a clean one";
        // The limit of 50 MB is about 20 bytes for each of the 2,592,000 frames in 86,400 seconds,
        // so storing even a small record for every frame ahead would go past it.
        EXPECT_LT(result[1], 50 * 1024) << "kilobytes more at the peak";
    }
}

// An app that holds a large block from its frame 10 to its frame 20, between two memory lines.
class HoardingApp : public TestApp {
public:
    // 64 MiB, large enough to stand out from whatever else the run allocates. Public because the
    // test compares the reported figures with it.
    static constexpr std::size_t kBytes = 64u << 20;
    bool applicationDidFinishLaunching() override {
        TestApp::applicationDidFinishLaunching();
        // The scene's first child is the layer that TestApp added; the steps run on it.
        Node* layer = Director::instance().runningScene()->children().front().get();
        // At 30 frames a second each wait is ten frames. assign writes every byte, so the pages
        // count as resident and are not merely reserved. Swapping with an empty vector gives the
        // storage back, where clear() would keep the capacity.
        layer->runAction(Steps()
                             .wait(10.0 / 30)
                             .then([this] { block_.assign(kBytes, 1); })
                             .wait(10.0 / 30)
                             .then([this] { std::vector<char>().swap(block_); })
                             .build());
        return true;
    }

private:
    // The two steps reach this through the captured app, which therefore has to live as long as
    // the scene can run them.
    std::vector<char> block_;
};

TEST_F(RunnerTest, MemoryLinesGiveTheUseNowAndThePeakSinceTheLastAndTakeNoFrame) {
    HoardingApp app;
    // The first line comes before any frame, the next two after the 30 frames of the first wait,
    // and 15 more frames make 45. Two lines in a row are there to show what the second still
    // remembers of the block.
    ASSERT_EQ(runApplication(app, options("memory\nwait 1\nmemory\nmemory\nwait 0.5\n")), 0);
    auto lines = ofType("memory");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["frame"], 0);
    EXPECT_EQ(lines[1]["frame"], 30) << "a memory line takes no frame";
    EXPECT_EQ(lines[2]["frame"], 30);
    EXPECT_EQ(trace().back()["frames"], 45);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Placed after the checks on frames, which hold under any allocator; just the comparisons of
    // sizes are skipped.
    GTEST_SKIP() << "the sanitizers' allocators keep the heap out of the C library's sight";
#else
    for (const auto& l : lines) {
        SCOPED_TRACE(l.dump());
        EXPECT_GT(l["heap"].get<long long>(), 0);
        EXPECT_GT(l["resident"].get<long long>(), 0);
        EXPECT_GE(l["heap_peak"].get<long long>(), l["heap"].get<long long>());
        EXPECT_GE(l["resident_peak"].get<long long>(), l["resident"].get<long long>());
    }
    // The block lived and went between the first two lines: the peak holds it, the use does not
    // (other threads' own allocations come and go meanwhile, so the figures are not exact).
    auto bytes = static_cast<long long>(HoardingApp::kBytes);
    // Half the block, 32 MiB, is the dividing line: a figure that includes the block lies well
    // above it, and one without it well below, whatever small allocations happen in between.
    EXPECT_GE(lines[1]["heap_peak"].get<long long>(),
              lines[0]["heap"].get<long long>() + bytes / 2);
    EXPECT_LT(lines[1]["heap"].get<long long>(), lines[0]["heap"].get<long long>() + bytes / 2);
    EXPECT_GE(lines[1]["resident_peak"].get<long long>(), bytes);
    // A new peak starts at each line: the next one no longer holds it.
    EXPECT_LT(lines[2]["heap_peak"].get<long long>(),
              lines[0]["heap"].get<long long>() + bytes / 2);
#endif
}

// The script is held whole to the end: commands let go as they ran made the heap fall lap by
// lap under a long script and hid as much growth of the game's own.
TEST_F(RunnerTest, AScriptsOwnMemoryDoesNotShrinkUnderTheMemoryLines) {
    // The two memory lines enclose 5,000 taps, or 10,000 frames. The comment on each tap makes the
    // script's text longer than what its commands need.
    std::string script = "memory\n";
    for (int i = 0; i < 5000; ++i)
        script += "tap @button   # a comment to be read and dropped\n";
    script += "memory\n";
    TestApp app;
    ASSERT_EQ(runApplication(app, options(script)), 0);
    auto lines = ofType("memory");
    // The allowance of 64 KiB is far below what the commands take together, so freeing them along
    // the way would fail the check. Only a fall in the heap is tested; growth passes.
    ASSERT_EQ(lines.size(), 2u);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators keep the heap out of the C library's sight";
#else
    // 5,000 commands take some 700 kB; the game itself holds on to nothing in between.
    EXPECT_GT(lines[1]["heap"].get<long long>(), lines[0]["heap"].get<long long>() - 64 * 1024);
#endif
}

// Decoded pictures are large blocks, freed at every scene switch. The C library would take the
// largest freed so far as its new threshold and carve later pictures from its arenas, which
// then hold and fragment what they leave; a run keeps every large block mapped on its own.
TEST_F(RunnerTest, ARunKeepsLargeBlocksMappedAfterALargerOneIsFreed) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__GLIBC__)
    GTEST_SKIP() << "only glibc's own allocator maps blocks by such a threshold";
#else
    // The run is wanted for what it leaves behind: allocator settings belong to the process, so
    // they still hold for the calls to malloc below.
    ASSERT_EQ(run("wait 0.1\n"), 0);
    // With glibc's default behaviour, freeing the mapped 8 MiB block would raise the mapping
    // threshold to about 8 MiB, and the 1 MiB block asked for next would then come from an arena.
    constexpr std::size_t kLarge = 8u << 20, kPicture = 1u << 20;
    void* large = std::malloc(kLarge);
    ASSERT_NE(large, nullptr);
    // The volatile write keeps the compiler from dropping the malloc and free as a pair without
    // effect.
    static_cast<volatile char*>(large)[0] = 1;
    std::free(large);
    // hblkhd is the number of bytes in blocks that malloc has mapped one by one. A mapped block is
    // rounded up to whole pages, so the rise can be a little more than the size asked for, but not
    // less.
    std::size_t mappedBefore = mallinfo2().hblkhd;
    void* picture = std::malloc(kPicture);
    ASSERT_NE(picture, nullptr);
    std::size_t mappedWith = mallinfo2().hblkhd;
    std::free(picture);
    EXPECT_GE(mappedWith, mappedBefore + kPicture) << "a picture-sized block came from an arena";
    EXPECT_LT(mallinfo2().hblkhd, mappedWith) << "a freed picture goes back to the system";
#endif
}

TEST_F(RunnerTest, ScriptsWithAByteOrderMarkRunAndAFolderIsNoScript) {
    // The three leading bytes are the UTF-8 byte order mark. Left in place they would be read as
    // part of the first word, and "wait" would be an unknown command.
    RunOptions o = options("\xEF\xBB\xBFwait 0.5\ntap @button\n");
    TestApp app;
    EXPECT_EQ(runApplication(app, o), 0);
    EXPECT_EQ(ofType("effect").size(), 1u) << "the first command ran";

    // Started after the first run, so it holds only what the run with the folder logs.
    hdtest::LogCapture logs;
    o.script = assets.path().string();
    EXPECT_EQ(runApplication(app, o), 2);
    auto lines = logs.texts("runner");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("it is a folder"), std::string::npos) << lines.back();
}

TEST_F(RunnerTest, OutputThatCannotBeWrittenIsAnErrorWithStatusTwo) {
    struct Case {
        const char* name;
        std::string script;
        std::string trace;
        const char* message;
    };
    // On Linux /dev/full can be opened but fails every write for lack of space, so the trace fails
    // whether the runner turns the device down or tries to write to it. The message ends in a
    // colon because the reason follows.
    const Case cases[] = {
        {"screenshot", "wait 0.1\nscreenshot /no/such/folder/shot.png\nwait 0.1\n",
         (assets.path() / "trace.jsonl").string(),
         "line 2: cannot write screenshot /no/such/folder/shot.png"},
        {"trace", "wait 0.1\n", "/dev/full", "cannot write trace /dev/full: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(assets.path() / "script.txt") << c.script;
        RunOptions o;
        o.headless = true;
        o.script = (assets.path() / "script.txt").string();
        o.trace = c.trace;
        o.assets = assets.path().string();
        o.dataDir = (assets.path() / "data").string();
        hdtest::LogCapture logs;
        TestApp app;
        EXPECT_EQ(runApplication(app, o), 2);
        auto lines = logs.texts("runner");
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find(c.message), std::string::npos) << lines.back();
    }
}

// Two kinds of damage are ruled out: opening the link for writing would empty the file it points
// to, and renaming a finished file over the path would replace the link or the device itself.
TEST_F(RunnerTest, OutputsNeverReplaceOrWriteThroughALinkOrADevice) {
    // A link to a file of the user's, and a device node; each output is pointed at both.
    fs::path precious = assets.path() / "precious.txt";
    std::ofstream(precious) << "keep me";
    fs::path link = assets.path() / "link.png";
    fs::create_symlink(precious, link);
    enum class Output { Screenshot, Trace, Recording };
    const std::pair<Output, const char*> outputs[] = {{Output::Screenshot, "screenshot"},
                                                      {Output::Trace, "trace"},
                                                      {Output::Recording, "record"}};
    for (auto [output, name] : outputs) {
        // Three outputs with two targets each make six runs. Each must fail with status 2 and
        // leave everything as it was, so that the next starts from the same link and file.
        for (const std::string& target : {link.string(), std::string("/dev/null")}) {
            SCOPED_TRACE(std::string(name) + " at " + target);
            std::string script = "wait 0.1\n";
            // A screenshot's path is given in the script, while the trace and the recording get
            // theirs from the options.
            if (output == Output::Screenshot)
                script += "screenshot " + target + "\nwait 0.1\n";
            RunOptions o = options(script);
            if (output == Output::Trace)
                o.trace = target;
            if (output == Output::Recording)
                o.record = target;
            hdtest::LogCapture logs;
            TestApp app;
            EXPECT_EQ(runApplication(app, o), 2);
            bool named = false;
            for (const std::string& line : logs.texts("runner"))
                named = named || line.find(target) != std::string::npos;
            EXPECT_TRUE(named) << "the error names the path";
            // is_symlink looks at the link itself and not at its target, so it would notice a
            // regular file put in its place. The checks after it cover where the link points and
            // what the file holds.
            EXPECT_TRUE(fs::is_symlink(link));
            EXPECT_EQ(fs::read_symlink(link), precious);
            std::ifstream in(precious);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
            EXPECT_TRUE(fs::is_character_file("/dev/null"));
        }
    }
    // A regular file there is still replaced.
    fs::path shot = assets.path() / "shot.png";
    std::ofstream(shot) << "old";
    EXPECT_EQ(run("wait 0.1\nscreenshot " + shot.string() + "\nwait 0.1\n"), 0);
    // The old content was three bytes, so a larger file shows that it was replaced.
    EXPECT_GT(fs::file_size(shot), 3u);
}

TEST(RunOptionsTest, SizeIsWidthByHeightWithinWhatARendererCanMake) {
    // The bad sizes include forms that lenient number parsing takes, such as a leading space, a
    // plus sign or trailing text. 46341 squared is 2,147,488,281, just past the largest 32-bit
    // signed int, while the accepted 16384 squared is 268,435,456.
    const std::pair<const char*, bool> cases[] = {
        {"960x640", true},
        {"1x1", true},
        {"16384x16384", true},
        {"960x640junk", false},
        {"99999999999x640", false},
        {"46341x46341", false},
        {"16385x640", false},
        {"0x640", false},
        {"-960x640", false},
        {"+960x640", false},
        {" 960x640", false},
        {"960 x640", false},
        {"960x", false},
        {"x640", false},
        {"960X640", false},
        {"960x640x2", false},
        {"", false},
    };
    for (auto [size, good] : cases) {
        SCOPED_TRACE(size);
        std::string error;
        auto o = parseRunOptions({"--size", size}, RunOptions{}, error);
        EXPECT_EQ(o.has_value(), good) << error;
        if (!good) {
            EXPECT_NE(error.find("bad --size"), std::string::npos) << error;
        }
    }
    // Different numbers for the two sides show that the width comes first and that they are not
    // swapped.
    std::string error;
    auto o = parseRunOptions({"--size", "1280x720"}, RunOptions{}, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->width, 1280);
    EXPECT_EQ(o->height, 720);
}

namespace {

// Indexes the table by the enumerator's numeric value, so the names must stay in the order of
// KeyCode. A new key needs its entry here as well, since the index is not checked against the nine
// names.
std::string keyName(KeyCode k) {
    const char* names[] = {"Back",  "Other", "Up",       "Down", "Left",
                           "Right", "Tab",   "Activate", "Scan"};
    return names[static_cast<int>(k)];
}

// The test app noting every key its listener hears, pressed and released. Names are built by
// appending: GCC 12 at -O3 reports a false -Wrestrict for "literal" + string&&.
class HearingApp : public TestApp {
public:
    bool applicationDidFinishLaunching() override {
        TestApp::applicationDidFinishLaunching();
        // Presses get a "+" and releases a "-" in one shared list, so the order between different
        // keys can be checked as well as the keys themselves.
        Director::instance().eventDispatcher().addKeyListener(
            {.onPressed =
                 [this](KeyCode k) { heard.push_back(std::string("+").append(keyName(k))); },
             .onReleased =
                 [this](KeyCode k) { heard.push_back(std::string("-").append(keyName(k))); }},
            0);
        return true;
    }
    std::vector<std::string> heard;
};

} // namespace

TEST_F(RunnerTest, KeysAndButtonsOfAScriptAreHeardRecordedAndReplayed) {
    std::string recording = (assets.path() / "recorded.txt").string();
    // After three frames of waiting, tab takes frames 4 and 5, the enter and space halves 6 and 7,
    // and button a 8 and 9. Frames 10 and 11 are idle before the stamped keys, then b takes 14 and
    // 15 and f2 16 and 17.
    RunOptions o = options("wait 0.1\n"
                           "key tab\n"
                           "key enter down      # Enter and Space are one key to the game\n"
                           "key space up\n"
                           "button a\n"
                           "at 12 button right down\n"
                           "at 12 key escape down\n"
                           "at 13 button right up\n"
                           "at 13 key escape up\n"
                           "button b\n"
                           "key f2\n");
    o.record = recording;
    HearingApp app;
    ASSERT_EQ(runApplication(app, o), 0);
    // Escape and button b both arrive as Back; Enter, Space and button a as Activate. In frames 12
    // and 13 the two keys overlap and are heard in the order of the script.
    const std::vector<std::string> heard = {
        "+Tab",  "-Tab",   "+Activate", "-Activate", "+Activate", "-Activate", "+Right",
        "+Back", "-Right", "-Back",     "+Back",     "-Back",     "+Scan",     "-Scan"};
    EXPECT_EQ(app.heard, heard);
    std::ifstream in(recording);
    std::stringstream text;
    text << in.rdbuf();
    // The keyboard's Back stays the "back" of older recordings; a gamepad's is its B button.
    EXPECT_EQ(text.str(), "# A recorded session. Replay it with: --headless --script FILE\n"
                          "at 4 key tab down\n"
                          "at 5 key tab up\n"
                          "at 6 key space down\n"
                          "at 7 key space up\n"
                          "at 8 button a down\n"
                          "at 9 button a up\n"
                          "at 12 button right down\n"
                          "at 12 back down\n"
                          "at 13 button right up\n"
                          "at 13 back up\n"
                          "at 14 button b down\n"
                          "at 15 button b up\n"
                          "at 16 key f2 down\n"
                          "at 17 key f2 up\n"
                          "at 17\n");
    // A new app, because the list of heard keys grows for as long as its object lives.
    HearingApp replay;
    ASSERT_EQ(runApplication(replay, options(text.str())), 0);
    EXPECT_EQ(replay.heard, heard);
}

namespace {

// The test app in a window with a gamepad plugged in through SDL's virtual joystick: a press of
// A, the d-pad, the left stick leaning left (shakily) and back, and B, a few frames apart.
class GamepadApp : public HearingApp {
public:
    bool applicationDidFinishLaunching() override {
        HearingApp::applicationDidFinishLaunching();
        // The virtual pad has all of SDL's controller axes and buttons and no hats. Failures here
        // use EXPECT, since ASSERT returns without a value and cannot be used in a function that
        // returns bool.
        int index =
            SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        joystick_ = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
        EXPECT_NE(joystick_, nullptr) << SDL_GetError();
        struct Move {
            int button; // or -1 for the stick
            int value;
        };
        // Stick positions run from -32768 to 32767. The dip to -12000 and the return to -25000
        // must give neither a release nor a second press, so the point of release has to lie
        // closer to the centre than 12000. One threshold between those two values would report
        // Left twice.
        static const Move moves[] = {
            {SDL_CONTROLLER_BUTTON_A, 1},
            {SDL_CONTROLLER_BUTTON_A, 0},
            {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1},
            {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0},
            {-1, -30000},
            {-1, -12000}, // still leaning: no release yet
            {-1, -25000},
            {-1, 0},
            {SDL_CONTROLLER_BUTTON_X, 1}, // a button the game has no use for
            {SDL_CONTROLLER_BUTTON_B, 1},
            {SDL_CONTROLLER_BUTTON_B, 0},
        };
        // Each round wraps the steps so far in a new sequence, so the moves play in table order.
        // The pause of 0.1 seconds, three frames, lets each state be polled before the next one
        // replaces it.
        ActionPtr steps = delayTime(0.1);
        for (const Move& m : moves)
            steps =
                sequence(std::move(steps), callFunc([this, m] {
                             if (!joystick_)
                                 return;
                             if (m.button >= 0)
                                 SDL_JoystickSetVirtualButton(joystick_, m.button, m.value);
                             else
                                 SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX,
                                                            static_cast<Sint16>(m.value));
                         }),
                         delayTime(0.1));
        Director::instance().runningScene()->runAction(std::move(steps));
        return true;
    }
    ~GamepadApp() override {
        if (joystick_)
            SDL_JoystickClose(joystick_);
    }

private:
    // Stays null when the pad could not be attached or opened. The queued steps then do nothing,
    // and the test fails on its expectations.
    SDL_Joystick* joystick_ = nullptr;
};

} // namespace

TEST_F(RunnerTest, AGamepadsButtonsDPadAndStickAreKeysToTheGameAndRecordedAsButtons) {
    ASSERT_STREQ(SDL_getenv("SDL_VIDEODRIVER"), "dummy");
    // The eleven moves and their pauses take about 1.2 seconds, so 1.5 leaves time for the last
    // release to be heard.
    std::ofstream(assets.path() / "script.txt") << "wait 1.5\n";
    RunOptions o;
    o.script = (assets.path() / "script.txt").string();
    o.record = (assets.path() / "recorded.txt").string();
    o.assets = assets.path().string();
    o.dataDir = (assets.path() / "data").string();
    // SDL drops a gamepad's events while no window has the keyboard's focus, and a window of
    // the dummy driver never gets it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    GamepadApp app;
    ASSERT_EQ(runApplication(app, o), 0);
    const std::vector<std::string> heard = {"+Activate", "-Activate", "+Right", "-Right",
                                            "+Left",     "-Left",     "+Back",  "-Back"};
    EXPECT_EQ(app.heard, heard);
    std::ifstream in(o.record);
    std::string buttons;
    // The frame stamps are cut off and only the order of the buttons is compared. The stick is
    // recorded as "button left", the same form as the d-pad's "button right", and the X button
    // leaves no line.
    for (std::string line; std::getline(in, line);)
        if (line.find(" button ") != std::string::npos)
            buttons += line.substr(line.find(" button ") + 1) + "\n";
    EXPECT_EQ(buttons, "button a down\nbutton a up\nbutton right down\nbutton right up\n"
                       "button left down\nbutton left up\nbutton b down\nbutton b up\n");
}
