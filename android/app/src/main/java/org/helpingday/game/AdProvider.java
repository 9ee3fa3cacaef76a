package org.helpingday.game;

/**
 * Where the host's ads come from. The game asks for ads of a kind (1 on the main menu, 2 as
 * an activity scene opens); a provider loads, shows and hides them. The build bundles no ad
 * library: {@link #NONE} shows nothing, and a publisher who wants ads plugs a provider of
 * their own in (one certified for apps for children) in {@link HelpingDayActivity}.
 *
 * <p>Every call arrives on the app's UI thread.
 */
public interface AdProvider {
    /** Starts loading an ad of a kind, so that a later {@link #show} can show it at once. */
    void load(int kind);

    /** Shows the ad of a kind if one is loaded; the provider closes it. */
    void show(int kind);

    /** Hides the ad of a kind if it is showing. */
    void hide(int kind);

    /** The default: no ads at all. */
    AdProvider NONE =
            new AdProvider() {
                @Override
                public void load(int kind) {}

                @Override
                public void show(int kind) {}

                @Override
                public void hide(int kind) {}
            };
}
