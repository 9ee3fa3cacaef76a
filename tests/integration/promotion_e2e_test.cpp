// The game launched headless against a local feed server: the feeds' keys and
// the thirteen pictures land in the data folder; a server that is down, fails
// or hangs leaves nothing behind and never stalls a frame; a picture address
// of another scheme is refused.
#include "support/local_http_server.h"
#include "support/scenario_harness.h"

#include "engine/store.h"

#include <gtest/gtest.h>

#include <filesystem>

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
