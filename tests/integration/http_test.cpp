// The HTTP client against a real server on 127.0.0.1 that answers well, slowly, never,
// by resetting, by redirecting where it must not, and with more than the client takes.
#include "engine/log.h"
#include "engine/net.h"
#include "engine/trace.h"
#include "support/local_http_server.h"
#include "support/queue_pump.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <optional>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. It is passed to posix_spawnp so that openssl runs
// with the same environment as the test.
extern char** environ;

namespace hd {
namespace {

using test::LocalHttpServer;
using test::pumpUntil;
using test::Reply;
using test::secondsSince;

// 1048576 bytes, the body limit the table below probes: exactly this much is taken, one byte more
// is refused.
constexpr std::size_t kMiB = 1 << 20;

// An empty response means that no handler ran within the wait, which differs from a response that
// reports failure.
struct Outcome {
    std::optional<HttpResponse> response;
    double seconds = 0;
};

// Turns the asynchronous send into a blocking call by draining the queue until the handler has
// run. The wait must outlast the request's own timeout, because the handler writes to locals of
// this call; the default of 10 s leaves room for the 5 s used in the table. Any handler already
// set in the request is replaced.
Outcome fetch(HttpClient& client, TaskQueue& queue, HttpRequest request, double wait = 10) {
    Outcome outcome;
    auto start = std::chrono::steady_clock::now();
    request.handler = [&](const HttpResponse& response) {
        outcome.response = response;
        // Measured from before the send to the moment the handler runs, so time spent in the queue
        // is included.
        outcome.seconds = secondsSince(start);
    };
    client.send(std::move(request));
    pumpUntil(
        queue, [&] { return outcome.response.has_value(); }, wait);
    return outcome;
}

// Built from the iterator range, so zero bytes inside the body are kept.
std::string text(const std::vector<char>& body) {
    return std::string(body.begin(), body.end());
}

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override { setLogToStderr(false); }

