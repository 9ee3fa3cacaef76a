package org.helpingday.test;

/** A class with the right method names but none of the right signatures. */
public final class NoMethods {
    public static void loadAd(String kind) {}

    public void showAd(int kind) {}

    public static int getUniqueID() {
        return 7;
    }
}
