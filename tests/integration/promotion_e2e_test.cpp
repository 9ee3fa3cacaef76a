// The game launched headless against a local feed server: the feeds' keys and
// the thirteen pictures land in the data folder; a server that is down, fails
// or hangs leaves nothing behind and never stalls a frame; a picture address
// of another scheme is refused.
#include "support/local_http_server.h"
#include "support/scenario_harness.h"

#include "engine/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <iterator>
#include <thread>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// One feed answers both requests, so it carries the elements of both.
std::string feedBody(hd::test::LocalHttpServer& server, const std::string& portrait) {
    std::string body = "<feed><portrait>" + portrait + "</portrait><landscape>" +
                       server.url("/banner-l.jpg") + "</landscape><showAd>1</showAd>";
    for (int i = 0; i < 11; ++i) {
        std::string n = std::to_string(i);
        body += "<app><name>App " + n + "</name><image>" + server.url("/app" + n + ".jpg") +
                "</image><link>https://store.example/app" + n + "</link></app>";
    }
    return body + "</feed>";
}

void servePictures(hd::test::LocalHttpServer& server) {
    server.route("/banner-p.jpg", {.body = "portrait picture"});
    server.route("/banner-l.jpg", {.body = "landscape picture"});
    for (int i = 0; i < 11; ++i)
        server.route("/app" + std::to_string(i) + ".jpg", {.body = "picture " + std::to_string(i)});
}

struct Stored {
    std::filesystem::path data;
    bool has(const std::string& key) {
        hd::KeyValueStore store;
        store.open((data / "helping-day.db").string());
        return store.contains(key);
    }
    std::string string(const std::string& key) {
        hd::KeyValueStore store;
        store.open((data / "helping-day.db").string());
        return store.getString(key, "");
    }
    bool flag(const std::string& key) {
        hd::KeyValueStore store;
        store.open((data / "helping-day.db").string());
        return store.getBool(key, false);
    }
};

const char* kScript = "wait 0.2\nidle 20\nwait 0.2\n";

} // namespace

TEST(PromotionEndToEnd, StoresTheFeedsAndFindsTheThirteenPictures) {
    hd::test::LocalHttpServer server;
    servePictures(server);
    server.route("/feed", {.body = feedBody(server, server.url("/banner-p.jpg"))});
    auto run = hdtest::runScenario("promotion-ok", kScript,
                                   {.extraArgs = {"--feed-url", server.url("/feed")}});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(server.hits("/feed"), 2);
    Stored stored{run.dir / "data"};
    EXPECT_EQ(stored.string("BiggBannerlinkget0"), "https://store.example/app0");
    EXPECT_EQ(stored.string("moregameName10"), "App 10");
    EXPECT_EQ(stored.string("moregamelinkget4"), "https://store.example/app4");
    EXPECT_TRUE(stored.flag("downloadBigBanner"));
    EXPECT_TRUE(stored.flag("downloadmoreapps"));
    EXPECT_TRUE(stored.flag("internetoff"));
    std::vector<std::string> pictures = {"gameName0.jpg", "gameName1.jpg"};
    for (int i = 0; i < 11; ++i)
        pictures.push_back("moregameName" + std::to_string(i) + ".jpg");
    for (auto& name : pictures)
        EXPECT_TRUE(std::filesystem::is_regular_file(run.dir / "data" / name)) << name;
    EXPECT_EQ(stored.string("ImagePathmoregameName3.jpg"),
              (run.dir / "data" / "moregameName3.jpg").string());
    EXPECT_EQ(run.where("http", "tag", "Get Response").size(), 2u);
    EXPECT_EQ(run.ofType("download").size(), 13u);
}

TEST(PromotionEndToEnd, ABrokenServerLeavesNothingAndNeverStallsAFrame) {
    hd::test::LocalHttpServer server;
    server.route("/fail", {.status = 500, .body = "<name>x</name><image>y</image><link>z</link>"});
    hd::test::UnansweredListener hanging;
    std::string down;
    {
        hd::test::LocalHttpServer closed;
        down = closed.url("/feed");
    }
    const std::pair<const char*, std::string> cases[] = {
        {"down", down}, {"error-500", server.url("/fail")}, {"hanging", hanging.url()}};
    for (auto& [name, url] : cases) {
        SCOPED_TRACE(name);
        auto run = hdtest::runScenario(std::string("promotion-") + name, kScript,
                                       {.extraArgs = {"--feed-url", url}});
        ASSERT_EQ(run.status, 0);
        Stored stored{run.dir / "data"};
        EXPECT_FALSE(stored.has("rulesloadBiggerBannerResponce"));
        EXPECT_FALSE(stored.has("rulesloadMoreAppResponce"));
        EXPECT_FALSE(stored.has("moregameName0"));
        EXPECT_TRUE(run.ofType("download").empty());
        EXPECT_LT(run.lines.back()["max_frame_ms"].get<double>(), 33.0);
    }
}

