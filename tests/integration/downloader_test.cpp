// The file downloader against a real server on 127.0.0.1: files appear under their final
// name only when complete, failures leave no file and no litter behind, tasks run in
// parallel, and no handler runs after the downloader is gone.
#include "engine/log.h"
#include "engine/net.h"
#include "engine/trace.h"
#include "support/engine_fixture.h"
#include "support/local_http_server.h"
#include "support/queue_pump.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace hd {
namespace {

namespace fs = std::filesystem;

using hdtest::testName;
using test::LocalHttpServer;
using test::pumpUntil;
using test::Reply;

// 1 << 20 is 1048576, so the limit probed below, 10 * kMiB, is 10485760 bytes.
constexpr std::size_t kMiB = 1 << 20;

// A file that can't be opened yields an empty string rather than an error, so comparing with
// non-empty text also proves that the file exists.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The temporary stream is destroyed at the end of the statement, so the text is flushed and the
// file closed before this returns. Existing content is truncated.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Every name in the folder, hidden partial files included.
std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> names;
    // The iterator returns names in no defined order and throws if the folder is missing, hence
    // the sort before tests compare whole lists.
    for (auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Both outcomes are kept in order of arrival. Since total() counts either kind, a wait ends as
// soon as a task fails unexpectedly, and the size checks that follow show which kind it was.
struct Results {
    std::vector<DownloadTask> successes;
    std::vector<std::pair<DownloadTask, DownloadError>> errors;
    std::size_t total() const { return successes.size() + errors.size(); }
};

// Gives each test its own folder, queue and server. A Downloader is a local of the test body, so
// it is destroyed before the queue, server and results that it and its handlers refer to.
class DownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogToStderr(false);
        // Process id plus test name keeps parallel runs apart. Ids can be reused, so a folder left
        // by an earlier process is removed before the new one is made.
        dir = fs::temp_directory_path() /
              ("hd-downloads-" + std::to_string(getpid()) + "-" + testName());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
    }

    // Installs handlers that record into results.
    void record(Downloader& downloader) {
        // The handlers write to results without a lock: they run while the test thread drains the
        // queue, and that same thread reads the lists.
        downloader.onTaskSuccess = [this](const DownloadTask& t) {
            results.successes.push_back(t);
        };
        downloader.onTaskError = [this](const DownloadTask& t, const DownloadError& e) {
            results.errors.emplace_back(t, e);
        };
    }

    // Drains the queue on the calling thread until at least count results are in or the time is
    // up. Using >= lets a surplus result end the wait as well, so tests check the exact sizes
    // afterwards.
    bool waitFor(std::size_t count, double seconds = 10) {
        return pumpUntil(
            queue, [&] { return results.total() >= count; }, seconds);
    }

    fs::path dir;
    TaskQueue queue;
    LocalHttpServer server;
    Results results;
};

TEST_F(DownloaderTest, CompleteFileArrivesUnderItsNameWithTheTaskDetails) {
    std::string picture(300000, '\0');
    // The bytes run 0, 7, 14 and so on, wrapping at 256: index 37 gives 259, stored as 3. As 7 is
    // odd, all 256 byte values occur, zeros included, so a copy that stops at a zero or translates
    // line ends would differ.
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>(i * 7);
    Reply reply;
    reply.body = picture;
    server.route("/gameName0.jpg", reply);
    Downloader downloader({}, queue);
    record(downloader);
    std::string path = (dir / "gameName0.jpg").string();
    downloader.createDownloadFileTask(server.url("/gameName0.jpg"), path, "");
    // This can't race with a fast server: the task counts as in flight until its result is
    // handled, and nothing has drained the queue yet.
    EXPECT_EQ(transfersInFlight(), 1);
    ASSERT_TRUE(waitFor(1));
    ASSERT_EQ(results.successes.size(), 1u);
    EXPECT_EQ(results.successes[0].requestURL, server.url("/gameName0.jpg"));
    EXPECT_EQ(results.successes[0].storagePath, path);
    EXPECT_EQ(results.successes[0].identifier, "");
    EXPECT_EQ(readFile(path), picture);
    // The full listing also shows that the temporary file is gone, not just that the final one is
    // there.
    EXPECT_EQ(listing(dir), std::vector<std::string>{"gameName0.jpg"});
    EXPECT_EQ(transfersInFlight(), 0);
}

