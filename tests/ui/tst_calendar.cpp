/*
 * Tests the calendar widget inside a running application: the month grid, taps and month changes,
 * and the absence tips that the attendance type loads for the shown month. Most tests fix the
 * clock with setToday() and, where data is needed, prepare an answer on a loopback HTTP server
 * before init() is called on the calendar. The last test swaps that server for the real platform
 * server with its demo data.
 */
#include "AppFixture.h"
#include "ClientConfig.h"
#include "LoopbackHttpServer.h"
#include "ServerFixture.h"
#include "shell/Session.h"

#include "shell/CommonFunc.h"
#include "shell/DataManager.h"
#include "shell/Global.h"
#include "widgets/CalendarUI.h"

#include "toolkit/MiLayout.h"
#include "toolkit/MiText.h"
#include "toolkit/Stage.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {
void setToday(const QDate &day) {
    // Noon is far from both ends of the day, so a small zone or daylight shift cannot change the
    // date. The clock stands still at this moment.
    const qint64 ms = QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch();
    CommonFunc::setClock([ms] { return ms; });
}

QString writeIni(const QTemporaryDir &dir, const QString &baseUrl, const QString &key) {
    return ClientConfig::write(
        dir.filePath(QStringLiteral("kidlark.ini")),
        {{QStringLiteral("domain"), baseUrl}, {QStringLiteral("api_key"), key}});
}

// One entry per cell, "" where there is no tip, so that a whole month can be compared at once,
// blanks included.
QStringList tips(CalendarUI *calendar) {
    QStringList list;
    for (int i = 0; i < CalendarUI::Cells; ++i)
        list << calendar->cellTipText(i)->text();
    return list;
}
} // namespace

