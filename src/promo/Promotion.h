// The cross-promotion client: fetches the big-banner and more-apps feeds at
// launch, records their entries in the persistent store and downloads the
// promoted apps' pictures into the writable folder for readers outside the game.
#pragma once

#include "engine/net.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Promotion {
public:
    // The one promotion client, created on first use and never destroyed.
    static Promotion* getInstance();
    static Promotion* s_instance;

    // Sets the feed address for this run (a build setting by default; empty makes every request
    // fail).
    static void setFeedAddress(const std::string& address);
    static const std::string& feedAddress();

    Promotion();

    // Starts the big-banner request unless its pictures are already in place.
    void callForLinks();
    // Starts the more-apps request unless its pictures are already in place.
    void callforMoreApps();
    // Response handlers, delivered on the main thread. A more-apps feed's entries are written a
    // slice a frame, so a long feed holds no frame for long; its pictures start after the last.
    void onHttpRequestCompletedBigBanner(hd::HttpClient* client, const hd::HttpResponse& response);
    void onHttpRequestCompletedMoreApps(hd::HttpClient* client, const hd::HttpResponse& response);
    // The contents of every element named `tag` in `text`, in order (names match by prefix).
    static std::vector<std::string> getData(const std::string& text, const std::string& tag);

    // Starts the big-banner picture batch.
    void downloadImageFromUrlForNewClient(std::vector<std::string> urls,
                                          std::vector<std::string> names, std::string folder);
    // Starts the more-apps picture batch.
    void downloadImageMoreAppFromUrl(std::vector<std::string> urls, std::vector<std::string> names,
                                     std::string folder);

    std::shared_ptr<hd::Downloader> downloader;
    int finishedTaskCount = 0;
    std::vector<std::string> bannerPortraitUrls;
    std::vector<std::string> bannerLandscapeUrls;
    std::vector<std::string> bannerLinks;
    std::vector<std::string> bannerShowAdFlags;
    std::vector<std::string> moreAppNames;
    std::vector<std::string> moreAppImageUrls;
    std::vector<std::string> moreAppLinks;
    std::vector<std::string> moreAppShowAdFlags;

private:
    enum class Batch { BigBanner, MoreApps };
    struct PendingTask {
        Batch batch;
        int index;
    };
    struct BatchState {
        int tasks = 0;
        int succeeded = 0;
        bool failed = false;
    };
    using ResponseHandler = void (Promotion::*)(hd::HttpClient*, const hd::HttpResponse&);
    // Sends a GET for the feed with a handler, then sets the shared client's connection timeout.
    void sendFeedRequest(ResponseHandler handler);
    void installHandlers();
    // Writes the more-apps entries from `from` on, up to a slice of them; the rest follow in the
    // next frames, and the pictures after the last. A newer feed stops an older one's slices.
    void applyMoreApps(std::uint64_t feed, std::size_t from, std::size_t count);
    void finishMoreApps();
    void onTaskSuccess(const hd::DownloadTask& task);
    void onTaskError(const hd::DownloadTask& task);

    // Which batch and picture each destination path belongs to, so every task reports to its own
    // batch.
    std::map<std::string, PendingTask> pending_;
    // The missing feed address is reported once, not for every request that fails for it.
    bool saidNoAddress_ = false;
    // Counts more-apps feeds, so the slices of one replaced by a newer feed stop.
    std::uint64_t moreAppsFeed_ = 0;
    BatchState bigBanner_;
    BatchState moreApps_;
};