TEST_F(DownloaderTest, NewFileReplacesTheOldOneWhole) {
    Reply reply;
    reply.body = "new picture";
    server.route("/p.jpg", reply);
    // The old text has 36 characters and the new one 11. Writing over the old file without
    // truncating it would leave 25 old characters at the end, which the comparison below would
    // catch.
    writeFile(dir / "p.jpg", "old picture, longer than the new one");
    Downloader downloader({}, queue);
    record(downloader);
    downloader.createDownloadFileTask(server.url("/p.jpg"), (dir / "p.jpg").string(), "id-7");
    ASSERT_TRUE(waitFor(1));
    ASSERT_EQ(results.successes.size(), 1u);
    EXPECT_EQ(results.successes[0].identifier, "id-7");
    EXPECT_EQ(readFile(dir / "p.jpg"), "new picture");
}

// Each failing server behaviour: the error handler runs, a file that stood under the
// final name is untouched, and no partial file is left in the folder.
struct FailureCase {
    const char* name;
    // Runs before the tasks are created. A case that registers no route makes the server answer
    // 404 for /pic.jpg.
    std::function<void(LocalHttpServer&)> setUp;
    std::string url; // empty: the local server's /pic.jpg
    // Text the error message must contain. When empty, only a non-empty message and a non-zero
    // code are required, as the wording isn't fixed by the test.
    std::string messageHas;
};

// With sendLength false the size isn't announced, so the downloader can notice an oversize body
// only by counting what arrives. With true it can refuse on the header alone.
Reply fill(std::size_t bytes, bool sendLength) {
    Reply reply;
    reply.fillBytes = bytes;
    reply.sendLength = sendLength;
    return reply;
}

const FailureCase kFailureCases[] = {
    {"missing_on_the_server", [](LocalHttpServer&) {}, "", "404"},
    {"server_error",
     [](LocalHttpServer& s) {
         Reply reply;
         reply.status = 503;
         reply.body = "<html>busy</html>";
         s.route("/pic.jpg", reply);
     },
     "", "503"},
    {"connection_reset",
     [](LocalHttpServer& s) { s.route("/pic.jpg", Reply{.action = Reply::Action::Reset}); }, "",
     ""},
    {"never_answers",
     [](LocalHttpServer& s) { s.route("/pic.jpg", Reply{.action = Reply::Action::Hang}); }, "",
     "timed out"},
    {"cut_off_midway",
     [](LocalHttpServer& s) {
         // Announces more than it sends, then closes the connection.
         Reply reply;
         // The body is 60000 bytes short of this header. sendLength is off so that the server
         // doesn't announce the real 40000, which would make the reply look complete.
         reply.headers = {{"Content-Length", "100000"}};
         reply.sendLength = false;
         reply.body = std::string(40000, 'p');
         s.route("/pic.jpg", reply);
     },
     "", ""},
    {"announced_oversize",
     [](LocalHttpServer& s) { s.route("/pic.jpg", fill(10 * kMiB + 1, true)); }, "", ""},
    {"unannounced_oversize",
     [](LocalHttpServer& s) { s.route("/pic.jpg", fill(12 * kMiB, false)); }, "", "longer than"},
    {"redirect_to_a_local_file",
     [](LocalHttpServer& s) {
         // The first request is ordinary HTTP. What must be refused is the target of the redirect,
         // so checking only the address given by the caller would not pass this case.
         s.route("/pic.jpg", LocalHttpServer::redirect("file:///etc/passwd"));
     },
     "", "file"},
    {"local_file_address", [](LocalHttpServer&) {}, "file:///etc/passwd", "file"},
};

// GoogleTest finds this through the argument's namespace and prints the case name on failure;
// otherwise it would dump the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class DownloaderFailureTest : public DownloaderTest,
                              public ::testing::WithParamInterface<FailureCase> {};

// Each case downloads the same address twice, once to a name that is free and once to a name that
// already holds a file, so one run shows that failure neither creates nor damages anything.
TEST_P(DownloaderFailureTest, LeavesNoFileUnderTheFinalName) {
    const FailureCase& c = GetParam();
    c.setUp(server);
    DownloaderOptions options;
    // Ends the never_answers case after about a second, well within the ten seconds waitFor
    // allows.
    options.timeoutSeconds = 1;
    Downloader downloader(options, queue);
    record(downloader);
    fs::path fresh = dir / "fresh.jpg";
    fs::path kept = dir / "kept.jpg";
    writeFile(kept, "the picture from last run");
    std::string url = c.url.empty() ? server.url("/pic.jpg") : c.url;
    downloader.createDownloadFileTask(url, fresh.string(), "");
    downloader.createDownloadFileTask(url, kept.string(), "");
    ASSERT_TRUE(waitFor(2));
    EXPECT_TRUE(results.successes.empty());
    ASSERT_EQ(results.errors.size(), 2u);
    for (auto& [task, error] : results.errors) {
        EXPECT_FALSE(error.message.empty());
        EXPECT_NE(error.code, 0);
        if (!c.messageHas.empty()) {
            EXPECT_NE(error.message.find(c.messageHas), std::string::npos) << error.message;
        }
    }
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(readFile(kept), "the picture from last run");
    // Partial files of both tasks would show up here, since the listing includes hidden names.
    EXPECT_EQ(listing(dir), std::vector<std::string>{"kept.jpg"});
}

