#pragma once

#include <QString>
#include <QVariant>
#include <functional>

// Where a tap leads: a screen, named by its class, and the parameter to open it with. Pages
// name the screens they reach instead of including them; a name opens the screen registered
// under that class at start-up (tst_screenlinks checks that every name used is one).
//
//     ScreenLink::to(WebViewParam{title, url});    // a screen that takes a parameter
//     ScreenLink::plain("CardInfoActivity");       // one opened without
struct ScreenLink {
    QString screen; // class name, e.g. "ChatActivity"; empty: the row opens nothing
    QVariantMap param;
    bool hasParam = true; // false: the screen is opened without a parameter

    bool isEmpty() const { return screen.isEmpty(); }

    // P is a screen's parameter struct: it names its screen (P::Screen) and has toParam().
    template <class P> static ScreenLink to(const P &param) {
        return {QString::fromLatin1(P::Screen), param.toParam(), true};
    }
    static ScreenLink plain(const char *screen) { return {QString::fromLatin1(screen), {}, false}; }

    // Opens the linked screen when a screen of that class is registered; otherwise nothing
    // happens, as navigation does for a class that is not registered.
    static void open(const ScreenLink &link);
};

// Hook through which a page opens its links; the default is ScreenLink::open.
using OpenFunc = std::function<void(const ScreenLink &link)>;
