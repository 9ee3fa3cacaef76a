#include "promo/Root.h"

#include "engine/jni.h"
#include "engine/trace.h"

namespace {

void traceCall(const char* method, int kind, bool found) {
    hd::trace::emit("host", {{"method", method}, {"arg", kind}, {"found", found}});
}

void callWithKind(const char* method, int kind) {
    auto status = hd::jni::callStaticVoidInt(hd::jni::kHostBridgeClass, method, kind);
    traceCall(method, kind, status != hd::jni::CallStatus::NotFound);
}

} // namespace

Root* Root::RootObject = nullptr;

Root* Root::getInstance() {
    if (!RootObject)
        RootObject = new Root();
    return RootObject;
}

Root::Root() {
    auto answer = hd::jni::callStaticString(hd::jni::kHostBridgeClass, "getUniqueID");
    bool found = answer.status != hd::jni::CallStatus::NotFound;
    hd::trace::emit("host", {{"method", "getUniqueID"}, {"found", found}});
    if (answer.status == hd::jni::CallStatus::Ok && !answer.isNull)
        uniqueId = answer.value;
}

void Root::loadAds(int kind) { callWithKind("loadAd", kind); }
void Root::showAds(int kind) { callWithKind("showAd", kind); }
void Root::hideAds(int kind) { callWithKind("hideAd", kind); }
