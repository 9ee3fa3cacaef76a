#include "promo/Promotion.h"

#include "engine/files.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/tasks.h"

#include <algorithm>
#include <chrono>

#ifndef HD_FEED_URL
#define HD_FEED_URL ""
#endif

namespace {

constexpr const char* kTag = "promotion";
constexpr const char* kRequestTag = "Get Response";
constexpr int kMoreAppsPictures = 11;
// More-apps entries written in one frame: each costs two store writes and two log lines (some
// 30 us in all, ten times that under the sanitizers). A slice takes at least the first few (so a
// feed of the usual size is written in its own frame), then stops once it has taken a few
// milliseconds or the most entries a frame takes.
constexpr std::size_t kFewestEntriesPerFrame = 32;
constexpr std::size_t kMostEntriesPerFrame = 256;
constexpr std::chrono::microseconds kSliceBudget{4000};

std::string& feedAddressSetting() {
    static std::string address = HD_FEED_URL;
    return address;
}

// The body up to its first zero byte, as the feeds are text.
std::string bodyText(const hd::HttpResponse& response) {
    std::string body(response.body.begin(), response.body.end());
    if (auto zero = body.find('\0'); zero != std::string::npos)
        body.resize(zero);
    return body;
}

} // namespace

Promotion* Promotion::s_instance = nullptr;

Promotion* Promotion::getInstance() {
    if (!s_instance)
        s_instance = new Promotion();
    return s_instance;
}

void Promotion::setFeedAddress(const std::string& address) {
    feedAddressSetting() = address;
}
const std::string& Promotion::feedAddress() {
    return feedAddressSetting();
}

Promotion::Promotion() : downloader(std::make_shared<hd::Downloader>()) {}

void Promotion::sendFeedRequest(ResponseHandler handler) {
    // Without an address the request still goes out and fails like any other, so the flags, keys
    // and handler lines are those of a failed feed.
    if (feedAddress().empty() && !saidNoAddress_) {
        HD_LOGI(kTag, "no promotion feed address is set");
        saidNoAddress_ = true;
    }
    auto& client = hd::HttpClient::shared();
    client.send({.url = feedAddress(),
                 .tag = kRequestTag,
                 .handler = [this, handler, &client](const hd::HttpResponse& r) {
                     (this->*handler)(&client, r);
                 }});
    // The timeout belongs to the shared client, so it governs the requests sent after this one.
    client.setConnectTimeout(4);
}

void Promotion::callForLinks() {
    if (hd::defaultStore().getBool("downloadBigBanner", false))
        return;
    sendFeedRequest(&Promotion::onHttpRequestCompletedBigBanner);
}

void Promotion::callforMoreApps() {
    HD_LOGD(kTag, "11.1");
    if (hd::defaultStore().getBool("downloadmoreapps", false)) {
        HD_LOGD(kTag, "11.3");
        return;
    }
    HD_LOGD(kTag, "11.2");
    sendFeedRequest(&Promotion::onHttpRequestCompletedMoreApps);
    HD_LOGD(kTag, "11.4");
    HD_LOGD(kTag, "11.3");
}

std::vector<std::string> Promotion::getData(const std::string& text, const std::string& tag) {
    std::vector<std::string> found;
    const std::string open = "<" + tag;
    const std::string close = "</" + tag;
    std::size_t p = 0;
    for (;;) {
        std::size_t start = text.find(open, p);
        if (start == std::string::npos)
            return found;
        std::size_t gt = text.find('>', start);
        if (gt == std::string::npos)
            return found;
        std::size_t contentStart = gt + 1;
        std::size_t end = text.find(close, contentStart);
        if (end == std::string::npos)
            return found;
        found.push_back(text.substr(contentStart, end - contentStart));
        p = end;
    }
}

