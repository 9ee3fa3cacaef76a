// Fuzz target: arbitrary feed bodies through the tag scan and both response
// handlers. The downloader is left out, so no picture is fetched; the store
// lives in a temporary folder.
#include "promo/Promotion.h"

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/net.h"
#include "engine/store.h"
#include "engine/tasks.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

Promotion* setUp() {
    // One engine for the whole run, as in the game.
    static hd::Engine engine;
    hd::setLogToStderr(false);
    char pattern[] = "/tmp/hd-fuzz-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir)
        std::abort();
    hd::files::setWritablePath(dir);
    hd::setDefaultStorePath(std::string(dir) + "/store.db");
    static Promotion promotion;
    promotion.downloader.reset();
    return &promotion;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Promotion* promotion = setUp();
    if (size == 0)
        return 0;
    // The first byte picks the tag and the handler; the rest is the body.
    static const char* const tags[] = {"portrait", "landscape", "link", "showAd",
                                       "name",     "image",     "",     "<"};
    std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto found = Promotion::getData(body, tags[data[0] % 8]);
    for (auto& entry : found)
        if (entry.size() > body.size())
            std::abort();
    hd::HttpResponse response;
    response.succeeded = (data[0] & 0x10) != 0;
    response.body.assign(body.begin(), body.end());
    if (data[0] & 0x20)
        promotion->onHttpRequestCompletedMoreApps(nullptr, response);
    else
        promotion->onHttpRequestCompletedBigBanner(nullptr, response);
    // A long feed's entries follow in later frames; each input runs them all before the next.
    while (hd::mainTaskQueue().pending() > 0)
        hd::mainTaskQueue().drain();
    return 0;
}
