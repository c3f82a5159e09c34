package com.morvane.game.platform;

// Stands in for the app's tool services in the bridge tests: records what was
// called so the native test can read it back.
public class ToolUtil {
    public static int musicSwitch = 1;
    public static int feedbackCalls = 0;
    public static int exitCalls = 0;
    public static boolean feedbackThrows = false;

    public static int GetMusicSwitch() {
        return musicSwitch;
    }

    public static void OpenFeedback() {
        feedbackCalls++;
        if (feedbackThrows) throw new IllegalStateException("no feedback screen");
    }

    public static void ExitGame() {
        exitCalls++;
    }
}
