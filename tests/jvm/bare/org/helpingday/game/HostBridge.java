package org.helpingday.game;

/**
 * A host bridge class of the right name that has none of the four host methods, as an
 * outdated or stripped host would ship it. Only {@link #present(int)} is there, so a test
 * can tell that the class itself is on the class path.
 */
public final class HostBridge {
    private HostBridge() {}

    public static void present(int unused) {}

    /** The right name with the wrong signature. */
    public static void loadAd(String kind) {}
}
