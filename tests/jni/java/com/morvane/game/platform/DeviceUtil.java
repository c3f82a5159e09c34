package com.morvane.game.platform;

// Stands in for the app's device services in the bridge tests.
public class DeviceUtil {
    // Outside the basic plane on purpose: the native side must turn it into real UTF-8.
    public static String versionName = "2.5.1 版本 \uD83D\uDE00";

    public static String GetVersionName() {
        return versionName;
    }
}