TEST(PromotionEndToEnd, APictureAddressOfAnotherSchemeIsRefused) {
    hd::test::LocalHttpServer server;
    servePictures(server);
    server.route("/feed", {.body = feedBody(server, "file:///etc/passwd")});
    auto run = hdtest::runScenario("promotion-file-scheme", kScript,
                                   {.extraArgs = {"--feed-url", server.url("/feed")}});
    ASSERT_EQ(run.status, 0);
    Stored stored{run.dir / "data"};
    EXPECT_FALSE(std::filesystem::exists(run.dir / "data" / "gameName0.jpg"));
    EXPECT_FALSE(stored.flag("downloadComplete1gameName0"));
    EXPECT_FALSE(stored.flag("downloadBigBanner"));
    EXPECT_EQ(stored.string("rulesloadBiggerBannerResponce"), "NULL");
    // The other batch is not dragged down by it.
    EXPECT_TRUE(stored.flag("downloadmoreapps"));
}

namespace {

// Files in the data folder named like a download's partial file.
std::vector<std::string> partialFiles(const std::filesystem::path& data) {
    std::vector<std::string> found;
    for (auto& entry : std::filesystem::directory_iterator(data)) {
        std::string name = entry.path().filename().string();
        if (name.find(".part-") != std::string::npos)
            found.push_back(name);
    }
    return found;
}

} // namespace

TEST(PromotionEndToEnd, LeavingWhilePicturesArriveShutsDownCleanlyAndLeavesNoPartialFiles) {
    hd::test::LocalHttpServer server;
    // Thirteen pictures trickling in, the slowest for well over a run's length, so that the
    // game ends before, while and after they finish.
    auto slow = [](int i) {
        return hd::test::Reply{
            .fillBytes = 2000, .chunkBytes = 200, .chunkDelaySeconds = 0.005 * (i + 1)};
    };
    server.route("/banner-p.jpg", slow(11));
    server.route("/banner-l.jpg", slow(12));
    for (int i = 0; i < 11; ++i)
        server.route("/app" + std::to_string(i) + ".jpg", slow(i));
    server.route("/feed", {.body = feedBody(server, server.url("/banner-p.jpg"))});
    const std::pair<const char*, const char*> exits[] = {
        {"script_end", "wait 1\ntap @playButton\nwait 20\n"},
        {"yes_in_the_popup", "wait 1\ntap @playButton\nwait 1\nback\nwait 1\ntap @yes\nwait 5\n"},
    };
    for (auto [name, script] : exits) {
        for (int attempt = 0; attempt < 6; ++attempt) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(attempt));
            auto run = hdtest::runScenario(
                std::string("promotion-leave-") + name, script,
                {.extraArgs = {"--feed-url", server.url("/feed")}, .timeoutSeconds = 60});
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(partialFiles(run.dir / "data"), std::vector<std::string>{});
        }
    }
}

TEST(PromotionEndToEnd, PartialFilesOfAnEarlierRunGoAtLaunchAndNothingElseDoes) {
    const std::pair<const char*, bool> files[] = {
        {".gameName0.jpg.part-Ab12Cd", true},
        {".moregameName10.jpg.part-000000", true},
        {".x.part-abcde", false},             // too short to be ours
        {".y.part-abcdefg", false},           // too long
        {".z.part-ab_cde", false},            // not letters and digits
        {"gameName0.jpg.part-Ab12Cd", false}, // not hidden
        {"gameName0.jpg", false},
        {".part-Ab12Cd", false}, // no name before it
        {"notes.txt", false},
    };
    auto data = std::filesystem::current_path() / "scenario-seeds" / "stale-partials";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data / ".w.part-Folder"); // a folder, never removed
    for (auto [name, _] : files)
        std::ofstream(data / name) << "left behind";
    auto run = hdtest::runScenario("promotion-stale-partials", kScript, {.dataDir = data.string()});
    ASSERT_EQ(run.status, 0);
    for (auto [name, removed] : files)
        EXPECT_EQ(std::filesystem::exists(data / name), !removed) << name;
    EXPECT_TRUE(std::filesystem::is_directory(data / ".w.part-Folder"));
}

