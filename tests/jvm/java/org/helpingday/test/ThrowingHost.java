package org.helpingday.test;

import org.helpingday.game.HostBridge;

/** A host whose every method throws, as a broken ad SDK might. */
public final class ThrowingHost implements HostBridge.Host {
    public static void install() {
        HostBridge.register(new ThrowingHost());
    }

    @Override
    public void loadAd(int kind) {
        throw new IllegalStateException("loadAd failed for kind " + kind);
    }

    @Override
    public void showAd(int kind) {
        throw new IllegalStateException("showAd failed for kind " + kind);
    }

    @Override
    public void hideAd(int kind) {
        throw new IllegalStateException("hideAd failed for kind " + kind);
    }

    @Override
    public String getUniqueID() {
        throw new SecurityException("no identifier for you");
    }
}