void Promotion::onHttpRequestCompletedBigBanner(hd::HttpClient*, const hd::HttpResponse& response) {
    std::string body = bodyText(response);
    if (!response.succeeded || body.empty())
        return;
    auto& store = hd::defaultStore();
    store.setString("rulesloadBiggerBannerResponce", body);
    std::string stored = store.getString("rulesloadBiggerBannerResponce", "");
    bannerPortraitUrls = getData(stored, "portrait");
    bannerLandscapeUrls = getData(stored, "landscape");
    bannerLinks = getData(stored, "link");
    bannerShowAdFlags = getData(stored, "showAd");
    if (bannerPortraitUrls.empty() || bannerLandscapeUrls.empty() || bannerLinks.empty())
        return;
    store.setString("BiggBannerlinkget" + std::to_string(0), bannerLinks[0]);
    std::vector<std::string> urls = {bannerPortraitUrls[0], bannerLandscapeUrls[0]};
    std::vector<std::string> names = {"gameName0.jpg", "gameName1.jpg"};
    store.setBool("downloadBigBanner", false);
    downloadImageFromUrlForNewClient(urls, names, "portrait1");
}

void Promotion::onHttpRequestCompletedMoreApps(hd::HttpClient*, const hd::HttpResponse& response) {
    HD_LOGD(kTag, "p 1");
    std::string body = bodyText(response);
    HD_LOGD(kTag, "p 2");
    if (!response.succeeded || body.empty())
        return;
    HD_LOGD(kTag, "p 21");
    auto& store = hd::defaultStore();
    store.setString("rulesloadMoreAppResponce", body);
    std::string stored = store.getString("rulesloadMoreAppResponce", "");
    moreAppNames = getData(stored, "name");
    moreAppImageUrls = getData(stored, "image");
    moreAppLinks = getData(stored, "link");
    moreAppShowAdFlags = getData(stored, "showAd");
    if (moreAppNames.empty() || moreAppImageUrls.empty() || moreAppLinks.empty())
        return;
    HD_LOGD(kTag, "p 22");
    // A feed with fewer links than names is handled up to the shorter list.
    std::size_t apps = std::min(moreAppNames.size(), moreAppLinks.size());
    std::uint64_t feed = ++moreAppsFeed_;
    // This frame has stored and scanned the whole body (and may take the other feed's too): a
    // long feed's entries start in the next.
    if (apps > kFewestEntriesPerFrame)
        hd::mainTaskQueue().post([this, feed, apps] { applyMoreApps(feed, 0, apps); });
    else
        applyMoreApps(feed, 0, apps);
}

void Promotion::applyMoreApps(std::uint64_t feed, std::size_t from, std::size_t count) {
    // The lists now belong to a newer feed, which writes its own entries.
    if (feed != moreAppsFeed_)
        return;
    auto& store = hd::defaultStore();
    auto start = std::chrono::steady_clock::now();
    std::size_t end = from;
    for (std::size_t last = std::min(count, from + kMostEntriesPerFrame); end < last; ++end) {
        if (end >= from + kFewestEntriesPerFrame &&
            std::chrono::steady_clock::now() - start >= kSliceBudget)
            break;
        HD_LOGD(kTag, "p 22 %d", static_cast<int>(end));
        store.setString("moregameName" + std::to_string(end), moreAppNames[end]);
        store.setString("moregamelinkget" + std::to_string(end), moreAppLinks[end]);
        HD_LOGD(kTag, "p 222 %d", static_cast<int>(end));
    }
    if (end < count) {
        // The object lives to the end of the process, so the next frame finds it.
        hd::mainTaskQueue().post([this, feed, end, count] { applyMoreApps(feed, end, count); });
        return;
    }
    finishMoreApps();
}

void Promotion::finishMoreApps() {
    auto& store = hd::defaultStore();
    HD_LOGD(kTag, "p 23");
    std::vector<std::string> urls;
    std::vector<std::string> names;
    std::size_t pictures = std::min<std::size_t>(kMoreAppsPictures, moreAppImageUrls.size());
    for (std::size_t i = 0; i < pictures; ++i) {
        urls.push_back(moreAppImageUrls[i]);
        names.push_back("moregameName" + std::to_string(i) + ".jpg");
    }
    store.setBool("downloadmoreapps", false);
    HD_LOGD(kTag, "Set True False 1");
    downloadImageMoreAppFromUrl(urls, names, "moreappsimages");
}

