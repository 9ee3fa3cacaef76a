/*
 * Serves scripted HTTP answers on the loopback address, so network code can be tried against slow,
 * broken, huge or missing replies. One thread accepts connections and starts a further thread for
 * each, which reads the request head, copies the reply registered for its path and plays it out.
 * Routes, hit counts and the thread list share one mutex. Shutdown works through a pipe: the waits
 * in these threads poll it too, so one byte ends them early. A second class offers a port where
 * connection attempts stay unanswered.
 */
#include "support/local_http_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace hd::test {
namespace {

int listenOn127(int backlog, int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, which getsockname reads back below, so servers
    // running side by side do not collide.
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, backlog) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

LocalHttpServer::LocalHttpServer() {
    listenFd_ = listenOn127(64, port_);
    if (::pipe2(wakePipe_, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
    stopping_ = true;
    // One byte that nobody reads keeps every poll on the pipe awake from now on.
    char byte = 1;
    [[maybe_unused]] auto ignored = ::write(wakePipe_[1], &byte, 1);
    // The acceptor must end first, as it adds to the list of connection threads. That list is then
    // moved out, because those threads take the same mutex to find their route and joining them
    // under it could deadlock.
    acceptor_.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
    }
    for (auto& thread : connections)
        thread.join();
    ::close(listenFd_);
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
}

void LocalHttpServer::route(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(reply);
}

Reply LocalHttpServer::redirect(const std::string& location, int status) {
    Reply reply;
    reply.status = status;
    reply.headers = {{"Location", location}};
    return reply;
}

std::string LocalHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Paths without a route are counted too; one never asked for gives 0.
int LocalHttpServer::hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

// True when the whole time passed, false as soon as the shutdown byte is in the pipe. 0.01 s
// becomes a poll of 10 ms.
bool LocalHttpServer::pause(double seconds) {
    pollfd wake{wakePipe_[0], POLLIN, 0};
    return ::poll(&wake, 1, static_cast<int>(seconds * 1000)) == 0;
}

void LocalHttpServer::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        // An interrupted poll leaves both results at 0, so the loop simply starts again.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, fd] { serve(fd); });
    }
}

// Sends everything or gives false, on shutdown or when the client is gone. A poll that times out
// is tried again, so a slow reader is waited for without limit.
bool LocalHttpServer::sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        pollfd fds[2] = {{fd, POLLOUT, 0}, {wakePipe_[0], POLLIN, 0}};
        ::poll(fds, 2, 1000);
        if (fds[1].revents)
            return false;
        if (!(fds[0].revents & POLLOUT)) {
            if (fds[0].revents)
                return false;
            continue;
        }
        // MSG_NOSIGNAL turns a vanished client into an error instead of a signal that kills the
        // process. MSG_DONTWAIT keeps the thread out of a blocking send, where the pipe could not
        // wake it.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void LocalHttpServer::serve(int fd) {
    // Read the request head.
    std::string head;
    // Reads up to the blank line that ends the head, or until 64 KiB have come.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        ::poll(fds, 2, 1000);
        if (fds[1].revents) {
            ::close(fd);
            return;
        }
        if (!fds[0].revents)
            continue;
        char buffer[4096];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            ::close(fd);
            return;
        }
        head.append(buffer, static_cast<std::size_t>(n));
    }
    std::string path;
    auto firstSpace = head.find(' ');
    if (firstSpace != std::string::npos) {
        // From "GET /a?x=1 HTTP/1.1" this takes "/a?x=1", then cuts the query to leave "/a", the
        // key for both routes and hits.
        auto secondSpace = head.find(' ', firstSpace + 1);
        path = head.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        path = path.substr(0, path.find('?'));
    }
    Reply reply;
    {
        std::lock_guard lock(mutex_);
        ++hits_[path];
        auto it = routes_.find(path);
        if (it != routes_.end()) {
            // A copy, so the reply can be played out without the lock and while the test changes
            // the route.
            reply = it->second;
        } else {
            reply.status = 404;
            reply.body = "not found";
        }
    }

    // Arrivals are counted, never uncounted: once the last one is in, every earlier one is
    // still waiting, so all of them go on.
    ++arrived_;
    // With a value of 3, the first two requests look every 10 ms until a third arrives, then all
    // go on. The count covers every path since the server started. After five seconds the request
    // gets a 503 instead.
    if (reply.waitForConcurrent > 0) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (arrived_.load() < reply.waitForConcurrent &&
               std::chrono::steady_clock::now() < deadline && pause(0.01)) {
        }
        if (arrived_.load() < reply.waitForConcurrent) {
            reply = Reply{};
            reply.status = 503;
            reply.body = "the other requests never came";
        }
    }

    switch (reply.action) {
    case Reply::Action::Hang:
        // Holds the connection open without a word until the server shuts down.
        while (pause(1)) {
        }
        break;
    case Reply::Action::Reset: {
        // Lingering for zero seconds makes the close below drop the connection with a reset
        // instead of an orderly end.
        linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        break;
    }
    case Reply::Action::Respond: {
        if (reply.delayBeforeSeconds > 0 && !pause(reply.delayBeforeSeconds))
            break;
        // A fill size takes precedence over the body text.
        std::string body = reply.fillBytes ? std::string() : reply.body;
        std::size_t length = reply.fillBytes ? reply.fillBytes : body.size();
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Answer\r\n";
        for (auto& [name, value] : reply.headers)
            out += name + ": " + value + "\r\n";
        // Without a length, the client can tell the end of the body only by the connection
        // closing.
        if (reply.sendLength)
            out += "Content-Length: " + std::to_string(length) + "\r\n";
        out += "Connection: close\r\n\r\n";
        if (!sendAll(fd, out.data(), out.size()))
            break;
        std::size_t piece = reply.chunkBytes ? reply.chunkBytes : 65536;
        // One piece of filler is sent again and again, so a huge answer needs little memory. For
        // 100000 bytes and no chunk size, the pieces are 65536 and 34464.
        std::string filler(reply.fillBytes ? std::min(piece, reply.fillBytes) : 0, 'x');
        for (std::size_t sent = 0; sent < length;) {
            std::size_t n = std::min(piece, length - sent);
            // The delay comes before each piece, the first included.
            if (reply.chunkDelaySeconds > 0 && !pause(reply.chunkDelaySeconds))
                break;
            const char* data = reply.fillBytes ? filler.data() : body.data() + sent;
            if (!sendAll(fd, data, n))
                break;
            sent += n;
        }
        ::shutdown(fd, SHUT_WR);
        // Wait for the client to close first, so that the close sends no reset.
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        ::poll(fds, 2, 2000);
        break;
    }
    }
    ::close(fd);
}

// Nothing here ever accepts, so finished connections pile up in the shortest queue that can be
// asked for.
UnansweredListener::UnansweredListener() {
    listenFd_ = listenOn127(0, port_);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port_));
    // Connect until one attempt stays unanswered: from then on the queue is full.
    for (int attempt = 0; attempt < 16 && !hangs_; ++attempt) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            break;
        // Kept open until the destructor, since the waiting connections are what fills the queue.
        fillers_.push_back(fd);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            continue;
        if (errno != EINPROGRESS)
            break;
        pollfd wait{fd, POLLOUT, 0};
        // No event within 300 ms means the attempt hangs, which ends the loop. An event means it
        // was answered, and another is made, up to 16.
        hangs_ = ::poll(&wait, 1, 300) == 0;
    }
}

UnansweredListener::~UnansweredListener() {
    for (int fd : fillers_)
        ::close(fd);
    ::close(listenFd_);
}

std::string UnansweredListener::url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

} // namespace hd::test
