// The promotion feed client: the tag scan, both response handlers and the
// picture batches, against a store in a temporary folder and a local server.
#include "promo/Promotion.h"

#include "support/engine_fixture.h"
#include "support/local_http_server.h"
#include "support/queue_pump.h"

#include "engine/files.h"
#include "engine/log.h"
#include "engine/net.h"
#include "engine/store.h"

#include <algorithm>
#include <filesystem>

using namespace hd;

namespace {

// Gives each test its own folder, store file and log capture. Most tests hand a made-up response
// straight to a handler, then read back store keys, files and log lines.
class PromotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        files::setWritablePath(dir.path().string());
        setDefaultStorePath((dir.path() / "store.db").string());
    }
    // Tasks still queued get a pass here, while the folder and the log capture exist; as members
    // they are destroyed only after this returns.
    void TearDown() override { mainTaskQueue().drain(); }
    // The promotion client's log lines so far.
    std::vector<std::string> logs() const { return capture.texts("promotion"); }
    // Copies the body by iterator range, so zero bytes inside the string reach the handlers.
    static HttpResponse ok(const std::string& body) {
        HttpResponse r;
        r.succeeded = true;
        r.statusCode = 200;
        r.body.assign(body.begin(), body.end());
        return r;
    }
    // Transfer results arrive through the main task queue, so waiting has to pump it; sleeping
    // alone would not deliver them. Callers assert the result, because the wait can run out.
    bool waitForTransfers() {
        return test::pumpUntil(
            mainTaskQueue(), [] { return transfersInFlight() == 0; }, 20);
    }
    KeyValueStore& store() { return defaultStore(); }
    std::string path(const std::string& name) { return files::writablePath() + name; }

    hdtest::TempDir dir;
    hdtest::LogCapture capture;
};

} // namespace

TEST_F(PromotionTest, TagScanMatchesNamePrefixesAndTakesContentsVerbatim) {
    struct Case {
        const char* name;
        std::string body, tag;
        std::vector<std::string> expected;
    };
    // An opening tag matches on "<" plus the name, whatever follows up to ">". That is why
    // "<linkX>" counts as a link, with "</linkX>" closing it. An unclosed tag yields nothing,
    // while an empty element yields one empty string, so the caller can tell the two apart.
    const Case cases[] = {
        {"in body order", "<link>a</link> junk <link>b</link>", "link", {"a", "b"}},
        {"attributes after the name",
         "<name lang=\"en\" id=2>Bunny Bakery</name>",
         "name",
         {"Bunny Bakery"}},
        {"last opening tag without a closing tag",
         "<image>p1</image><image>p2</image><image>p3",
         "image",
         {"p1", "p2"}},
        {"a longer name also matches", "<linkX>x</linkX><link>y</link>", "link", {"x", "y"}},
        {"the closing tag matches by prefix too",
         "<name>a</names><name>b</name>",
         "name",
         {"a", "b"}},
        {"no trimming, no entity decoding",
         "<name>  Tom &amp; Jerry \n</name>",
         "name",
         {"  Tom &amp; Jerry \n"}},
        {"empty body", "", "name", {}},
        {"opening tag with no '>'", "<name", "name", {}},
        {"empty content", "<showAd></showAd>", "showAd", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Promotion::getData(c.body, c.tag), c.expected);
    }
}

TEST_F(PromotionTest, RequestsAreSkippedWhilePicturesAreInPlace) {
    Promotion promotion;
    // One flag per request, each saying that its pictures are already there. Both are set, so
    // neither request may start a transfer.
    store().setBool("downloadBigBanner", true);
    store().setBool("downloadmoreapps", true);
    promotion.callForLinks();
    promotion.callforMoreApps();
    EXPECT_EQ(transfersInFlight(), 0);
    // The markers 11.2 and 11.4, which the next test sees with the flags unset, must not appear
    // here.
    EXPECT_EQ(logs(), (std::vector<std::string>{"11.1", "11.3"}));
}

