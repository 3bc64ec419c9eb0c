/*
 * Makes identifiers by hashing a text built from the clock, a device description, a random number
 * and a counter. The counter is kept in AppContext and rises with each call, so two calls in the
 * same millisecond still hash different texts should their random numbers agree.
 */
#include "GUID.h"

#include "AppContext.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QLocale>
#include <QRandomGenerator>
#include <QSysInfo>
#include <limits>

namespace {

struct GUIDState {
    quint64 counter = 0;
};

// A stable description of the device and runtime.
const QString &capabilities() {
    // Put together on the first call and reused afterwards.
    static const QString text = QSysInfo::prettyProductName() + QLatin1Char(';') +
                                QSysInfo::kernelVersion() + QLatin1Char(';') +
                                QSysInfo::currentCpuArchitecture() + QLatin1Char(';') +
                                QString::fromLatin1(qVersion());
    return text;
}

} // namespace

QString GUID::create() {
    quint64 &counter = AppContext::get<GUIDState>().counter;
    // generateDouble stays below 1, so the product is finite.
    const double random =
        QRandomGenerator::global()->generateDouble() * std::numeric_limits<double>::max();
    const QString source = QString::number(QDateTime::currentMSecsSinceEpoch()) + capabilities() +
                           QString::number(random, 'g', QLocale::FloatingPointShortest) +
                           QString::number(counter);
    ++counter;
    return fromSource(source);
}

QString GUID::fromSource(const QString &source) {
    const QString hex = QString::fromLatin1(
        QCryptographicHash::hash(source.toLatin1(), QCryptographicHash::Sha1).toHex().toUpper());
    // SHA-1 gives 40 hex digits; 8 + 4 + 4 + 4 + 12 = 32 are used and the last 8 are dropped.
    return hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) +
           QLatin1Char('-') + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20, 12);
}
