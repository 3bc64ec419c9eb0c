#pragma once

#include <functional>

// Ends the application: the back key's only job. Tests install their own handler.
class AppExit {
public:
    // Runs the installed handler, else quits the event loop.
    static void quit();
    static void setHandler(std::function<void()> handler);
};
