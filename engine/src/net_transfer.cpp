#include "net_transfer.h"

#include "engine/log.h"
#include "engine/net.h"
#include "engine_parts.h"

#include <atomic>
#include <cassert>
#include <unordered_map>

namespace hd {

namespace {

NetState& registry() {
    return parts().net;
}

} // namespace

void initNetworking() {
    // libcurl counts its initialisations; it is thread-safe in the versions this builds on.
    static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK)
        HD_LOGE("net", "libcurl did not start: %s", curl_easy_strerror(code));
}

int transfersInFlight() {
    return registry().inFlight.load();
}

void shutdownNetworking() {
    auto& r = registry();
    std::vector<net::TransferWorker*> workers;
    {
        std::lock_guard lock(r.mutex);
        r.shutDown = true;
        workers.swap(r.workers);
    }
    // A stopped worker is no longer registered; it registers again if it is used again.
    for (net::TransferWorker* worker : workers)
        worker->release();
}

void restartNetworking() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.shutDown = false;
}

namespace net {

InFlight::InFlight() : count_(&registry().inFlight) {
    ++*count_;
}
InFlight::~InFlight() {
    --*count_;
}

TransferJob::TransferJob() {
    easy_ = curl_easy_init();
}

TransferJob::~TransferJob() {
    if (easy_)
        curl_easy_cleanup(easy_);
}

bool TransferJob::configure(const std::string& url, const TransferLimits& limits,
                            std::string& why) {
    if (!easy_) {
        why = "libcurl handle unavailable";
        return false;
    }
    auto ms = [](double seconds) { return static_cast<long>(seconds * 1000); };
    // Any option that does not take must fail the request: running it without the limit
    // would be running it unsafely.
    CURLcode code = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        if (code == CURLE_OK)
            code = curl_easy_setopt(easy_, option, value);
    };
    set(CURLOPT_ERRORBUFFER, errorBuffer_);
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, 5L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT_MS, ms(limits.connectTimeoutSeconds));
    set(CURLOPT_TIMEOUT_MS, ms(limits.timeoutSeconds));
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    set(CURLOPT_USERAGENT, parts().def.userAgent.c_str());
    if (code != CURLE_OK) {
        why = std::string("libcurl refused a setting: ") + curl_easy_strerror(code);
        return false;
    }
    return true;
}

std::string TransferJob::describe(CURLcode result) const {
    if (errorBuffer_[0])
        return errorBuffer_;
    return curl_easy_strerror(result);
}

long TransferJob::responseCode() const {
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

TransferWorker::TransferWorker(long maxParallel) {
    initNetworking();
    multi_ = curl_multi_init();
    if (multi_ && maxParallel > 0)
        curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, maxParallel);
}

TransferWorker::~TransferWorker() {
    // A worker still registered belongs to a live engine; a shutdown has let go of the others.
    if (registeredIn_) {
        std::lock_guard lock(registeredIn_->mutex);
        std::erase(registeredIn_->workers, this);
    }
    stop();
    if (multi_)
        curl_multi_cleanup(multi_);
}

void TransferWorker::release() {
    registeredIn_ = nullptr;
    stop();
}

void TransferWorker::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    if (thread_.joinable()) {
        curl_multi_wakeup(multi_);
        thread_.join();
    }
    std::vector<std::unique_ptr<TransferJob>> abandoned;
    {
        std::lock_guard lock(mutex_);
        abandoned.swap(incoming_);
        stopping_ = false;
    }
    // Abandoned jobs clean up after themselves (partial files go) as they are destroyed here.
}

void TransferWorker::submit(std::unique_ptr<TransferJob> job) {
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        if (r.shutDown) {
            HD_LOGI("net", "networking is shut down; a new transfer is dropped");
            return;
        }
        // An object that outlives an engine (the game's process-wide ones) may use its worker
        // again under the next.
        if (registeredIn_ != &r) {
            r.workers.push_back(this);
            registeredIn_ = &r;
        }
    }
    if (!multi_) {
        job->finished(CURLE_FAILED_INIT);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        incoming_.push_back(std::move(job));
    }
    // Only the main thread submits, so starting the thread here cannot race.
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    else
        curl_multi_wakeup(multi_);
}

void TransferWorker::run() {
    std::unordered_map<CURL*, std::unique_ptr<TransferJob>> active;
    for (;;) {
        std::vector<std::unique_ptr<TransferJob>> fresh;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                break;
            fresh.swap(incoming_);
        }
        for (auto& job : fresh) {
            CURL* easy = job->easy();
            if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
                job->finished(CURLE_FAILED_INIT);
                continue;
            }
            active.emplace(easy, std::move(job));
        }
        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            // The message dies with the removal, so take what it says first.
            CURL* easy = message->easy_handle;
            CURLcode result = message->data.result;
            curl_multi_remove_handle(multi_, easy);
            auto it = active.find(easy);
            assert(it != active.end());
            std::unique_ptr<TransferJob> job = std::move(it->second);
            active.erase(it);
            job->finished(result);
        }
        // Returns early on socket activity, on curl's own timers and on a wakeup.
        curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    for (auto& [easy, job] : active)
        curl_multi_remove_handle(multi_, easy);
    active.clear();
}

} // namespace net
} // namespace hd
