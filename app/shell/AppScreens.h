#pragma once

// The single instances of every dialog and screen, created once by Global::start in a fixed
// order. A new dialog or screen is one line in AppScreens.cpp, at its place in the order.
class AppScreens {
public:
    static void createDialogs();
    static void createActivities();
};