TEST(PromotionEndToEnd, AHugeFeedIsStoredInFull) {
    hd::test::LocalHttpServer server;
    servePictures(server);
    // Twenty thousand names and links, well inside the feed's 1 MiB cap: forty thousand
    // writes from one handler.
    std::string body = "<portrait>" + server.url("/banner-p.jpg") + "</portrait><landscape>" +
                       server.url("/banner-l.jpg") + "</landscape>";
    for (int i = 0; i < 20000; ++i) {
        std::string n = std::to_string(i);
        body += "<name>A" + n + "</name><link>l" + n + "</link>";
        if (i < 11)
            body += "<image>" + server.url("/app" + n + ".jpg") + "</image>";
    }
    ASSERT_LT(body.size(), 1u << 20);
    server.route("/feed", {.body = body});
    // Forty thousand entries take a sanitized build on a busy machine well past the other runs'
    // 20 s; idle ends as soon as the network is quiet, so the longer bound costs nothing.
    auto run = hdtest::runScenario("promotion-huge-feed", "wait 0.2\nidle 180\nwait 0.2\n",
                                   {.extraArgs = {"--feed-url", server.url("/feed")}});
    ASSERT_EQ(run.status, 0);
    Stored stored{run.dir / "data"};
    EXPECT_EQ(stored.string("moregameName0"), "A0");
    EXPECT_EQ(stored.string("moregameName19999"), "A19999");
    EXPECT_EQ(stored.string("moregamelinkget19999"), "l19999");
    EXPECT_TRUE(stored.flag("downloadmoreapps"));
    RecordProperty("max_frame_ms", std::to_string(run.lines.back()["max_frame_ms"].get<double>()));
}

TEST(PromotionEndToEnd, AStoreTheHostKeepsLockedHoldsNoFrameAndGetsEveryWriteOnceFree) {
    auto data = std::filesystem::current_path() / "scenario-seeds" / "locked-store";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    std::string db = (data / "helping-day.db").string();
    {
        hd::KeyValueStore seed;
        ASSERT_TRUE(seed.open(db));
        seed.setBool("isOnMain", true);
    }
    // The host writes to the store through the whole launch and the first scene, and lets
    // go only once the game has reached it.
    sqlite3* host = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &host), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(host, "BEGIN IMMEDIATE; INSERT OR REPLACE INTO kv VALUES ('show', 1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    auto runDir = std::filesystem::current_path() / "scenario-runs" / "promotion-locked-store";
    std::atomic<bool> released{false};
    std::thread letGo([&] {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream trace(runDir / "trace.jsonl");
            std::string text((std::istreambuf_iterator<char>(trace)), {});
            if (text.find("\"GamePlaySceneShoping\",\"phase\":\"ready\"") != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sqlite3_exec(host, "COMMIT;", nullptr, nullptr, nullptr);
        released = true;
    });
    auto run = hdtest::runScenario("promotion-locked-store",
                                   "wait 1\ntap @playButton\nwait 2\ntap @nextItem\nwait 2\n",
                                   {.dataDir = data.string()});
    letGo.join();
    sqlite3_close(host);
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(released);
    // Each write used to wait out the lock, 250 ms apiece, several in one frame.
    EXPECT_LT(run.lines.back()["max_frame_ms"].get<double>(), 500.0);
    auto writes = run.ofType("store");
    ASSERT_FALSE(writes.empty());
    Stored stored{data};
    for (auto& w : writes) {
        std::string key = w["key"];
        // The last value the run wrote under each key is the one on the disk.
        auto last = run.storeWrites(key).back()["value"];
        if (last.is_boolean()) {
            EXPECT_EQ(stored.flag(key), last.get<bool>()) << key;
        } else if (last.is_string()) {
            EXPECT_EQ(stored.string(key), last.get<std::string>()) << key;
        }
    }
    EXPECT_FALSE(stored.flag("isOnMain"));
}
