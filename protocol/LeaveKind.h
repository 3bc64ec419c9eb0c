#pragma once

#include <QString>

namespace protocol {

// A leave request's kind (`daisort`) as the platform and the app name it: 2 sick leave,
// 1 personal leave, anything else "other".
inline QString leaveKindText(int daisort) {
    switch (daisort) {
    case 2:
        return QStringLiteral("病假");
    case 1:
        return QStringLiteral("事假");
    default:
        return QStringLiteral("其它");
    }
}

} // namespace protocol