TEST_F(PromotionTest, WithoutAFeedAddressBothRequestsFailAtOnceAndItIsSaidOnce) {
    ASSERT_EQ(Promotion::feedAddress(), "");
    Promotion promotion;
    promotion.callforMoreApps();
    promotion.callForLinks();
    // Already failed: one pass over the queue delivers both, with no transfer left behind.
    mainTaskQueue().drain();
    EXPECT_EQ(transfersInFlight(), 0);
    // The failed response still reaches the more-apps handler, which logs p 1 and p 2 but stops
    // before p 21, the next line of a good feed. Two requests were made, yet the line about the
    // address appears once.
    EXPECT_EQ(logs(), (std::vector<std::string>{"11.1", "11.2", "no promotion feed address is set",
                                                "11.4", "11.3", "p 1", "p 2"}));
    // Looks at the lines of every tag, not just the client's own, to show that the HTTP layer
    // logged nothing.
    for (auto& line : capture.lines()) {
        EXPECT_NE(line.tag, "http") << line.text;
        if (line.text == "no promotion feed address is set") {
            EXPECT_EQ(line.priority, LogPriority::Info);
        }
    }
    // The last key must be absent, not merely false: a failed request leaves the store as it was.
    EXPECT_FALSE(store().contains("rulesloadBiggerBannerResponce"));
    EXPECT_FALSE(store().contains("rulesloadMoreAppResponce"));
    EXPECT_FALSE(store().contains("downloadmoreapps"));
}

TEST_F(PromotionTest, FailedOrEmptyResponsesStoreNothing) {
    Promotion promotion;
    // The body is well formed, so only the succeeded flag can stop the handlers from storing it.
    HttpResponse failed = ok("<name>a</name><image>b</image><link>c</link>");
    failed.succeeded = false;
    // The length of 15 is one zero byte plus the 14 characters of the element. Without it the
    // string would end at the zero and repeat the empty case. Since a zero byte ends a body, this
    // one counts as empty despite the name after it.
    const HttpResponse responses[] = {failed, ok(""), ok(std::string("\0<name>a</name>", 15))};
    for (const auto& r : responses) {
        promotion.onHttpRequestCompletedBigBanner(nullptr, r);
        promotion.onHttpRequestCompletedMoreApps(nullptr, r);
    }
    EXPECT_FALSE(store().contains("rulesloadBiggerBannerResponce"));
    EXPECT_FALSE(store().contains("rulesloadMoreAppResponce"));
    EXPECT_FALSE(store().contains("moregameName0"));
}

TEST_F(PromotionTest, BigBannerStoresTheLinkAndDownloadsBothPictures) {
    test::LocalHttpServer server;
    server.route("/p.jpg", {.body = "portrait-bytes"});
    server.route("/l.jpg", {.body = "landscape-bytes"});
    Promotion promotion;
    std::string body = "<portrait>" + server.url("/p.jpg") + "</portrait><landscape>" +
                       server.url("/l.jpg") +
                       "</landscape><link>market://K</link><showAd>yes</showAd>";
    // A zero byte ends the body: what follows is not parsed.
    std::string withZero = body + std::string(1, '\0') + "<link>after</link>";
    promotion.onHttpRequestCompletedBigBanner(nullptr, ok(withZero));
    // The stored text is cut at the zero byte too, so it equals the body without the trailing
    // link.
    EXPECT_EQ(store().getString("rulesloadBiggerBannerResponce"), body);
    EXPECT_EQ(store().getString("BiggBannerlinkget0"), "market://K");
    EXPECT_EQ(promotion.bannerShowAdFlags, (std::vector<std::string>{"yes"}));
    // Checked before the queue is pumped: the loading flag and the picture paths are written
    // within the handler call, ahead of any finished download. The path keys end in .png although
    // the files they point to are .jpg.
    EXPECT_TRUE(store().getBool("laodingImages"));
    EXPECT_EQ(store().getString("ImagePathgameName0.png"), path("gameName0.jpg"));
    EXPECT_EQ(store().getString("ImagePathgameName1.png"), path("gameName1.jpg"));
    ASSERT_TRUE(waitForTransfers());
    // The portrait goes to index 0 and the landscape to index 1, whichever transfer ends first.
    EXPECT_EQ(files::readText(path("gameName0.jpg")).value_or(""), "portrait-bytes");
    EXPECT_EQ(files::readText(path("gameName1.jpg")).value_or(""), "landscape-bytes");
    EXPECT_TRUE(store().getBool("downloadComplete1gameName0"));
    EXPECT_TRUE(store().getBool("downloadComplete1gameName1"));
    EXPECT_TRUE(store().getBool("internetoff"));
    // Set once both pictures have arrived; it is the flag that makes a later request for links
    // skip its transfer.
    EXPECT_TRUE(store().getBool("downloadBigBanner"));
    EXPECT_EQ(promotion.finishedTaskCount, 2);
}

