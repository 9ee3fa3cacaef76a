/*
 * Passes ad requests by kind to the host through one lazily created object, whose construction
 * also fetches the identifier.
 */
#include "promo/Root.h"

#include "engine/jni.h"

// Every host call is written to the trace by the native-interface layer itself.

Root* Root::RootObject = nullptr;

Root* Root::getInstance() {
    if (!RootObject)
        RootObject = new Root();
    return RootObject;
}

Root::Root() {
    auto answer = hd::jni::callStaticString(hd::jni::hostBridgeClass(), "getUniqueID");
    // A failed call or a null answer leaves the member's default in place; an empty, non-null
    // string replaces it.
    if (answer.status == hd::jni::CallStatus::Ok && !answer.isNull)
        uniqueId = answer.value;
}

void Root::loadAds(int kind) {
    hd::jni::callStaticVoidInt(hd::jni::hostBridgeClass(), "loadAd", kind);
}
void Root::showAds(int kind) {
    hd::jni::callStaticVoidInt(hd::jni::hostBridgeClass(), "showAd", kind);
}
void Root::hideAds(int kind) {
    hd::jni::callStaticVoidInt(hd::jni::hostBridgeClass(), "hideAd", kind);
}
