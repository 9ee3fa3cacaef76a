// A small HTTP/1.1 server on 127.0.0.1 with an ephemeral port, run inside a test to play
// the part of a well- or badly-behaved web server: it answers, answers slowly, never
// answers, resets the connection, redirects, or sends more than asked.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace hd::test {

struct Reply {
    enum class Action {
        Respond, // send the status line, headers and body below
        Hang,    // read the request and never answer
        Reset,   // read the request and reset the connection
    };
    Action action = Action::Respond;
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::size_t fillBytes = 0;     // when set, the body is this many 'x' bytes instead
    bool sendLength = true;        // false: no Content-Length, the body ends at close
    double delayBeforeSeconds = 0; // wait before the status line
    std::size_t chunkBytes = 0;    // when set, the body goes out in pieces of this size...
    double chunkDelaySeconds = 0;  // ...with this pause before each
    int waitForConcurrent = 0; // hold the answer until this many requests (any path) have arrived
};

class LocalHttpServer {
public:
    // Starts listening; the port is chosen by the system.
    LocalHttpServer();
    // Closes every connection (hanging ones included) and joins all threads.
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Sets how a path (without query) is answered; unknown paths get 404.
    void route(const std::string& path, Reply reply);
    // A redirect reply to location.
    static Reply redirect(const std::string& location, int status = 302);
    // "http://127.0.0.1:<port>" + path.
    std::string url(const std::string& path) const;
    int port() const { return port_; }
    // How many requests for path have arrived.
    int hits(const std::string& path) const;

private:
    void acceptLoop();
    void serve(int fd);
    bool sendAll(int fd, const char* data, std::size_t size);
    // Sleeps up to seconds; false if the server is stopping.
    bool pause(double seconds);

    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> arrived_{0};
    mutable std::mutex mutex_;
    std::map<std::string, Reply> routes_;
    std::map<std::string, int> hits_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

// A listening socket on 127.0.0.1 whose accept queue is full and never drained: the system
// drops further connection attempts, so a client's connect hangs until its own timeout.
class UnansweredListener {
public:
    UnansweredListener();
    ~UnansweredListener();
    UnansweredListener(const UnansweredListener&) = delete;
    UnansweredListener& operator=(const UnansweredListener&) = delete;

    // "http://127.0.0.1:<port>/".
    std::string url() const;
    // Whether a fresh connect really hangs (checked once at start).
    bool hangs() const { return hangs_; }

private:
    int listenFd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
    bool hangs_ = false;
};

} // namespace hd::test
