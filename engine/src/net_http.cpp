#include "engine/log.h"
#include "engine/net.h"
#include "engine/trace.h"
#include "engine_parts.h"
#include "net_transfer.h"

#include <utility>

namespace hd {

struct HttpClient::Core {
    explicit Core(TaskQueue& queue) : results(queue), worker(0) {}
    TaskQueue& results;
    net::TransferWorker worker;
};

namespace {

class HttpJob : public net::TransferJob {
public:
    HttpJob(HttpRequest request, TaskQueue& results, std::weak_ptr<void> life)
        : request_(std::move(request)), results_(results), life_(std::move(life)),
          inFlight_(std::make_shared<net::InFlight>()) {}

    bool setUp(double connectTimeout, std::string& why) {
        net::TransferLimits limits{connectTimeout, request_.timeoutSeconds, request_.maxBodyBytes};
        if (!configure(request_.url, limits, why))
            return false;
        CURLcode code = curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpJob::onData);
        if (code == CURLE_OK)
            code = curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        if (code != CURLE_OK)
            why = curl_easy_strerror(code);
        return code == CURLE_OK;
    }

    void finished(CURLcode result) override {
        HttpResponse response;
        response.statusCode = responseCode();
        if (tooLong_)
            response.error =
                "response body longer than " + std::to_string(request_.maxBodyBytes) + " bytes";
        else if (result != CURLE_OK)
            response.error = describe(result);
        else if (response.statusCode < 200 || response.statusCode > 299)
            response.error = "HTTP status " + std::to_string(response.statusCode);
        response.succeeded = response.error.empty();
        // A cut-off body is never handed on, so no reader can mistake part of it for all.
        if (result == CURLE_OK)
            response.body = std::move(body_);
        complete(std::move(response));
    }

    // Delivers a response (failed or not) through the results queue.
    void complete(HttpResponse response) {
        response.tag = request_.tag;
        response.url = request_.url;
        // The count travels with the result, so it drops only once the handler has run.
        deliver(results_, life_, std::move(request_.handler), std::move(response),
                std::move(inFlight_));
    }

    static void deliver(TaskQueue& results, std::weak_ptr<void> life, HttpHandler handler,
                        HttpResponse response, std::shared_ptr<net::InFlight> inFlight) {
        // An empty address is the caller's own choice of having none, which the caller reports.
        if (!response.succeeded && !response.url.empty())
            HD_LOGI("http", "request %s (%s) failed: %s", response.url.c_str(),
                    response.tag.c_str(), response.error.c_str());
        results.post([life = std::move(life), handler = std::move(handler),
                      response = std::move(response), inFlight = std::move(inFlight)] {
            if (!life.expired() && handler)
                handler(response);
        });
    }

private:
    static size_t onData(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<HttpJob*>(user);
        size_t bytes = size * count;
        if (self->body_.size() + bytes > self->request_.maxBodyBytes) {
            // Servers that send no length are stopped here; returning short aborts the transfer.
            self->tooLong_ = true;
            return 0;
        }
        self->body_.insert(self->body_.end(), data, data + bytes);
        return bytes;
    }

    HttpRequest request_;
    TaskQueue& results_;
    std::weak_ptr<void> life_;
    std::shared_ptr<net::InFlight> inFlight_;
    std::vector<char> body_;
    bool tooLong_ = false;
};

} // namespace

HttpClient& HttpClient::shared() {
    auto& client = parts().http;
    if (!client)
        client = std::make_unique<HttpClient>();
    return *client;
}

HttpClient::HttpClient(TaskQueue& results) {
    initNetworking();
    core_ = std::make_shared<Core>(results);
}

HttpClient::~HttpClient() = default;

void HttpClient::setConnectTimeout(double seconds) {
    connectTimeout_ = seconds;
}

void HttpClient::send(HttpRequest request) {
    trace::emit("http", {{"url", request.url}, {"tag", request.tag}});
    bool noAddress = request.url.empty();
    auto job = std::make_unique<HttpJob>(std::move(request), core_->results, core_);
    std::string why;
    // The timeout is taken now, so a later setConnectTimeout does not reach this request. An
    // empty address fails at once, without a transfer.
    if (noAddress || !job->setUp(connectTimeout_, why)) {
        HttpResponse response;
        response.error = noAddress ? "no address" : why;
        job->complete(std::move(response));
        return;
    }
    core_->worker.submit(std::move(job));
}

} // namespace hd