TEST_F(PromotionTest, MoreAppsWritesOneKeyPerNameAndLeavesHigherIndexesAlone) {
    // Index 3 lies just past the three names of the feed below, so this value shows whether old
    // entries are cleared.
    store().setString("moregameName3", "older");
    Promotion promotion;
    promotion.downloader.reset(); // this test is about the keys, not the pictures
    std::string body =
        "<name>A</name><name>B</name><name>C</name><link>la</link><link>lb</link><link>lc</link>";
    for (int i = 0; i < 11; ++i)
        body += "<image>http://127.0.0.1:1/" + std::to_string(i) + "</image>";
    // No queue pass is needed before the checks: a feed this short is written entirely within the
    // call.
    promotion.onHttpRequestCompletedMoreApps(nullptr, ok(body));
    EXPECT_EQ(store().getString("moregameName0"), "A");
    EXPECT_EQ(store().getString("moregameName2"), "C");
    EXPECT_EQ(store().getString("moregamelinkget1"), "lb");
    EXPECT_EQ(store().getString("moregameName3"), "older");
    EXPECT_FALSE(store().getBool("downloadmoreapps"));
    auto lines = logs();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "p 1");
    EXPECT_EQ(lines.back(), "Set True False 1");

    // Fewer links than names: only the pairs that exist are written.
    Promotion shortFeed;
    shortFeed.downloader.reset();
    // Two names but one link make one pair, so index 0 becomes X, Y is dropped and index 1 keeps
    // the B of the first feed.
    shortFeed.onHttpRequestCompletedMoreApps(
        nullptr, ok("<name>X</name><name>Y</name><link>lx</link><image>i</image>"));
    EXPECT_EQ(store().getString("moregameName0"), "X");
    EXPECT_EQ(store().getString("moregameName1"), "B");
}

// A more-apps feed of `apps` names and links (and eleven images) near the size the client takes.
std::string longFeed(int apps, const std::string& tagPrefix) {
    // The prefix goes into both the name and the link, so a stored value tells which feed wrote
    // it.
    std::string body;
    for (int i = 0; i < apps; ++i)
        body += "<name>" + tagPrefix + " App " + std::to_string(i) +
                " of the publisher</name><link>" +
                "https://play.example/store/apps/details?id=org.example." + tagPrefix +
                std::to_string(i) + "</link>";
    for (int i = 0; i < 11; ++i)
        body += "<image>http://127.0.0.1:1/" + std::to_string(i) + "</image>";
    return body;
}

TEST_F(PromotionTest, ALongFeedIsWrittenASliceAFrameWithTheSameKeysAndLinesInTheEnd) {
    constexpr int kApps = 7900;
    Promotion promotion;
    promotion.downloader.reset(); // the keys and lines, not the pictures
    std::string body = longFeed(kApps, "a");
    // An entry takes about 113 bytes, so 7900 of them come to roughly 890,000, under the 1,048,576
    // allowed here.
    ASSERT_LT(body.size(), 1u << 20);
    // What the whole feed must leave behind: the lines of every entry in order, then the end.
    std::vector<std::string> expected = {"p 1", "p 2", "p 21", "p 22"};
    for (int i = 0; i < kApps; ++i) {
        expected.push_back("p 22 " + std::to_string(i));
        expected.push_back("p 222 " + std::to_string(i));
    }
    expected.insert(expected.end(), {"p 23", "Set True False 1"});

    // Starts as true so that the change to false is visible; the loop below checks that it comes
    // only after the last entry.
    store().setBool("downloadmoreapps", true);
    promotion.onHttpRequestCompletedMoreApps(nullptr, ok(body));
    // Each frame takes a slice: a few hundred entries, never the whole feed at once.
    std::vector<std::size_t> slices;
    std::size_t seen = logs().size();
    slices.push_back(seen);
    // One drain stands for one frame, and a slice queued during a drain waits for the next one.
    // The limit of 1000 keeps a queue that never empties from hanging the test.
    for (int frame = 0; frame < 1000 && mainTaskQueue().pending() > 0; ++frame) {
        EXPECT_TRUE(store().getBool("downloadmoreapps")) << "the flag waits for the last entry";
        mainTaskQueue().drain();
        slices.push_back(logs().size() - seen);
        seen = logs().size();
    }
    // At 256 entries a slice, 7900 entries need at least 31 slices. The line limit below is two
    // lines per entry plus the four opening and two closing lines, 518 in all.
    EXPECT_GT(slices.size(), 10u);
    for (std::size_t lines : slices)
        EXPECT_LE(lines, 2u * 256 + 6) << "at most 256 entries a frame";
    EXPECT_EQ(logs(), expected);
    // 255 and 256 sit on either side of the first slice border, where an entry could be skipped or
    // written twice; the last index guards the short final slice.
    for (int i : {0, 1, 255, 256, 4000, kApps - 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store().getString("moregameName" + std::to_string(i)),
                  "a App " + std::to_string(i) + " of the publisher");
        EXPECT_EQ(store().getString("moregamelinkget" + std::to_string(i)),
                  "https://play.example/store/apps/details?id=org.example.a" + std::to_string(i));
    }
    EXPECT_FALSE(store().contains("moregameName" + std::to_string(kApps)));
    EXPECT_FALSE(store().getBool("downloadmoreapps"));

    // A newer feed arriving while an older one is written takes over: the older one's slices
    // stop, and the newer one's entries are the ones left.
    capture.clear();
    promotion.onHttpRequestCompletedMoreApps(nullptr, ok(longFeed(3000, "b")));
    // Feed b has written only its first slice, at most indexes 0 to 255, when c replaces it. Feed
    // c then overwrites 0 to 1999. Index 2500 is within b's 3000 entries, so finding a's value
    // there proves that b did not go on.
    promotion.onHttpRequestCompletedMoreApps(nullptr, ok(longFeed(2000, "c")));
    while (mainTaskQueue().pending() > 0)
        mainTaskQueue().drain();
    EXPECT_EQ(store().getString("moregameName1999"), "c App 1999 of the publisher");
    EXPECT_EQ(store().getString("moregameName2500"), "a App 2500 of the publisher")
        << "the replaced feed stopped at its first slice";
    EXPECT_EQ(store().getString("moregameName10"), "c App 10 of the publisher");
    auto lines = logs();
    // Only a feed written to its end logs p 23, so a count of one means that b never finished.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "p 23"), 1);
    EXPECT_EQ(lines.back(), "Set True False 1");
}

