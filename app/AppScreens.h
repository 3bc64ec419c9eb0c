#pragma once

#include "shell/Global.h"

#include <QStringList>

// The single instances of every dialog and screen, created once by Global::start in a fixed
// order, and the first screen it opens. A new dialog or screen is one line in AppScreens.cpp,
// at its place in the order. main() and the test fixtures hand startUp() to the shell, which
// knows no screen by name.
class AppScreens {
public:
    static Global::StartUp startUp();
    static void createDialogs();
    static void createActivities();
};
