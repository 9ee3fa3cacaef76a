// Internals shared by the HTTP client and the downloader: one curl multi handle driven
// by one worker thread, the safe per-transfer options, and the in-flight count.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hd {
struct NetState;
}

namespace hd::net {

// Counts one transfer as in flight for as long as it lives; shared by the copies of the
// closure that delivers its result.
class InFlight {
public:
    InFlight();
    ~InFlight();
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

private:
    std::atomic<int>* count_;
};

struct TransferLimits {
    double connectTimeoutSeconds = 10;
    double timeoutSeconds = 30;
    std::size_t maxBytes = 1 << 20;
};

// One transfer owned by the worker. A job destroyed without finished() having been called
// was abandoned and must clean up after itself (its destructor runs on either thread).
class TransferJob {
public:
    TransferJob();
    virtual ~TransferJob();
    TransferJob(const TransferJob&) = delete;
    TransferJob& operator=(const TransferJob&) = delete;

    // Applies the protocol, redirect, TLS, size and time limits and the address; on failure
    // tells why in `why`. Subclasses then install their write callback.
    bool configure(const std::string& url, const TransferLimits& limits, std::string& why);
    CURL* easy() const { return easy_; }
    // Called on the worker thread when the transfer has ended, with curl's result.
    virtual void finished(CURLcode result) = 0;

protected:
    // Text for a failed transfer: curl's own detail when it has one.
    std::string describe(CURLcode result) const;
    long responseCode() const;

    CURL* easy_ = nullptr;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};

class TransferWorker {
public:
    // maxParallel 0 means no limit.
    explicit TransferWorker(long maxParallel);
    // Abandons every job (without calling finished) and joins the thread.
    ~TransferWorker();
    TransferWorker(const TransferWorker&) = delete;
    TransferWorker& operator=(const TransferWorker&) = delete;

    // Hands a configured job to the worker thread, starting the thread on first use. While
    // networking is shut down the job is abandoned at once.
    void submit(std::unique_ptr<TransferJob> job);
    // Abandons every job (without calling finished) and joins the thread; a later submit
    // starts a new one.
    void stop();
    // Stops and forgets the engine it was registered with (that engine shuts networking down).
    void release();

private:
    void run();

    NetState* registeredIn_ = nullptr;
    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    std::vector<std::unique_ptr<TransferJob>> incoming_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace hd::net
