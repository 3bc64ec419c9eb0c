#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

// The device profile, worked out once from the operating system's description. "unknown"
// from getDevice() means "not an iOS device": Android and the desktop both give it.
class OSCheck {
public:
    static constexpr QLatin1String IPHONE_1G{"iPhone1,1"};
    static constexpr QLatin1String IPHONE_3G{"iPhone1"};
    static constexpr QLatin1String IPHONE_3GS{"iPhone2"};
    static constexpr QLatin1String IPHONE_4{"iPhone3"};
    static constexpr QLatin1String IPHONE_4S{"iPhone4"};
    static constexpr QLatin1String IPHONE_5PLUS{"iPhone"};
    static constexpr QLatin1String TOUCH_1G{"iPod1,1"};
    static constexpr QLatin1String TOUCH_2G{"iPod2,1"};
    static constexpr QLatin1String TOUCH_3G{"iPod3,1"};
    static constexpr QLatin1String TOUCH_4G{"iPod4,1"};
    static constexpr QLatin1String TOUCH_5PLUS{"iPod"};
    static constexpr QLatin1String IPAD_1{"iPad1"};
    static constexpr QLatin1String IPAD_2{"iPad2"};
    static constexpr QLatin1String IPAD_3{"iPad3"};
    static constexpr QLatin1String IPAD_4PLUS{"iPad"};
    static constexpr QLatin1String UNKNOWN{"unknown"};

    // Searched in this order; the first entry found inside the model identifier wins.
    static const QStringList &IOS_DEVICES();

    // The matched model constant, or "unknown".
    static QString getDevice();
    // Sets iphone() and isiphone6(); called once, first thing at start-up.
    static void check();
    // An iOS device was found by check().
    static bool iphone();
    // An iPhone whose model number is 7 or more: screens sit 40 pixels lower under the
    // status bar.
    static bool isiphone6();
};