// The name becomes part of the test name, so a new row needs a unique one made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Server, DownloaderFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloaderTest, FileOfExactlyTheLimitIsKept) {
    // Together with the announced_oversize row this pins the limit from both sides: 10485760 bytes
    // are kept, 10485761 refused. The length isn't announced, so the count of received bytes is
    // what gets tested.
    server.route("/big.jpg", fill(10 * kMiB, false));
    Downloader downloader({}, queue);
    record(downloader);
    downloader.createDownloadFileTask(server.url("/big.jpg"), (dir / "big.jpg").string());
    ASSERT_TRUE(waitFor(1));
    ASSERT_EQ(results.successes.size(), 1u);
    EXPECT_EQ(fs::file_size(dir / "big.jpg"), 10 * kMiB);
}

TEST_F(DownloaderTest, HalfWrittenFileNeverStandsUnderTheFinalName) {
    Reply reply;
    // 20000 bytes in chunks of 5000 make four chunks with 0.15 s delays, so the transfer lasts
    // around half a second and the 5 ms polling below gets many looks at it.
    reply.body = std::string(20000, 'a');
    reply.chunkBytes = 5000;
    reply.chunkDelaySeconds = 0.15;
    server.route("/slow.jpg", reply);
    Downloader downloader({}, queue);
    record(downloader);
    fs::path target = dir / "slow.jpg";
    downloader.createDownloadFileTask(server.url("/slow.jpg"), target.string());
    bool sawPartial = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (results.total() == 0 && std::chrono::steady_clock::now() < deadline) {
        // The listing is taken before the target is looked for. If the target is still absent at
        // that later moment, the listing can't contain it, so a name found there must be the
        // partial file.
        auto names = listing(dir);
        if (fs::exists(target)) {
            EXPECT_EQ(fs::file_size(target), 20000u) << "the final name showed a partial file";
        } else if (!names.empty()) {
            ASSERT_EQ(names.size(), 1u);
            // rfind with position 0 tests for a prefix. The rest of the name is left open, as it
            // varies.
            EXPECT_EQ(names[0].rfind(".slow.jpg.part-", 0), 0u) << names[0];
            sawPartial = true;
        }
        // Without draining here results would stay empty and the loop would run to its deadline.
        queue.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(waitFor(1));
    EXPECT_TRUE(sawPartial);
    ASSERT_EQ(results.successes.size(), 1u);
    EXPECT_EQ(readFile(target), std::string(20000, 'a'));
}

TEST_F(DownloaderTest, TasksRunInParallel) {
    Reply meet;
    // The server holds each reply until three requests are open together, so tasks run one after
    // another would not get the answer.
    meet.waitForConcurrent = 3;
    meet.body = "met";
    server.route("/meet", meet);
    Downloader downloader({}, queue);
    record(downloader);
    for (int i = 0; i < 3; ++i)
        downloader.createDownloadFileTask(server.url("/meet"),
                                          (dir / ("m" + std::to_string(i))).string());
    ASSERT_TRUE(waitFor(3));
    EXPECT_EQ(results.successes.size(), 3u) << "the server never saw three at once";
}

TEST_F(DownloaderTest, HandlersInstalledLastReceiveEarlierTasks) {
    Reply reply;
    reply.body = "x";
    server.route("/a.jpg", reply);
    Downloader downloader({}, queue);
    int first = 0, second = 0;
    downloader.onTaskSuccess = [&](const DownloadTask&) { ++first; };
    downloader.createDownloadFileTask(server.url("/a.jpg"), (dir / "a.jpg").string());
    // The queue hasn't been drained yet, so the first handler can't have run however fast the
    // reply was. This fixes the rule that the handler is looked up at delivery, not when the task
    // is created.
    downloader.onTaskSuccess = [&](const DownloadTask&) { ++second; };
    ASSERT_TRUE(pumpUntil(queue, [&] { return first + second == 1; }));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(DownloaderTest, BadDestinationsFailThroughTheErrorHandler) {
    Reply reply;
    reply.body = "x";
    server.route("/a.jpg", reply);
    Downloader downloader({}, queue);
    record(downloader);
    // In turn: a parent folder that doesn't exist, a path ending in a separator with no file name,
    // and an empty path.
    const std::string destinations[] = {(dir / "no-such-folder" / "a.jpg").string(),
                                        (dir / "").string(), ""};
    for (auto& path : destinations)
        downloader.createDownloadFileTask(server.url("/a.jpg"), path);
    // Callers may rely on no handler running inside createDownloadFileTask, even when the
    // destination is plainly unusable.
    EXPECT_TRUE(results.errors.empty()) << "errors must arrive through the queue";
    ASSERT_TRUE(waitFor(3));
    ASSERT_EQ(results.errors.size(), 3u);
    for (auto& [task, error] : results.errors)
        EXPECT_EQ(error.code, -1) << task.storagePath << ": " << error.message;
    EXPECT_TRUE(listing(dir).empty());
}

// Covers three states at the moment of destruction: a request without an answer, a body partly
// received, and a finished result still waiting in the queue.
TEST_F(DownloaderTest, DestroyedDownloaderRunsNoHandlerAndLeavesNoPartialFile) {
    server.route("/hang.jpg", Reply{.action = Reply::Action::Hang});
    Reply quick;
    quick.body = "done";
    server.route("/quick.jpg", quick);
    Reply trickle;
    trickle.body = std::string(1000, 't');
    // Ten chunks with 0.2 s delays take about two seconds, so this transfer is still under way
    // when the downloader is destroyed.
    trickle.chunkBytes = 100;
    trickle.chunkDelaySeconds = 0.2;
    server.route("/trickle.jpg", trickle);
    auto downloader = std::make_unique<Downloader>(DownloaderOptions{}, queue);
    int handled = 0;
    downloader->onTaskSuccess = [&](const DownloadTask&) { ++handled; };
    downloader->onTaskError = [&](const DownloadTask&, const DownloadError&) { ++handled; };
    downloader->createDownloadFileTask(server.url("/hang.jpg"), (dir / "hang.jpg").string());
    downloader->createDownloadFileTask(server.url("/trickle.jpg"), (dir / "trickle.jpg").string());
    downloader->createDownloadFileTask(server.url("/quick.jpg"), (dir / "quick.jpg").string());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls without draining, because the quick result must stay queued. The hit counts make sure
    // both slow requests have really reached the server first.
    while ((queue.pending() == 0 || server.hits("/hang.jpg") == 0 ||
            server.hits("/trickle.jpg") == 0) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(queue.pending(), 1u);
    auto start = std::chrono::steady_clock::now();
    downloader.reset();
    // The bound is shorter than the rest of the trickle, so a destructor that waits for its
    // transfers would fail here.
    EXPECT_LT(test::secondsSince(start), 1.0);
    // The queued success is now due, but its downloader is gone; draining must pass over it
    // without calling the handler.
    queue.drain();
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(transfersInFlight(), 0);
    // The quick file was complete before the end; the others leave nothing behind.
    EXPECT_EQ(listing(dir), std::vector<std::string>{"quick.jpg"});
}

TEST_F(DownloaderTest, HandlerMayDestroyTheDownloader) {
    Reply reply;
    reply.body = "x";
    server.route("/a.jpg", reply);
    auto downloader = std::make_unique<Downloader>(DownloaderOptions{}, queue);
    int handled = 0;
    downloader->onTaskSuccess = [&](const DownloadTask&) {
        // Counting comes before the reset, which destroys the downloader that holds this handler;
        // the captures shouldn't be used after it.
        ++handled;
        downloader.reset();
    };
    downloader->createDownloadFileTask(server.url("/a.jpg"), (dir / "a.jpg").string());
    // The second task must vanish with the downloader: either result may come first, and handled
    // must still end at 1.
    downloader->createDownloadFileTask(server.url("/a.jpg"), (dir / "b.jpg").string());
    ASSERT_TRUE(pumpUntil(queue, [&] { return transfersInFlight() == 0; }));
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(downloader, nullptr);
}

TEST_F(DownloaderTest, CreatingATaskWritesATraceLine) {
    fs::path tracePath = dir / "trace.jsonl";
    ASSERT_TRUE(trace::open(tracePath.string()));
    Downloader downloader({}, queue);
    std::string path = (dir / "moregameName3.jpg").string();
    downloader.createDownloadFileTask(server.url("/m3.jpg"), path);
    // Closing first makes sure the line is in the file before it is read. The line is written when
    // the task is created, so the missing route for /m3.jpg doesn't matter.
    trace::close();
    std::ifstream in(tracePath);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    auto json = nlohmann::json::parse(line);
    EXPECT_EQ(json["type"], "download");
    EXPECT_EQ(json["url"], server.url("/m3.jpg"));
    EXPECT_EQ(json["path"], path);
    // Lets the transfer finish with no handlers installed, so nothing is in flight when the test
    // ends.
    pumpUntil(queue, [] { return transfersInFlight() == 0; });
}

} // namespace
} // namespace hd