    TaskQueue queue;
    LocalHttpServer server;
    // Declared after the queue it is built on, and therefore destroyed before both the queue and
    // the server.
    HttpClient client{queue};
};

// One row per kind of server behaviour: how the server is set up, what is asked, and what
// the handler must see.
struct ServerCase {
    const char* name;
    std::function<void(LocalHttpServer&)> setUp;
    std::string path; // requested on the local server, unless url is set
    // Used as it stands when path is empty, which lets a row ask for other protocols or for no
    // address at all.
    std::string url;
    double timeout = 5;
    // False by default, so a row describing a failure can leave it out.
    bool succeeded = false;
    // Zero stands for no HTTP status at all, as after a reset, a timeout or a refused protocol.
    long status = 0;
    // Unset means the body isn't compared, while an empty string demands an empty body.
    std::optional<std::string> body; // exact body, when checked
    // Used by the large bodies, where only the length matters.
    std::optional<std::size_t> bodySize;
    std::string errorHas; // text the error must contain
    // Upper bound on the time until the handler runs. It catches a client that ends with the right
    // result but too late.
    double maxSeconds = 4;
};

Reply respond(int status, std::string body) {
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// With sendLength false the client isn't told the size and has to count the bytes itself, which is
// a different path from refusing an announced length.
Reply fill(std::size_t bytes, bool sendLength) {
    Reply reply;
    reply.fillBytes = bytes;
    reply.sendLength = sendLength;
    return reply;
}

// Builds a chain of six redirects, /hop0 to /hop1 and on to /hop6, which answers. Starting at
// /hop1 takes five redirects and starting at /hop0 takes six, so one setup serves both sides of
// the limit.
void hops(LocalHttpServer& server) {
    for (int i = 0; i < 6; ++i)
        server.route("/hop" + std::to_string(i),
                     LocalHttpServer::redirect("/hop" + std::to_string(i + 1)));
    server.route("/hop6", respond(200, "arrived"));
}

// Rows name only the fields that differ from the defaults. The first row gives its string an
// explicit length of 10 so that the zero after "a" doesn't end it; the tenth byte is the literal's
// own terminating zero, so the body ends in a zero too.
const ServerCase kServerCases[] = {
    {.name = "answers",
     .setUp =
         [](LocalHttpServer& s) { s.route("/feed", respond(200, std::string("a\0b<name>", 10))); },
     .path = "/feed",
     .succeeded = true,
     .status = 200,
     .body = std::string("a\0b<name>", 10)},
    {.name = "answers_slowly",
     .setUp =
         [](LocalHttpServer& s) {
             // 17 characters in chunks of 4 make five chunks. With the 0.3 s start the reply takes
             // around half a second, far below the 5 s timeout, so slowness alone must not fail
             // it.
             Reply reply = respond(200, "slowly but surely");
             reply.delayBeforeSeconds = 0.3;
             reply.chunkBytes = 4;
             reply.chunkDelaySeconds = 0.05;
             s.route("/slow", reply);
         },
     .path = "/slow",
     .succeeded = true,
     .status = 200,
     .body = "slowly but surely"},
    {.name = "never_answers",
     .setUp = [](LocalHttpServer& s) { s.route("/hang", Reply{.action = Reply::Action::Hang}); },
     .path = "/hang",
     .timeout = 0.5,
     .errorHas = "timed out",
     .maxSeconds = 3},
    {.name = "resets_the_connection",
     .setUp = [](LocalHttpServer& s) { s.route("/reset", Reply{.action = Reply::Action::Reset}); },
     .path = "/reset"},
    {.name = "server_error_is_a_failure",
     .setUp = [](LocalHttpServer& s) { s.route("/oops", respond(500, "broken")); },
     .path = "/oops",
     .status = 500,
     .body = "broken",
     .errorHas = "500"},
    {.name = "missing_page_is_a_failure",
     .setUp = [](LocalHttpServer&) {},
     .path = "/nothing",
     .status = 404,
     .errorHas = "404"},
    {.name = "redirect_is_followed",
     .setUp =
         [](LocalHttpServer& s) {
             // A 301 is used here, while the refused redirects below use the default status, which
             // their rows expect to be 302.
             s.route("/moved", LocalHttpServer::redirect("/here", 301));
             s.route("/here", respond(200, "here"));
         },
     .path = "/moved",
     .succeeded = true,
     .status = 200,
     .body = "here"},
    {.name = "five_redirects_are_followed",
     .setUp = hops,
     .path = "/hop1",
     .succeeded = true,
     .status = 200,
     .body = "arrived"},
    {.name = "six_redirects_are_refused",
     .setUp = hops,
     .path = "/hop0",
     .status = 302,
     .errorHas = "redirect"},
    {.name = "redirect_to_a_local_file_is_refused",
     .setUp =
         [](LocalHttpServer& s) {
             // The refused hop produces no HTTP answer of its own, so the handler still sees the
             // 302 of the redirect.
             s.route("/file", LocalHttpServer::redirect("file:///etc/passwd"));
         },
     .path = "/file",
     .status = 302,
     .body = "",
     .errorHas = "file"},
    {.name = "body_of_announced_oversize_is_cut_off",
     .setUp = [](LocalHttpServer& s) { s.route("/big", fill(kMiB + 1, true)); },
     .path = "/big",
     .status = 200,
     .bodySize = 0},
    {.name = "body_of_unannounced_oversize_is_cut_off",
     .setUp = [](LocalHttpServer& s) { s.route("/big", fill(3 * kMiB, false)); },
     .path = "/big",
     .status = 200,
     .bodySize = 0,
     .errorHas = "longer than"},
    {.name = "body_of_exactly_the_limit_is_taken",
     .setUp = [](LocalHttpServer& s) { s.route("/limit", fill(kMiB, false)); },
     .path = "/limit",
     .succeeded = true,
     .status = 200,
     .bodySize = kMiB},
    {.name = "file_address_is_refused",
     .setUp = [](LocalHttpServer&) {},
     .url = "file:///etc/passwd",
     .body = "",
     .errorHas = "file"},
    {.name = "other_protocols_are_refused",
     .setUp = [](LocalHttpServer&) {},
     .url = "ftp://127.0.0.1/",
     .body = ""},
    {.name = "empty_address_fails",
     .setUp = [](LocalHttpServer&) {},
     .url = "",
     .body = "",
     .errorHas = "no address"},
};

// Makes GoogleTest print the row's name on failure instead of the raw bytes of the struct.
void PrintTo(const ServerCase& c, std::ostream* out) {
    *out << c.name;
}

class HttpServerCaseTest : public HttpTest, public ::testing::WithParamInterface<ServerCase> {};

// Runs one table row through fetch and compares what the handler got. Tag and address must come
// back unchanged for failures as well, since callers use them to tell replies apart.
TEST_P(HttpServerCaseTest, HandlerSeesWhatTheServerDid) {
    const ServerCase& c = GetParam();
    c.setUp(server);
    std::string url = c.path.empty() ? c.url : server.url(c.path);
    Outcome outcome =
        fetch(client, queue, {.url = url, .tag = "Get Response", .timeoutSeconds = c.timeout});
    ASSERT_TRUE(outcome.response) << "no handler within the wait";
    const HttpResponse& r = *outcome.response;
    EXPECT_EQ(r.succeeded, c.succeeded) << r.error;
    // Ties the two fields together for every row: a success has no error text, and a failure has
    // some, even where the row doesn't say which.
    EXPECT_EQ(r.succeeded, r.error.empty()) << r.error;
    EXPECT_EQ(r.statusCode, c.status);
    EXPECT_EQ(r.tag, "Get Response");
    // The address reported is the one asked for, not the one a redirect led to.
    EXPECT_EQ(r.url, url);
    if (c.body) {
        EXPECT_EQ(text(r.body), *c.body);
    }
    if (c.bodySize) {
        EXPECT_EQ(r.body.size(), *c.bodySize);
    }
    if (!c.errorHas.empty()) {
        EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << r.error;
    }
    EXPECT_LT(outcome.seconds, c.maxSeconds);
    // A password file usually contains "root:", so this would reveal local file content reaching
    // the body by whatever route, in any row.
    EXPECT_EQ(text(r.body).find("root:"), std::string::npos);
}

// Row names end up in the test names, so they must be unique and consist of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Server, HttpServerCaseTest, ::testing::ValuesIn(kServerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpTest, HandlerRunsOnlyFromTheQueueOnTheDrainingThread) {
    server.route("/feed", respond(200, "x"));
    bool ran = false;
    std::thread::id where;
    client.send({.url = server.url("/feed"), .tag = "t", .handler = [&](const HttpResponse&) {
                     ran = true;
                     where = std::this_thread::get_id();
                 }});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Only watches the queue and doesn't drain it, so that the finished reply can be caught
    // between delivery and handling.
    while (queue.pending() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(queue.pending(), 1u);
    EXPECT_FALSE(ran);
    EXPECT_EQ(transfersInFlight(), 1) << "delivered but not yet handled still counts";
    queue.drain();
    EXPECT_TRUE(ran);
    // The transfer itself may run elsewhere, but the handler must run on the thread that drains,
    // which is why handlers in these tests touch locals without locks.
    EXPECT_EQ(where, std::this_thread::get_id());
    EXPECT_EQ(transfersInFlight(), 0);
}

TEST_F(HttpTest, RequestsRunInParallel) {
    Reply meet;
    // No reply is sent until three requests are open at once, so a client that sends one at a time
    // would not succeed.
    meet.waitForConcurrent = 3;
    meet.body = "met";
    server.route("/meet", meet);
    int succeeded = 0, done = 0;
    for (int i = 0; i < 3; ++i)
        client.send({.url = server.url("/meet"), .tag = "m", .handler = [&](const HttpResponse& r) {
                         ++done;
                         succeeded += r.succeeded;
                     }});
    // Exact even if replies are already in, because nothing is handled before the queue is pumped
    // below.
    EXPECT_EQ(transfersInFlight(), 3);
    ASSERT_TRUE(pumpUntil(queue, [&] { return done == 3; }));
    EXPECT_EQ(succeeded, 3);
}

TEST_F(HttpTest, ConnectTimeoutReachesOnlyRequestsSentAfterIt) {
    // An address where connecting neither succeeds nor fails, which is what a connect timeout
    // needs. Some systems answer such connects anyway, and then the test has nothing to measure.
    test::UnansweredListener silent;
    if (!silent.hangs())
        GTEST_SKIP() << "this system answers connects beyond a full backlog";
    EXPECT_EQ(client.connectTimeout(), HttpClient::kDefaultConnectTimeoutSeconds);
    std::optional<double> earlyFailedAt, lateFailedAt;
    std::string lateError;
    auto start = std::chrono::steady_clock::now();
    // Sent before the change: keeps the default connect timeout, so only its own total
    // limit of 2.5 s ends it.
    client.send({.url = silent.url(),
                 .tag = "early",
                 .handler =
                     [&](const HttpResponse& r) {
                         EXPECT_FALSE(r.succeeded);
                         earlyFailedAt = secondsSince(start);
                     },
                 .timeoutSeconds = 2.5});
    // Set between the two sends, so the early request shows that a request already sent isn't
    // affected and the late one that the new value is used.
    client.setConnectTimeout(0.3);
    EXPECT_EQ(client.connectTimeout(), 0.3);
    client.send({.url = silent.url(),
                 .tag = "late",
                 .handler =
                     [&](const HttpResponse& r) {
                         EXPECT_FALSE(r.succeeded);
                         lateError = r.error;
                         lateFailedAt = secondsSince(start);
                     },
                 .timeoutSeconds = 2.5});
    // Both requests are limited to 2.5 s in total, so 8 s is enough for either to report.
    ASSERT_TRUE(pumpUntil(
        queue, [&] { return earlyFailedAt && lateFailedAt; }, 8));
    // Lies between the 0.3 s connect timeout and the 2.5 s total limit, so only the connect
    // timeout can explain a pass.
    EXPECT_LT(*lateFailedAt, 1.5) << lateError;
    // libcurl words it "Failed to connect ..." or, when its own timer ends the connect,
    // "Connection timeout after 300 ms".
    std::string lower = lateError;
    // Lower case makes one search fit both wordings. The parameter is unsigned char because
    // std::tolower is undefined for negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_NE(lower.find("connect"), std::string::npos) << lateError;
    // Had the new value reached the early request, it would have ended after about 0.3 s. The
    // bound sits below 2.5 s to allow for timer slack.
    EXPECT_GT(*earlyFailedAt, 2.0);
}

TEST_F(HttpTest, DestroyedClientAbandonsItsRequests) {
    server.route("/hang", Reply{.action = Reply::Action::Hang});
    server.route("/feed", respond(200, "x"));
    // A separate client, because the fixture's one can't be destroyed in the middle of a test.
    auto doomed = std::make_unique<HttpClient>(queue);
    int handled = 0;
    doomed->send({.url = server.url("/hang"), .tag = "h", .handler = [&](auto&) { ++handled; }});
    doomed->send({.url = server.url("/feed"), .tag = "f", .handler = [&](auto&) { ++handled; }});
    // Let the quick one arrive in the queue and the slow one reach the server.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((queue.pending() == 0 || server.hits("/hang") == 0) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(server.hits("/hang"), 1);
    auto start = std::chrono::steady_clock::now();
    doomed.reset();
    EXPECT_LT(secondsSince(start), 1.0) << "shutting down waited for the hanging request";
    // The reply to /feed was queued before the client went away, so this drain is where a stale
    // handler would run.
    queue.drain();
    EXPECT_EQ(handled, 0) << "a handler ran after its client was destroyed";
    EXPECT_EQ(transfersInFlight(), 0);
}

TEST_F(HttpTest, SharedClientDeliversThroughTheMainQueue) {
    server.route("/feed", respond(200, "shared"));
    std::optional<HttpResponse> got;
    HttpClient::shared().send({.url = server.url("/feed"),
                               .tag = "s",
                               .handler = [&](const HttpResponse& r) { got = r; }});
    // The shared client delivers to the main queue, so pumping the fixture's queue would wait in
    // vain.
    ASSERT_TRUE(pumpUntil(mainTaskQueue(), [&] { return got.has_value(); }));
    EXPECT_TRUE(got->succeeded);
    EXPECT_EQ(text(got->body), "shared");
}

TEST_F(HttpTest, SendingWritesATraceLine) {
    auto path =
        std::filesystem::temp_directory_path() / ("hd-http-trace-" + std::to_string(getpid()));
    ASSERT_TRUE(trace::open(path.string()));
    // No route and no handler are needed: the trace line is written on sending, whatever the
    // server answers.
    client.send({.url = server.url("/x"), .tag = "Get Response"});
    // Closing comes before reading so that the line has reached the file.
    trace::close();
    std::ifstream in(path);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    auto json = nlohmann::json::parse(line);
    EXPECT_EQ(json["type"], "http");
    EXPECT_EQ(json["url"], server.url("/x"));
    EXPECT_EQ(json["tag"], "Get Response");
    std::filesystem::remove(path);
    // Waits for the request to finish, so the test doesn't end with it in flight.
    pumpUntil(queue, [] { return transfersInFlight() == 0; });
}

// A real TLS server with a self-signed certificate: the client must refuse it.
class TlsServer {
public:
    // Creates a certificate, then tries ports until an openssl server accepts connections. It
    // reports problems by leaving ready_ false rather than throwing, so the caller must check
    // ready() before using url().
    explicit TlsServer(const std::filesystem::path& dir) {
        if (std::system("command -v openssl >/dev/null 2>&1") != 0)
            return;
        std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
        std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                           "-addext subjectAltName=IP:127.0.0.1 -keyout " +
                           key + " -out " + cert + " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0)
            return;
        test::LocalHttpServer probe; // borrow a free port number
        // The probe keeps its own port until the constructor returns, so the search starts one
        // above. With a probe on 40000 the ports tried are 40001 to 40049.
        port_ = probe.port() + 1;
        for (; port_ < probe.port() + 50; ++port_) {
            std::string portText = "127.0.0.1:" + std::to_string(port_);
            // The array holds pointers into portText, cert and key, so these must live until the
            // spawn call is over. The null pointer marks the end of the arguments.
            const char* argv[] = {"openssl", "s_server",       "-quiet", "-www",
                                  "-accept", portText.c_str(), "-cert",  cert.c_str(),
                                  "-key",    key.c_str(),      nullptr};
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            // Sends the child's standard output and error to /dev/null to keep its messages out of
            // the test log.
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            int rc = posix_spawnp(&pid_, "openssl", &actions, nullptr, const_cast<char**>(argv),
                                  environ);
            posix_spawn_file_actions_destroy(&actions);
            if (rc != 0)
                return;
            // Ready once it accepts; a server that exits lost the port to someone else.
            for (int i = 0; i < 200; ++i) {
                int status = 0;
                // Looks for an exit before trying to connect, because another program holding the
                // port would accept the connection too. WNOHANG keeps the check from blocking
                // while the child lives.
                if (waitpid(pid_, &status, WNOHANG) == pid_) {
                    // The child has been reaped and its id may be reused, so it is cleared to keep
                    // stop() from signalling another process.
                    pid_ = -1;
                    break;
                }
                if (accepts()) {
                    ready_ = true;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            // Reached when the child has exited, where it does nothing, or after 200 tries of 20
            // ms, about 4 s, where it ends a child that never accepted. The loop then moves to the
            // next port.
            stop();
        }
    }
    ~TlsServer() { stop(); }
    bool ready() const { return ready_; }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    // A bare TCP connect without a TLS handshake, enough to show that something is listening.
    bool accepts() const {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port_));
        bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return ok;
    }
    // Can be called repeatedly: clearing pid_ makes the next call do nothing. The wait after
    // SIGTERM reaps the child and makes sure it has gone before the caller goes on.
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    // Positive while there is a child to stop, otherwise -1.
    pid_t pid_ = -1;
    int port_ = 0;
    bool ready_ = false;
};

TEST_F(HttpTest, UntrustedCertificateIsRefused) {
    auto dir = std::filesystem::temp_directory_path() / ("hd-tls-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        // The inner scope ends the server before the folder with its certificate and key is
        // removed.
        TlsServer tls(dir);
        if (!tls.ready())
            GTEST_SKIP() << "the openssl tool is needed to run a TLS server";
        Outcome outcome = fetch(client, queue, {.url = tls.url(), .tag = "tls"});
        ASSERT_TRUE(outcome.response);
        EXPECT_FALSE(outcome.response->succeeded);
        // The refusal must happen in the handshake, before any content is exchanged, so the page
        // that -www would serve must not show up here.
        EXPECT_TRUE(outcome.response->body.empty());
        // Checks the reason as well, since a server that had simply gone away would also give a
        // failure with an empty body.
        EXPECT_NE(outcome.response->error.find("certificate"), std::string::npos)
            << outcome.response->error;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace hd
