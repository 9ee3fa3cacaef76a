package org.helpingday.test;

import org.helpingday.game.HostBridge;

/** A host that writes down every call it receives, for the native side to read back. */
public final class RecordingHost implements HostBridge.Host {
    private static final StringBuilder calls = new StringBuilder();
    private final String id;

    private RecordingHost(String id) {
        this.id = id;
    }

    /** Registers a fresh recording host that answers getUniqueID with id. */
    public static synchronized void install(String id) {
        calls.setLength(0);
        HostBridge.register(new RecordingHost(id));
    }

    /** The calls so far, separated by spaces. */
    public static synchronized String calls() {
        return calls.toString().trim();
    }

    private static synchronized void note(String call) {
        calls.append(call).append(' ');
    }

    @Override
    public void loadAd(int kind) {
        note("loadAd(" + kind + ")");
    }

    @Override
    public void showAd(int kind) {
        note("showAd(" + kind + ")");
    }

    @Override
    public void hideAd(int kind) {
        note("hideAd(" + kind + ")");
    }

    @Override
    public String getUniqueID() {
        note("getUniqueID()");
        return id;
    }
}