// Qt Test calls init() and cleanup() around each test function and each row of its data, so every
// case gets a new application.
class TestCalendar : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Lives as long as the test object, so its request list keeps growing; tests note the count
    // beforehand and compare with that.
    LoopbackHttpServer http;
    std::unique_ptr<AppFixture> app;
    MiLayout *page = nullptr;

    // Leaves calling init() on the calendar to the test. The page is remembered for cleanup() to
    // delete.
    CalendarUI *makeCalendar(int type) {
        page = new MiLayout();
        app->stage().putOnTop(page);
        auto *calendar = page->addChild(new CalendarUI(type));
        calendar->setLocationY(0.1);
        return calendar;
    }
    void startApp(const QString &ini) {
        AppFixture::Config config;
        config.configFile = ini;
        app = std::make_unique<AppFixture>(config);
        QVERIFY(app->startUp());
    }
    void answer(const QJsonObject &body) {
        http.answer(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

private slots:
    void init() { startApp(writeIni(dir, http.baseUrl(), QStringLiteral("k"))); }
    void cleanup() {
        // The page sits on the application's stage, so it goes before the application does.
        delete page;
        page = nullptr;
        app.reset();
    }

    void monthGrid_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("firstCell");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("title");
        // Weeks start on Sunday, so firstCell is the weekday of the 1st counted from Sunday as 0.
        // February 2016 begins on a Monday, hence 1.
        QTest::newRow("1st on a Sunday") << QDate(2015, 2, 10) << 0 << 28 << "2015年2月";
        QTest::newRow("leap February") << QDate(2016, 2, 10) << 1 << 29 << "2016年2月";
        QTest::newRow("1st on a Saturday, 31 days") << QDate(2015, 8, 20) << 6 << 31 << "2015年8月";
    }
    void monthGrid() {
        QFETCH(QDate, today);
        QFETCH(int, firstCell);
        QFETCH(int, days);
        QFETCH(QString, title);
        setToday(today);
        CalendarUI *calendar = makeCalendar(0);
        calendar->init();
        QCOMPARE(calendar->titleText()->text(), title);
        // The list includes the blanks before the 1st: August 2015 has 6 + 31 = 37 entries.
        QCOMPARE(calendar->days().size(), firstCell + days);
        for (int i = 0; i < CalendarUI::Cells; ++i) {
            // In August 2015 cell 25 is day 25 - 6 + 1 = 20, while cells 0 to 5 give 0 or less and
            // must be blank and not clickable.
            const int day = i - firstCell + 1;
            const bool inMonth = day >= 1 && day <= days;
            QCOMPARE(calendar->cellText(i)->text(), inMonth ? QString::number(day) : QString());
            QCOMPARE(calendar->cell(i)->buttonMode(), inMonth);
            const bool isToday = inMonth && day == today.day();
            QCOMPARE(calendar->cellText(i)->textFormat().color,
                     isToday ? Palette::Accent : Palette::TextMid);
        }
        // Cells are squares of a seventh of the width.
        QCOMPARE(calendar->cell(0)->width(), 540.0 / 7);
        QCOMPARE(calendar->cell(0)->height(), 540.0 / 7);
    }

    void tapsAndMonthChanges() {
        setToday(QDate(2015, 8, 20));
        const qsizetype before = http.requests().size();
        CalendarUI *calendar = makeCalendar(0);
        calendar->init();
        QList<int> tapped;
        calendar->cellClickFunc = [&](int day) { tapped << day; };
        app->tapOn(calendar->cell(0)); // a blank before the 1st
        // The 1st is in cell 6, so the 20th is 19 cells further on. Only this tap may be reported,
        // not the one on the blank.
        app->tapOn(calendar->cell(6 + 19));
        QCOMPARE(tapped, QList<int>{20});

        app->tapOn(calendar->nextArrow());
        QCOMPARE(calendar->getMonth(), 9);
        // Not the current month: no number in the accent colour.
        for (int i = 0; i < CalendarUI::Cells; ++i)
            QCOMPARE(calendar->cellText(i)->textFormat().color, Palette::TextMid);
        // Four more steps lead from September through December into January, to check that the
        // year moves on; the step back checks the other direction.
        app->tapOn(calendar->nextArrow());
        app->tapOn(calendar->nextArrow());
        app->tapOn(calendar->nextArrow());
        app->tapOn(calendar->nextArrow());
        QCOMPARE(calendar->getYear(), 2016);
        QCOMPARE(calendar->getMonth(), 1);
        app->tapOn(calendar->prevArrow());
        QCOMPARE(calendar->getYear(), 2015);
        QCOMPARE(calendar->getMonth(), 12);
        QCOMPARE(http.requests().size(), before); // the plain calendar loads nothing
    }

    void attendanceLoadsTheShownMonth() {
        Session::current().setSelectedSchool(3);
        Session::current().setSelectedClass(7);
        setToday(QDate(2016, 1, 12));
        // Only the 3rd and the 7th are to get a tip: the count may be a number or numeric text,
        // while zero, a missing key, a null record and text that is no number must leave their
        // cells empty.
        answer({{"status", 1},
                {"data", QJsonArray{QJsonObject{{"key", "2015-12-03"}, {"rows", 3}},
                                    QJsonObject{{"key", "2015-12-04"}, {"rows", 0}},
                                    QJsonObject{{"key", "2015-12-07"}, {"rows", "2"}},
                                    QJsonObject{{"rows", 9}}, QJsonValue(),
                                    QJsonObject{{"key", "2015-12-08"}, {"rows", "许多"}}}}});
        const qsizetype before = http.requests().size();
        CalendarUI *calendar = makeCalendar(CalendarUI::Attendance);
        calendar->init();
        // January's request has to be in before the tap, so that last() below is December's.
        QTRY_COMPARE(http.requests().size(), before + 1);
        QCOMPARE(http.requests().last().form().value("stime"), QStringLiteral("2016-01-01"));
        app->tapOn(calendar->prevArrow());
        QTRY_COMPARE(http.requests().size(), before + 2);
        const auto form = http.requests().last().form();
        QCOMPARE(form.value("sid"), QStringLiteral("3"));
        QCOMPARE(form.value("cid"), QStringLiteral("7"));
        QCOMPARE(form.value("daiact"), QStringLiteral("1"));
        QCOMPARE(form.value("stime"), QStringLiteral("2015-12-01"));
        QCOMPARE(form.value("etime"), QStringLiteral("2015-12-31"));

        // December 2015 begins on a Tuesday: day d is in cell d + 1.
        QTRY_COMPARE(calendar->cellTipText(3 + 1)->text(), QStringLiteral("3人缺勤"));
        QCOMPARE(calendar->cellTipText(7 + 1)->text(), QStringLiteral("2人缺勤"));
        // Comparing all the cells also catches tips that landed on a wrong day.
        QStringList expected(CalendarUI::Cells);
        expected[3 + 1] = QStringLiteral("3人缺勤");
        expected[7 + 1] = QStringLiteral("2人缺勤");
        QCOMPARE(tips(calendar), expected);
        // The loaded list keeps all six records, even those that give no tip.
        QCOMPARE(DataManager::attendanceData()->size(), 6);
    }

    void answersWithoutDayRecords_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no data") << QByteArray(R"({"status":1})");
        QTest::newRow("data is not a list") << QByteArray(R"({"status":1,"data":"none"})");
        QTest::newRow("refused") << QByteArray(R"({"status":0,"msg":"没有权限"})");
    }
    void answersWithoutDayRecords() {
        QFETCH(QByteArray, body);
        http.answer(200, body);
        setToday(QDate(2015, 12, 2));
        CalendarUI *calendar = makeCalendar(CalendarUI::Attendance);
        calendar->init();
        // A value that is set but empty means the answer was handled and held no days; waiting for
        // it keeps the checks below from passing before the answer is read.
        QTRY_VERIFY(DataManager::attendanceData().has_value());
        QVERIFY(DataManager::attendanceData()->isEmpty());
        QCOMPARE(tips(calendar), QStringList(CalendarUI::Cells));
        // December's 2nd is in cell 2 + 1 = 3, which shows that the grid does not depend on the
        // data.
        QCOMPARE(calendar->cellText(3)->text(), QStringLiteral("2")); // the month is there
    }

    void lateAnswerForAnotherMonthIsDropped() {
        // Both answers carry December's days; the first belongs to December, the second to
        // January, which has none of them.
        answer(
            {{"status", 1}, {"data", QJsonArray{QJsonObject{{"key", "2015-12-03"}, {"rows", 3}}}}});
        setToday(QDate(2015, 12, 10));
        const qsizetype before = http.requests().size();
        CalendarUI *calendar = makeCalendar(CalendarUI::Attendance);
        calendar->init();
        app->tapOn(calendar->nextArrow()); // before December's answer is read
        QTRY_COMPARE(http.requests().size(), before + 2);
        QTRY_VERIFY(DataManager::attendanceData().has_value());
        QCOMPARE(calendar->getMonth(), 1);
        // January has a 3rd too, so a tip would show up here if records were matched by day number
        // without month and year.
        QCOMPARE(tips(calendar), QStringList(CalendarUI::Cells));
    }

    void absencesFromThePlatformServer() {
        ServerFixture server;
        QVERIFY(server.start());
        // init() has already started an application on the loopback server. It is taken down by
        // hand, so that the next one starts with the platform server's address and key.
        cleanup();
        QTemporaryDir serverIni;
        startApp(writeIni(serverIni, server.baseUrl(), server.options().apiKey));
        // Removes the fixed clock an earlier test may have left.
        CommonFunc::setClock({});
        server.loginToSession(QStringLiteral("teacher1")); // statistics are a teacher's
        // Chosen after the login, which puts a new record in the Session.
        Session::current().setSelectedSchool(1);
        Session::current().setSelectedClass(1);
        CalendarUI *calendar = makeCalendar(CalendarUI::Attendance);
        calendar->init();
        QTRY_VERIFY_WITH_TIMEOUT(DataManager::attendanceData().has_value(), 10000);
        int absentDays = 0;
        // Adds 1 for each record with absences, not the number of absent children, because a day
        // shows one tip however many are missing.
        for (const QJsonValue &day : *DataManager::attendanceData())
            absentDays += day.toObject().value("rows").toInt() > 0;
        QVERIFY(absentDays > 0);
        // All cells minus the empty ones are the cells with a tip.
        QCOMPARE(tips(calendar).size() - tips(calendar).count(QString()), absentDays);
        Global::hideMsg();
        app->screenshot(QStringLiteral("calendar_absences"));
    }
};

// Supplies main() and runs the private slots as tests. The class is declared in a .cpp file, so
// its moc output has to be included after it.
QTEST_MAIN(TestCalendar)
#include "tst_calendar.moc"
