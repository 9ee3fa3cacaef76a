package org.helpingday.game;

/**
 * The static entry points the native game calls through JNI to reach its host: loading,
 * showing and hiding an ad of a given kind, and fetching a device identifier.
 *
 * <p>The class is plain Java with no Android dependency. The host activity registers
 * itself (or any {@link Host}) at start-up; until then, and after it unregisters, the ad
 * calls do nothing and {@link #getUniqueID()} returns null, which the game treats as "no
 * identifier".
 */
public final class HostBridge {
    /** What a host provides. Calls arrive on the game's thread; the host picks its own. */
    public interface Host {
        void loadAd(int kind);

        void showAd(int kind);

        void hideAd(int kind);

        String getUniqueID();
    }

    private static volatile Host host;

    private HostBridge() {}

    /** Installs the host that receives the game's calls; null removes it. */
    public static void register(Host newHost) {
        host = newHost;
    }

    /** The host installed last, or null. */
    public static Host registered() {
        return host;
    }

    public static void loadAd(int kind) {
        Host h = host;
        if (h != null) {
            h.loadAd(kind);
        }
    }

    public static void showAd(int kind) {
        Host h = host;
        if (h != null) {
            h.showAd(kind);
        }
    }

    public static void hideAd(int kind) {
        Host h = host;
        if (h != null) {
            h.hideAd(kind);
        }
    }

    public static String getUniqueID() {
        Host h = host;
        return h != null ? h.getUniqueID() : null;
    }
}
