package org.helpingday.test;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Executor;
import org.helpingday.game.AdHost;
import org.helpingday.game.AdProvider;
import org.helpingday.game.HostBridge;

/**
 * The Android host's logic on a plain JVM: the game's calls through the bridge reach the ad
 * provider only on the UI thread and in order, no ad shows in the grace after launch, a
 * throwing provider harms nobody, and the identifier is a random one that stays. Exits with
 * status 1, naming each failed check, if any fails.
 */
public final class AdHostCheck {
    private static final List<String> failures = new ArrayList<>();

    private static void check(boolean ok, String what) {
        if (!ok) {
            failures.add(what);
        }
    }

    /** Runs posted calls only when told to, as a UI thread's queue would. */
    private static final class QueuedUiThread implements Executor {
        final List<Runnable> queued = new ArrayList<>();

        @Override
        public void execute(Runnable r) {
            queued.add(r);
        }

        void runAll() {
            List<Runnable> now = new ArrayList<>(queued);
            queued.clear();
            now.forEach(Runnable::run);
        }
    }

    private static final class RecordingProvider implements AdProvider {
        final StringBuilder calls = new StringBuilder();
        boolean fail;

        private void note(String call) {
            calls.append(call).append(' ');
            if (fail) {
                throw new IllegalStateException("no ad today");
            }
        }

        @Override
        public void load(int kind) {
            note("load(" + kind + ")");
        }

        @Override
        public void show(int kind) {
            note("show(" + kind + ")");
        }

        @Override
        public void hide(int kind) {
            note("hide(" + kind + ")");
        }
    }

    private static final class MemoryIds implements AdHost.IdStore {
        String id;
        int saves;

        @Override
        public String load() {
            return id;
        }

        @Override
        public void save(String newId) {
            id = newId;
            ++saves;
        }
    }

    public static void main(String[] args) {
        long[] now = {1_000};
        QueuedUiThread ui = new QueuedUiThread();
        RecordingProvider provider = new RecordingProvider();
        MemoryIds ids = new MemoryIds();
        HostBridge.register(new AdHost(provider, ui, ids, () -> now[0]));

        // At launch the main menu asks to show kind 1 and the first scene loads kind 2.
        HostBridge.showAd(1);
        HostBridge.loadAd(2);
        check(provider.calls.length() == 0, "a provider was called off the UI thread");
        ui.runAll();
        check(provider.calls.toString().equals("load(2) "),
                "in the launch grace only loading goes through: " + provider.calls);

        provider.calls.setLength(0);
        now[0] += AdHost.LAUNCH_GRACE_MILLIS;
        HostBridge.loadAd(2);
        HostBridge.showAd(2);
        HostBridge.hideAd(2);
        ui.runAll();
        check(provider.calls.toString().equals("load(2) show(2) hide(2) "),
                "calls after the grace reach the provider in order: " + provider.calls);

        provider.calls.setLength(0);
        provider.fail = true;
        HostBridge.showAd(2);
        HostBridge.loadAd(2);
        try {
            ui.runAll();
        } catch (RuntimeException e) {
            check(false, "a throwing provider took the UI thread down");
        }
        check(provider.calls.toString().equals("show(2) load(2) "),
                "a throwing provider still gets the later calls: " + provider.calls);

        String first = HostBridge.getUniqueID();
        String again = HostBridge.getUniqueID();
        check(first != null && first.length() >= 32, "the identifier is a random one: " + first);
        check(first.equals(again) && ids.saves == 1, "the identifier is made once and kept");
        AdHost nextLaunch = new AdHost(AdProvider.NONE, ui, ids, () -> now[0]);
        check(first.equals(nextLaunch.getUniqueID()), "the next launch has the same identifier");
        MemoryIds otherInstall = new MemoryIds();
        check(!first.equals(new AdHost(null, ui, otherInstall, () -> 0L).getUniqueID()),
                "another install has another identifier");

        // The default provider shows nothing and takes every call.
        HostBridge.register(new AdHost(AdProvider.NONE, ui, ids, () -> now[0]));
        HostBridge.loadAd(1);
        HostBridge.showAd(1);
        ui.runAll();
        HostBridge.register(null);

        if (!failures.isEmpty()) {
            failures.forEach(f -> System.err.println("FAILED: " + f));
            System.exit(1);
        }
        System.out.println("all host checks passed");
    }
}