void Promotion::downloadImageFromUrlForNewClient(std::vector<std::string> urls,
                                                 std::vector<std::string> names, std::string) {
    if (!downloader)
        return;
    auto& store = hd::defaultStore();
    store.setBool("laodingImages", true);
    std::string folder = hd::files::writablePath();
    std::size_t count = std::min(urls.size(), names.size());
    bigBanner_ = {static_cast<int>(count), 0, false};
    for (std::size_t i = 0; i < count; ++i) {
        std::string index = std::to_string(i);
        store.setBool("downloadComplete1gameName" + index, false);
        store.setString("ImagePathgameName" + index + ".png", folder + names[i]);
        pending_[folder + names[i]] = {Batch::BigBanner, static_cast<int>(i)};
        downloader->createDownloadFileTask(urls[i], folder + names[i], "");
    }
    installHandlers();
}

void Promotion::downloadImageMoreAppFromUrl(std::vector<std::string> urls,
                                            std::vector<std::string> names, std::string) {
    if (!downloader)
        return;
    auto& store = hd::defaultStore();
    HD_LOGD(kTag, "d 1");
    store.setBool("laodingImages", true);
    HD_LOGD(kTag, "d 2");
    std::string folder = hd::files::writablePath();
    HD_LOGD(kTag, "d 3");
    std::size_t count = std::min(urls.size(), names.size());
    moreApps_ = {static_cast<int>(count), 0, false};
    for (std::size_t i = 0; i < count; ++i) {
        std::string index = std::to_string(i);
        HD_LOGD(kTag, "d 4 :: %d ", static_cast<int>(i));
        HD_LOGD(kTag, "d 5 NP::   || ");
        store.setBool("downloadCompletemoregameName" + index, false);
        HD_LOGD(kTag, "d 55 NP::   || ");
        store.setString("ImagePathmoregameName" + index + ".jpg", folder + names[i]);
        HD_LOGD(kTag, "d 6");
        HD_LOGD(kTag, "dd :: url : %s  , namne : %s%s", urls[i].c_str(), folder.c_str(),
                names[i].c_str());
        pending_[folder + names[i]] = {Batch::MoreApps, static_cast<int>(i)};
        downloader->createDownloadFileTask(urls[i], folder + names[i], "");
    }
    HD_LOGD(kTag, "d 7");
    installHandlers();
}

void Promotion::installHandlers() {
    downloader->onTaskSuccess = [this](const hd::DownloadTask& task) { onTaskSuccess(task); };
    downloader->onTaskError = [this](const hd::DownloadTask& task, const hd::DownloadError&) {
        onTaskError(task);
    };
}

void Promotion::onTaskSuccess(const hd::DownloadTask& task) {
    auto it = pending_.find(task.storagePath);
    if (it == pending_.end())
        return;
    PendingTask done = it->second;
    pending_.erase(it);
    auto& store = hd::defaultStore();
    std::string index = std::to_string(done.index);
    HD_LOGD(kTag, "d 8");
    ++finishedTaskCount;
    if (done.batch == Batch::BigBanner) {
        store.setBool("downloadComplete1gameName" + index, true);
        store.setBool("internetoff", true);
        // The batch counts as in place only once every one of its pictures has arrived.
        if (++bigBanner_.succeeded == bigBanner_.tasks && !bigBanner_.failed)
            store.setBool("downloadBigBanner", true);
    } else {
        HD_LOGD(kTag, "Set True");
        HD_LOGD(kTag, "fName : %s", task.storagePath.c_str());
        store.setBool("downloadCompletemoregameName" + index, true);
        store.setBool("internetoff", true);
        if (++moreApps_.succeeded == moreApps_.tasks && !moreApps_.failed)
            store.setBool("downloadmoreapps", true);
    }
}

void Promotion::onTaskError(const hd::DownloadTask& task) {
    auto it = pending_.find(task.storagePath);
    if (it == pending_.end())
        return;
    PendingTask failed = it->second;
    pending_.erase(it);
    auto& store = hd::defaultStore();
    ++finishedTaskCount;
    HD_LOGD(kTag, "Error !!");
    // A failed picture resets its own feed, so the next launch asks for it again.
    if (failed.batch == Batch::BigBanner) {
        bigBanner_.failed = true;
        store.setString("rulesloadBiggerBannerResponce", "NULL");
        store.setBool("downloadBigBanner", false);
        HD_LOGD(kTag, "Set True False 0");
    } else {
        moreApps_.failed = true;
        store.setString("rulesloadMoreAppResponce", "NULL");
        store.setBool("downloadmoreapps", false);
        HD_LOGD(kTag, "Set True False 3");
    }
}
