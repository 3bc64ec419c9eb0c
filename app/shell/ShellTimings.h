#pragma once

// The shell's long timers. The product uses these values; tests shorten them so that they
// wait on signals instead of seconds.
struct ShellTimings {
    int splashDelayMs = 3000;  // first resize -> Global::start
    int msgAutoCloseMs = 2000; // message overlay hides itself
    int loadingLabelMs = 5000; // a screen's "加载中..." label hides itself

    // The timings of the live application object.
    static ShellTimings &current();
};
