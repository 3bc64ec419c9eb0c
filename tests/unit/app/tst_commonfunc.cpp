/*
 * Checks the date, time and padding helpers of CommonFunc against fixed values. Most tests are
 * plain input and output tables, but those on local dates rest on the time zone that initTestCase
 * sets for the process. The tests of nowToUnix also need an AppContext, and one of them replaces
 * the clock to get exact milliseconds.
 */
#include "shell/AppContext.h"
#include "shell/CommonFunc.h"

#include <QtTest>
#include <ctime>

class TestCommonFunc : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other tests. tzset makes the C library read TZ again, as a
    // changed variable alone may go unnoticed.
    void initTestCase() {
        // A fixed zone east of UTC, so that local dates are known.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    void add0Num_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "00";
        QTest::newRow("nine") << 9 << "09";
        QTest::newRow("ten") << 10 << "10";
        QTest::newRow("twelve") << 12 << "12";
    }
    void add0Num() {
        QFETCH(int, number);
        QFETCH(QString, text);
        QCOMPARE(CommonFunc::add0Num(number), text);
    }

    void getWeek_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("day");
        QTest::newRow("saturday") << "2015-12-12"
                                  << "六";
        QTest::newRow("sunday") << "2015-12-13"
                                << "日";
        // Month and day may have one digit, so the text cannot be cut at fixed positions.
        QTest::newRow("no leading zeros") << "2015-3-5"
                                          << "四";
        QTest::newRow("leap day") << "2016-02-29"
                                  << "一";
        // A date that does not exist gives an empty text, as do words and an empty input; the
        // caller gets no other sign of failure.
        QTest::newRow("month 13") << "2015-13-01"
                                  << "";
        QTest::newRow("not a date") << "yesterday"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void getWeek() {
        QFETCH(QString, date);
        QFETCH(QString, day);
        QCOMPARE(CommonFunc::getWeek(date), day);
    }

    void localDates() {
        // Second 0 is midnight UTC, which is 08:00 on the same day in the zone set above.
        QCOMPARE(CommonFunc::unixToDate(0), QStringLiteral("1970-01-01"));
        QCOMPARE(CommonFunc::unixToTime(0), QStringLiteral("1970-01-01 08:00"));
        // 2015-12-12 00:00 in Shanghai; seconds are dropped, not rounded.
        const qint64 midnight = 1449849600;
        // One second before local midnight is still the previous day, though in UTC both moments
        // fall on 2015-12-11.
        QCOMPARE(CommonFunc::unixToDate(midnight - 1), QStringLiteral("2015-12-11"));
        // The offset is 09:05:59, and the 59 seconds are cut off to give 09:05.
        QCOMPARE(CommonFunc::unixToTime(midnight + 9 * 3600 + 5 * 60 + 59),
                 QStringLiteral("2015-12-12 09:05"));
        QCOMPARE(CommonFunc::dateToUnix(QDate(2015, 12, 12)), midnight);
        // Going the other way half a second is rounded up: midnight plus 500 ms gives midnight +
        // 1.
        QCOMPARE(CommonFunc::dateToUnix(QDateTime(QDate(2015, 12, 12), QTime(0, 0, 0, 500))),
                 midnight + 1);
    }

    void nowToUnixRounds_data() {
        QTest::addColumn<qint64>("msecs");
        QTest::addColumn<qint64>("stamp");
        QTest::newRow("whole second") << qint64(1449849600000) << qint64(1449849600);
        QTest::newRow("499 ms after") << qint64(1449849600499) << qint64(1449849600);
        QTest::newRow("500 ms after") << qint64(1449849600500) << qint64(1449849601);
        // -1500 ms is -1.5 s and becomes -1, so halves go up towards later times. Rounding away
        // from zero would give -2.
        QTest::newRow("before the epoch") << qint64(-1500) << qint64(-1);
    }
    void nowToUnixRounds() {
        QFETCH(qint64, msecs);
        QFETCH(qint64, stamp);
        AppContext context;
        // The clock returns milliseconds while nowToUnix returns seconds. It is set after the
        // context is built, and it must not carry over into the context of the next test.
        CommonFunc::setClock([msecs] { return msecs; });
        QCOMPARE(CommonFunc::nowToUnix(), stamp);
    }

    void nowToUnixUsesSystemClockByDefault() {
        AppContext context;
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const qint64 now = CommonFunc::nowToUnix();
        // nowToUnix rounds while currentSecsSinceEpoch cuts off. At 10.7 s the first gives 11 and
        // the second 10, hence the + 1 in the upper bound.
        QVERIFY(now >= before && now <= QDateTime::currentSecsSinceEpoch() + 1);
    }
};

QTEST_GUILESS_MAIN(TestCommonFunc)
#include "tst_commonfunc.moc"
