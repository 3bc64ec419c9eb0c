#pragma once

#include <QDateTime>
#include <QString>

// How far the time of a signed request may lie from the server's clock, either way. A
// signature covers little more than its time, so a recorded request must not serve for long.
class RequestClock {
public:
    static constexpr qint64 kMaxSkewSeconds = 10 * 60;
    static inline const QString kSkewedMsg =
        QStringLiteral("手机时间与服务器时间相差超过10分钟，请校正手机的日期和时间后再试");

    // time: decimal seconds since 1970.
    static bool isFresh(const QString &time) {
        bool isNumber = false;
        const qint64 skew = time.toLongLong(&isNumber) - QDateTime::currentSecsSinceEpoch();
        return isNumber && skew <= kMaxSkewSeconds && skew >= -kMaxSkewSeconds;
    }
};
