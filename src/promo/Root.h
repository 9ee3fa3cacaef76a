// The bridge to the host's ad functions: static methods of the host bridge
// class, called through the native interface. Without a host (the desktop)
// every call finds nothing and does nothing.
#pragma once

#include <string>

class Root {
public:
    // The one bridge, created on first use and never destroyed.
    static Root* getInstance();
    static Root* RootObject;

    // Asks the host for its device identifier; keeps "1234567890" when there is no answer.
    Root();

    // Asks the host to load an ad of a kind.
    void loadAds(int kind);
    // Asks the host to show an ad of a kind.
    void showAds(int kind);
    // Asks the host to hide an ad of a kind.
    void hideAds(int kind);

    std::string uniqueId = "1234567890";
};
