/*
 * Derives the device flags from the words of the operating system description. check stores them
 * in the application object's state, and iphone and isiphone6 merely read them, so both are false
 * until check has run.
 */
#include "OSCheck.h"

#include "AppContext.h"
#include "device/OSDescription.h"

namespace {

struct OSCheckState {
    bool iphone = false;
    bool iphone6 = false;
};

// The description split at single spaces, as the platform writes it.
QStringList descriptionWords() {
    return OSDescription::current().text().split(QLatin1Char(' '), Qt::KeepEmptyParts);
}

} // namespace

const QStringList &OSCheck::IOS_DEVICES() {
    static const QStringList devices{IPHONE_1G,    IPHONE_3G, IPHONE_3GS, IPHONE_4, IPHONE_4S,
                                     IPHONE_5PLUS, IPAD_1,    IPAD_2,     IPAD_3,   IPAD_4PLUS,
                                     TOUCH_1G,     TOUCH_2G,  TOUCH_3G,   TOUCH_4G, TOUCH_5PLUS};
    return devices;
}

// "iPhone OS 8.1 iPhone7,2" splits into four words, the model being words[3]. It contains none of
// the numbered iPhone entries and so matches the general "iPhone".
QString OSCheck::getDevice() {
    const QStringList words = descriptionWords();
    if (words.size() < 2 || words[0] + QLatin1Char(' ') + words[1] != QLatin1String("iPhone OS"))
        return UNKNOWN;
    if (words.size() < 4)
        return UNKNOWN;
    const QString &model = words[3];
    for (const QString &device : IOS_DEVICES()) {
        // General names such as "iPad" must stay behind the numbered ones in the list, or they
        // would match first.
        if (model.contains(device))
            return device;
    }
    return UNKNOWN;
}

void OSCheck::check() {
    auto &state = AppContext::get<OSCheckState>();
    state.iphone6 = false;
    if (getDevice() == UNKNOWN)
        return;
    state.iphone = true;
    // "iPhone7,2" -> "7"; anything that is not a number reads as 0.
    QString number = descriptionWords().value(3).section(QLatin1Char(','), 0, 0);
    // An iPad keeps its letters here, so "iPad7" fails the conversion and iphone6 stays false.
    number.remove(QLatin1String("iPhone"));
    bool ok = false;
    const int model = number.toInt(&ok);
    if (ok && model >= 7)
        state.iphone6 = true;
}

bool OSCheck::iphone() {
    return AppContext::get<OSCheckState>().iphone;
}

bool OSCheck::isiphone6() {
    return AppContext::get<OSCheckState>().iphone6;
}
