// HTTP client and file downloader. Requests are sent from the main thread, carried out
// by libcurl on a worker thread per client, and their handlers are delivered through a
// task queue (the director's main queue unless a test gives its own). Both speak only
// http and https, verify TLS certificates, follow at most five redirects and cap body
// size and total time, so an untrusted server can neither redirect to a local file nor
// fill memory or disk. Everything here except the workers runs on the main thread.
#pragma once

#include "engine/tasks.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hd {

// Readies libcurl once per process; the clients call it themselves, main may call it
// earlier so that it happens before any other thread exists.
void initNetworking();
// Requests and downloads sent whose handler has not yet run, over the whole engine.
int transfersInFlight();
// Cancels every request and download in flight, over the whole engine, and joins their
// workers, so that nothing is left to post to a queue that is about to go. Their handlers
// never run (partial files are removed), and transfers sent afterwards are dropped.
void shutdownNetworking();
// Lets transfers be sent again after shutdownNetworking (a runner starting over in-process).
void restartNetworking();

struct HttpResponse {
    bool succeeded = false; // transfer complete and status 2xx
    long statusCode = 0;    // 0 when no response arrived
    std::vector<char> body; // empty when the transfer was cut off
    std::string error;      // why it failed; empty on success
    std::string tag;        // the request's tag
    std::string url;        // the request's address
};

using HttpHandler = std::function<void(const HttpResponse&)>;

struct HttpRequest {
    std::string url;
    std::string tag;
    HttpHandler handler;                // may be empty
    double timeoutSeconds = 30;         // limit for the whole transfer
    std::size_t maxBodyBytes = 1 << 20; // a longer body fails the request
};

class HttpClient {
public:
    static constexpr double kDefaultConnectTimeoutSeconds = 10;

    // The engine's client, delivering to the engine's main task queue.
    static HttpClient& shared();

    // A client of its own; results is where handlers are queued and must outlive it.
    explicit HttpClient(TaskQueue& results = mainTaskQueue());
    // Abandons requests in flight: their handlers never run.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Connection timeout for requests sent from now on (those already sent keep theirs).
    void setConnectTimeout(double seconds);
    // The connection timeout the next request will get.
    double connectTimeout() const { return connectTimeout_; }
    // Sends a GET request; its handler runs later from the results queue. A request with an
    // empty address fails at once, and without a log line: having none is the caller's choice,
    // which the caller reports.
    void send(HttpRequest request);

private:
    struct Core;
    std::shared_ptr<Core> core_;
    double connectTimeout_ = kDefaultConnectTimeoutSeconds;
};

struct DownloadTask {
    std::string identifier;
    std::string requestURL;
    std::string storagePath;
};

struct DownloadError {
    // libcurl's result code (22 for an HTTP error status), or -1 for a local file error.
    int code = 0;
    // HTTP status, if a response arrived.
    long statusCode = 0;
    std::string message;
};

struct DownloaderOptions {
    double connectTimeoutSeconds = 10;
    double timeoutSeconds = 120;         // limit for one file, time spent waiting its turn included
    std::size_t maxFileBytes = 10 << 20; // a longer file fails its task
    long maxParallel = 4;                // transfers at once; more wait their turn
};

// Removes the partial files that downloads of an earlier run left in a folder (a run that
// was killed mid-transfer), and nothing else; returns how many went. Call it at launch,
// before any download starts there.
int removeStalePartialDownloads(const std::string& folder);

class Downloader {
public:
    // Handlers are queued on the main queue of the engine running when a task is created, so
    // a downloader may outlive one engine and serve the next.
    explicit Downloader(const DownloaderOptions& options = {});
    // results is where handlers are queued and must outlive the downloader.
    Downloader(const DownloaderOptions& options, TaskQueue& results);
    // Abandons tasks in flight (their partial files are removed); no handler runs after.
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Starts fetching url into storagePath. The file appears under that name only once it
    // is complete; a failed task leaves whatever stood there before.
    void createDownloadFileTask(const std::string& url, const std::string& storagePath,
                                const std::string& identifier = "");

    // Handlers read when a task's result is delivered, so replacing them redirects tasks
    // that are already running.
    std::function<void(const DownloadTask&)> onTaskSuccess;
    std::function<void(const DownloadTask&, const DownloadError&)> onTaskError;

    // Internal state that queued results check before they reach the handlers.
    struct Core;

private:
    std::shared_ptr<Core> core_;
    DownloaderOptions options_;
};

} // namespace hd
