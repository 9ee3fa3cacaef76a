// The monkey over the whole game: lives of seeded random play (taps biased to named
// nodes, drags, a second finger, Back, screenshots) against a local feed whose pictures trickle in,
// so that lives end before, while and after they arrive. One data folder is shared by all lives, as
// launches share it on a device. A life fails on a crash, a sanitizer report, a hang, a frame over
// one second or a partial download left behind; the store must stay sound.
//
// CI runs a bounded number of events. For a long run, raise them, for example:
//   HD_MONKEY_LIVES=200 HD_MONKEY_EVENTS=20000 ./build/sanitize/tests/test_integration_monkey_test
// and replay a failing life with the seed it reports (HD_MONKEY_SEED).
#include "support/local_http_server.h"
#include "support/scenario_harness.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

namespace {

long fromEnvironment(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

std::string integrityCheck(const std::filesystem::path& db) {
    sqlite3* handle = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(handle);
    return result;
}

// The two feeds in one body, naming thirteen pictures that arrive over a few seconds each.
void serveFeed(hd::test::LocalHttpServer& server) {
    auto slow = [](int i) {
        return hd::test::Reply{
            .fillBytes = 4000, .chunkBytes = 250, .chunkDelaySeconds = 0.02 + 0.015 * i};
    };
    std::string body = "<portrait>" + server.url("/p.jpg") + "</portrait><landscape>" +
                       server.url("/l.jpg") + "</landscape><link>market://banner</link>";
    server.route("/p.jpg", slow(12));
    server.route("/l.jpg", slow(5));
    for (int i = 0; i < 11; ++i) {
        std::string n = std::to_string(i);
        body += "<name>App " + n + "</name><image>" + server.url("/a" + n + ".jpg") +
                "</image><link>market://app" + n + "</link>";
        server.route("/a" + n + ".jpg", slow(i));
    }
    server.route("/feed", {.body = body});
}

} // namespace

TEST(Monkey, RandomPlayOverTheChainNeverCrashesHangsHoldsAFrameOrLeavesAMess) {
    const long lives = fromEnvironment("HD_MONKEY_LIVES", 16);
    const long events = fromEnvironment("HD_MONKEY_EVENTS", 4000);
    const long seed = fromEnvironment("HD_MONKEY_SEED", std::random_device{}() % 1000000);
    std::printf("monkey: %ld lives of %ld events from seed %ld\n", lives, events, seed);
    RecordProperty("seed", std::to_string(seed));

    hd::test::LocalHttpServer server;
    serveFeed(server);
    auto data = std::filesystem::current_path() / "monkey-data";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    std::map<std::string, int> scenes; // entries of each scene over all lives
    long frames = 0;
    long secondFinger = 0; // events of the second finger over all lives
    for (long life = 0; life < lives; ++life) {
        long lifeSeed = seed + life;
        SCOPED_TRACE("life seed " + std::to_string(lifeSeed) + " (HD_MONKEY_SEED=" +
                     std::to_string(lifeSeed) + " HD_MONKEY_LIVES=1 replays it)");
        std::string name = "monkey-life-" + std::to_string(life);
        auto shot = std::filesystem::current_path() / "scenario-runs" / (name + ".png");
        // What the monkey did, as a script that replays the life.
        auto input = std::filesystem::current_path() / "scenario-runs" / (name + ".input");
        auto run = hdtest::runScenario(
            name, "",
            {.dataDir = data.string(),
             .binary = HD_MONKEY_BINARY,
             .extraArgs = {"--seed", std::to_string(lifeSeed), "--events", std::to_string(events),
                           "--shot", shot.string(), "--feed-url", server.url("/feed"), "--record",
                           input.string()},
             .timeoutSeconds = 120 + events * 0.2});
        ASSERT_EQ(run.status, 0) << "see " << run.dir;
        ASSERT_FALSE(run.lines.empty());
        auto end = run.lines.back();
        EXPECT_LT(end.value("max_frame_ms", 1e9), 1000.0) << "see " << run.dir;
        frames += end.value("frames", 0L);
        std::ifstream recorded(input);
        for (std::string line; std::getline(recorded, line);)
            secondFinger += line.ends_with(" finger 2") ? 1 : 0;
        for (auto& l : run.where("scene", "phase", "enter"))
            ++scenes[l.value("name", "")];
        for (auto& entry : std::filesystem::directory_iterator(data))
            EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos)
                << entry.path() << " was left behind";
        ASSERT_EQ(integrityCheck(data / "helping-day.db"), "ok");
        for (auto& entry : std::filesystem::directory_iterator(data))
            EXPECT_EQ(entry.path().filename().string().find(".broken-"), std::string::npos);
    }
    std::string seen;
    for (auto& [scene, count] : scenes)
        seen += scene + " " + std::to_string(count) + ", ";
    std::printf("monkey: %ld frames; scenes entered: %s\n", frames, seen.c_str());
    RecordProperty("frames", std::to_string(frames));
    RecordProperty("scenes", seen);
    EXPECT_GT(server.hits("/feed"), 0);
    EXPECT_GT(secondFinger, 0) << "the second finger never touched";
    EXPECT_GT(scenes["GamePlaySceneShoping"], 0) << "the walk never left the main menu";
}
