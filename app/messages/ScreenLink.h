#pragma once

#include <QString>
#include <QVariant>
#include <functional>

// Where a tap on a row leads: a screen, named by its class, and the parameter to open it with.
// Tab pages name the screens they reach instead of including them, so that a screen that is
// not part of the build yet is simply not opened.
struct ScreenLink {
    QString screen; // class name, e.g. "ChatActivity"; empty: the row opens nothing
    QVariantMap param;
    bool hasParam = true; // false: the screen is opened without a parameter

    bool isEmpty() const { return screen.isEmpty(); }

    // Opens the linked screen when a screen of that class is registered; otherwise nothing
    // happens, so a screen joins as soon as it is registered at start-up.
    static void open(const ScreenLink &link);
};

// Hook through which a tab page opens its links; the default is ScreenLink::open.
using OpenFunc = std::function<void(const ScreenLink &link)>;
