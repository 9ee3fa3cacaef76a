package org.helpingday.game;

import java.util.UUID;
import java.util.concurrent.Executor;
import java.util.function.LongSupplier;

/**
 * The host behind {@link HostBridge}: the game's ad calls go to an {@link AdProvider} on the
 * UI thread, and the device identifier is one this app made up for itself.
 *
 * <p>Plain Java with no Android dependency, so that its logic runs on any JVM: the activity
 * hands in the UI thread as an {@link Executor}, the app's preferences as an {@link IdStore}
 * and the clock.
 *
 * <ul>
 *   <li>The game calls from its own thread; providers are called on the UI thread, in order.
 *   <li>No ad is shown in the first {@link #LAUNCH_GRACE_MILLIS} after launch: a child opening
 *       the game meets the game, not an ad. Loading goes on meanwhile.
 *   <li>A provider that throws harms neither the game nor the UI thread.
 *   <li>The identifier is a random one, made on first use and kept: never the advertising
 *       identifier or anything else that names the device or the child.
 * </ul>
 */
public final class AdHost implements HostBridge.Host {
    /** How long after launch show requests are let go. */
    public static final long LAUNCH_GRACE_MILLIS = 60_000;

    /** Where the identifier is kept between launches. */
    public interface IdStore {
        /** The kept identifier, or null before the first one is made. */
        String load();

        void save(String id);
    }

    private final AdProvider provider;
    private final Executor uiThread;
    private final IdStore ids;
    private final LongSupplier clock;
    private final long launchedAt;

    /**
     * @param provider where ads come from ({@link AdProvider#NONE} for none)
     * @param uiThread runs the provider's calls on the UI thread
     * @param ids keeps the identifier
     * @param clock milliseconds of a monotonic clock (SystemClock.elapsedRealtime)
     */
    public AdHost(AdProvider provider, Executor uiThread, IdStore ids, LongSupplier clock) {
        this.provider = provider != null ? provider : AdProvider.NONE;
        this.uiThread = uiThread;
        this.ids = ids;
        this.clock = clock;
        this.launchedAt = clock.getAsLong();
    }

    @Override
    public void loadAd(int kind) {
        onUiThread(() -> provider.load(kind));
    }

    @Override
    public void showAd(int kind) {
        if (clock.getAsLong() - launchedAt < LAUNCH_GRACE_MILLIS) {
            return;
        }
        onUiThread(() -> provider.show(kind));
    }

    @Override
    public void hideAd(int kind) {
        onUiThread(() -> provider.hide(kind));
    }

    @Override
    public synchronized String getUniqueID() {
        String id = ids.load();
        if (id == null || id.isEmpty()) {
            id = UUID.randomUUID().toString();
            ids.save(id);
        }
        return id;
    }

    private void onUiThread(Runnable call) {
        uiThread.execute(
                () -> {
                    try {
                        call.run();
                    } catch (RuntimeException e) {
                        // An ad that fails is no ad; the game plays on.
                    }
                });
    }
}
