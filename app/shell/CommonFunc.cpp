/*
 * Converts between Unix seconds and local dates and formats them as zero-padded text. Conversions
 * to seconds share roundToSeconds(), and today() is built on nowToUnix(), so a clock installed
 * with setClock() moves both. That clock lives in the application object and disappears with it.
 */
#include "CommonFunc.h"

#include "AppContext.h"
#include "Debug.h"

#include <QStringList>

namespace {

struct CommonFuncState {
    CommonFunc::Clock clock;
};

QString dateText(const QDate &date) {
    return QString::number(date.year()) + QLatin1Char('-') + CommonFunc::add0Num(date.month()) +
           QLatin1Char('-') + CommonFunc::add0Num(date.day());
}

} // namespace

QString CommonFunc::unixToDate(qint64 stamp) {
    return dateText(QDateTime::fromSecsSinceEpoch(stamp, Qt::LocalTime).date());
}

QString CommonFunc::unixToTime(qint64 stamp) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(stamp, Qt::LocalTime);
    return dateText(local.date()) + QLatin1Char(' ') + add0Num(local.time().hour()) +
           QLatin1Char(':') + add0Num(local.time().minute());
}

// Rounds to the nearest second, halves upward: 1499 gives 1, 1500 gives 2 and -1500 gives -1.
// Plain division truncates toward zero, so negative values are negated and rounded up first: -1501
// shifts to -1001 and yields -2.
qint64 CommonFunc::roundToSeconds(qint64 msecs) {
    // Floor division, so that times before the epoch round the same way.
    const qint64 shifted = msecs + 500;
    return shifted >= 0 ? shifted / 1000 : -((-shifted + 999) / 1000);
}

qint64 CommonFunc::nowToUnix() {
    // Works without a context too: an empty Clock then selects the system time, as it does when
    // none was set.
    const Clock &clock = AppContext::current() ? AppContext::get<CommonFuncState>().clock : Clock();
    return roundToSeconds(clock ? clock() : QDateTime::currentMSecsSinceEpoch());
}

QDate CommonFunc::today() {
    return QDateTime::fromSecsSinceEpoch(nowToUnix()).date();
}

qint64 CommonFunc::dateToUnix(const QDateTime &dateTime) {
    return roundToSeconds(dateTime.toMSecsSinceEpoch());
}

// Uses the first valid moment of the local day, which need not be 00:00 where a clock change skips
// midnight.
qint64 CommonFunc::dateToUnix(const QDate &date) {
    return dateToUnix(date.startOfDay(Qt::LocalTime));
}

QString CommonFunc::add0Num(int number) {
    return number < 10 ? QStringLiteral("0") + QString::number(number) : QString::number(number);
}

QString CommonFunc::getWeek(const QString &date) {
    static const QString days[] = {QStringLiteral("日"), QStringLiteral("一"), QStringLiteral("二"),
                                   QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五"),
                                   QStringLiteral("六")};
    const QStringList parts = date.trimmed().split(QLatin1Char('-'));
    bool okYear = false, okMonth = false, okDay = false;
    // Impossible dates such as "2024-02-30" parse as numbers but fail isValid(), giving an empty
    // string.
    const QDate day = parts.size() == 3 ? QDate(parts[0].toInt(&okYear), parts[1].toInt(&okMonth),
                                                parts[2].toInt(&okDay))
                                        : QDate();
    if (!okYear || !okMonth || !okDay || !day.isValid()) {
        Debug::out(QStringLiteral("getWeek: not a date"), date);
        return QString();
    }
    // Sunday's 7 wraps to index 0; "2024-03-05", a Tuesday, gives 2 and "二".
    return days[day.dayOfWeek() % 7]; // Qt counts Monday 1 .. Sunday 7
}

// Needs a live context; passing an empty clock restores the system time.
void CommonFunc::setClock(Clock clock) {
    AppContext::get<CommonFuncState>().clock = std::move(clock);
}
