package org.helpingday.game;

import android.content.SharedPreferences;
import android.os.Bundle;
import android.os.SystemClock;
import org.libsdl.app.SDLActivity;

/**
 * The host activity: SDL's activity, which loads the libraries named below (the game's own,
 * "main", last: its load hook starts the game) and runs the game on SDL's thread. The
 * activity registers the host that the game's ad calls reach through {@link HostBridge}.
 */
public class HelpingDayActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "SDL2_image", "SDL2_mixer", "main"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        SharedPreferences preferences = getSharedPreferences("host", MODE_PRIVATE);
        AdHost.IdStore ids =
                new AdHost.IdStore() {
                    @Override
                    public String load() {
                        return preferences.getString("uniqueId", null);
                    }

                    @Override
                    public void save(String id) {
                        preferences.edit().putString("uniqueId", id).apply();
                    }
                };
        HostBridge.register(
                new AdHost(createAdProvider(), this::runOnUiThread, ids,
                        SystemClock::elapsedRealtime));
    }

    @Override
    protected void onDestroy() {
        HostBridge.register(null);
        super.onDestroy();
    }

    /** The ads this build shows: none. A publisher's build returns its own provider here. */
    protected AdProvider createAdProvider() {
        return AdProvider.NONE;
    }
}