TEST_F(PromotionTest, EachTaskReportsToItsOwnBatch) {
    test::LocalHttpServer server;
    server.route("/good.jpg", {.body = "ok"});
    // The delay keeps this transfer running while the second batch starts on the same client, so
    // its result arrives after that batch has set up its own handling.
    server.route("/slow.jpg", {.body = "late", .delayBeforeSeconds = 0.3});
    Promotion promotion;
    // The big banner's second picture fails; the more-apps batch, started later, all succeed.
    promotion.downloadImageFromUrlForNewClient(
        {server.url("/slow.jpg"), server.url("/missing.jpg")}, {"gameName0.jpg", "gameName1.jpg"},
        "portrait1");
    // Seeded so that a reset by the wrong batch would show: a failure replaces the stored feed
    // with the text NULL.
    store().setString("rulesloadMoreAppResponce", "more-apps body");
    promotion.downloadImageMoreAppFromUrl({server.url("/good.jpg"), server.url("/good.jpg")},
                                          {"moregameName0.jpg", "moregameName1.jpg"},
                                          "moreappsimages");
    ASSERT_TRUE(waitForTransfers());
    // Failures count as finished too: three successes and one failure make four.
    EXPECT_EQ(promotion.finishedTaskCount, 4);
    // The big banner: its own failure resets its own feed, its own success marks its own picture.
    EXPECT_TRUE(store().getBool("downloadComplete1gameName0"));
    EXPECT_FALSE(store().getBool("downloadComplete1gameName1"));
    // One failed picture is enough to keep the whole batch from being marked complete, even though
    // the other one succeeded.
    EXPECT_FALSE(store().getBool("downloadBigBanner"));
    EXPECT_EQ(store().getString("rulesloadBiggerBannerResponce"), "NULL");
    EXPECT_FALSE(std::filesystem::exists(path("gameName1.jpg")));
    // The more apps: complete, and untouched by the other batch's failure.
    EXPECT_TRUE(store().getBool("downloadCompletemoregameName0"));
    EXPECT_TRUE(store().getBool("downloadCompletemoregameName1"));
    EXPECT_TRUE(store().getBool("downloadmoreapps"));
    EXPECT_EQ(store().getString("rulesloadMoreAppResponce"), "more-apps body");
    EXPECT_TRUE(store().getBool("internetoff"));
    auto lines = logs();
    // Searched for anywhere in the log, because the order in which the transfers end is not fixed.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Set True False 0"), lines.end());
}

TEST_F(PromotionTest, AnEmptyBatchInstallsHandlersAndStartsNothing) {
    Promotion promotion;
    promotion.downloadImageMoreAppFromUrl({}, {}, "moreappsimages");
    // The loading flag goes up even with no pictures to fetch, and with no task there is no
    // completion to follow it.
    EXPECT_TRUE(store().getBool("laodingImages"));
    EXPECT_EQ(transfersInFlight(), 0);
    EXPECT_TRUE(static_cast<bool>(promotion.downloader->onTaskSuccess));
}
