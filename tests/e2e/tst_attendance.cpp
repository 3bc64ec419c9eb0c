// Attendance end to end: the menu, the month calendar, one day's absent children with the
// child picker, the clock-in records that clear the badge, and both absence statistics.
#include "ScreenFixture.h"

#include "attendance/AbSenceActivity.h"
#include "attendance/AbSenceParam.h"
#include "attendance/AbSenceResult2Activity.h"
#include "attendance/AbSenceResult2DetailActivity.h"
#include "attendance/AbSenceResult2ViewAdapter.h"
#include "attendance/AbSenceResultActivity.h"
#include "attendance/AbSenceResultDetailActivity.h"
#include "attendance/AbSenceResultDetailViewAdapter.h"
#include "attendance/AbSenceResultParam.h"
#include "attendance/AbSenceResultViewAdapter.h"
#include "attendance/AttendanceActivity.h"
#include "attendance/AttendanceDailyActivity.h"
#include "attendance/AttendanceDailyOptActivity.h"
#include "attendance/AttendanceDay.h"
#include "attendance/CardInfoActivity.h"
#include "attendance/CardInfoViewAdapter.h"
#include "attendance/CheckAskForLeaveActivity.h"
#include "attendance/OnlineAskForLeaveActivity.h"
#include "contacts/PhoneCell2UI.h"
#include "contacts/PhoneUI.h"
#include "contacts/SelectPhoneActivity.h"
#include "contacts/SelectStudentViewAdapter.h"
#include "dialogs/SelectClassDialog.h"
#include "home/BottomMenuUI.h"
#include "home/HomeFragment.h"
#include "home/MainActivity.h"
#include "home/MainMenuUI.h"
#include "messages/MessageFragment.h"
#include "net/api/AttendanceApi.h"
#include "shell/CommonFunc.h"
#include "shell/DataManager.h"
#include "shell/ShareObjectManager.h"
#include "widgets/CalendarUI.h"
#include "widgets/DateStripUI.h"
#include "widgets/FormFieldUI.h"

#include "server/Database.h"
#include "server/PlatformServer.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiCheckBox.h"
#include "toolkit/MiListView.h"
#include "toolkit/MiText.h"
#include "toolkit/MiViewAdapter.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The id is any JSON value, not an int, because the merge rows need one child given both as the
// number 6 and as the text "6".
QJsonObject child(const QJsonValue &id, const QString &name) {
    return {{"id", id}, {"realname", name}};
}

// A record without a realname adds an empty text instead of being skipped, so the result has one
// entry per record, in the same order.
QStringList names(const QJsonArray &records) {
    QStringList out;
    for (const QJsonValue &r : records)
        out << r.toObject().value("realname").toString();
    return out;
}

// The names the daily list shows, row by row.
QStringList shownNames(const MiListView *list) {
    QStringList out;
    // The cast is unchecked, so the list must be one whose cells are SelectStudentViewAdapter;
    // with cells of another kind the behaviour is undefined.
    for (MiViewAdapter *cell : list->cells())
        out << static_cast<SelectStudentViewAdapter *>(cell)->nameText()->text();
    return out;
}

// Serves both detail screens: for one day the entries are children's names, for one child they are
// the texts of that child's info. The cast is unchecked, so pass only lists whose cells are
// AbSenceResultDetailViewAdapter.
QStringList shownEntries(const MiListView *list) {
    QStringList out;
    for (MiViewAdapter *cell : list->cells())
        out << static_cast<AbSenceResultDetailViewAdapter *>(cell)->entryLabel()->text();
    return out;
}

// Gives the first cell whose name matches exactly, or null when none does, so the caller has to
// check before tapping. The cells belong to the phone UI and have to be loaded by then.
PhoneCell2UI *cellNamed(const PhoneUI *phone, const QString &name) {
    for (PhoneCell2UI *cell : phone->cells)
        if (cell->nameText() == name)
            return cell;
    return nullptr;
}

// A per-day answer whose info objects list their keys out of sorted order.
const char *const kInfoAsObject =
    R"({"status":1,"data":[{"key":"2015-09-03","rows":2,"info":{"9":{"id":9,"realname":"乙"},)"
    R"("10":{"id":10,"realname":"甲"}}},{"key":"2015-09-04","rows":1,"info":{"a":{"realname":)"
    R"("丙"}}}]})";

// Clock-ins for the account's first child until it has total of them.
void fillClockIns(ScreenFixture &f, const QString &mobile, int total) {
    // The server's own count is where the filling starts, so clock-ins the account already has are
    // included in the total. One row is enough to ask for, since only the count in the answer is
    // read.
    const int now = f.server()
                        .post("getTabackList", {{"mobile", mobile}, {"p", "1"}, {"rows", "1"}})
                        .value("rows")
                        .toInt();
    Database *db = f.server().server().database();
    // The number is bound twice because a parent's mobile may stand in either of a pupil's two
    // columns.
    const QVariant pupil =
        db->scalar(QStringLiteral("SELECT id FROM pupils WHERE mobile1 = ? OR mobile2 = ? LIMIT 1"),
                   {mobile, mobile});
    // With 3 clock-ins present and a total of 23, i runs from 3 to 22 and adds 20. Each is dated i
    // seconds back so that they do not all share one time. With the total already reached, nothing
    // is added.
    for (int i = now; i < total; ++i)
        db->insert(QStringLiteral("INSERT INTO clockins (pupil_id, card_no, dateline)"
                                  " VALUES (?, 'X1', ?)"),
                   {pupil, CommonFunc::nowToUnix() - i});
}

// The message is hidden before the tap, not after it, so whatever message the tap itself brings up
// is still there for the caller to check.
void tapAfterMessage(ScreenFixture &f, const QGraphicsItem *item) {
    Global::hideMsg(); // the overlay takes taps while it shows
    f.tapOn(item);
}

// A query through the form on top: the class at position 0, the dates, submit; false when no
// answer came.
bool query(ScreenFixture &f, AbSenceActivity *form, const QDate &from, const QDate &to) {
    // The class is chosen anew on each call, so a query works on a freshly opened form as well as
    // on one that already has a class. The dialog must be on top and hold a row before position 0
    // is touched.
    f.tapOn(form->classField()->box());
    auto *dialog = Global::dialog<SelectClassDialog>();
    if (Global::currentDialog() != dialog || dialog->listView()->cells().isEmpty())
        return false;
    f.tapOn(dialog->listView()->cellAt(0));
    // The dates are set on the fields directly, which lets a test send ranges that are in the
    // wrong order or too long.
    form->startField()->setDate(from);
    form->endField()->setDate(to);
    // The spy must exist before the tap. Its wait() returns true only for a signal that arrives
    // while it waits, so the tap has to return before the answer comes.
    QSignalSpy answered(form, &AbSenceActivity::answered);
    tapAfterMessage(f, form->submitButton());
    // True means that some answer came within five seconds, and a refusal counts as one. Callers
    // therefore look at the message or the top screen to learn how the query ended.
    return answered.wait(5000);
}

} // namespace

// QTest runs the private slots one after another in the order declared, with merging_data
// supplying the rows for merging. The first tests call static functions without any screen; each
// of the others builds its own ScreenFixture on the stack, so it is torn down even when a failed
// check returns early.
class TestAttendance : public QObject {
    Q_OBJECT

private slots:
    void dayTexts() {
        // In the title the month and day carry no leading zero, and the weekday follows after a
        // run of spaces that is part of the expected text.
        QCOMPARE(AttendanceDay::title(QDate(2015, 9, 3)),
                 QStringLiteral("2015年9月3日        星期四"));
        QCOMPARE(AttendanceDay::title(QDate(2015, 11, 15)),
                 QStringLiteral("2015年11月15日        星期日"));
        // Unlike the title, the key pads month and day to two digits, the same form in which the
        // day records name their day.
        QCOMPARE(AttendanceDay::key(QDate(2015, 9, 3)), QStringLiteral("2015-09-03"));
        // Calendar arithmetic on the day number.
        QCOMPARE(AttendanceDay::of(2015, 10, 0), QDate(2015, 9, 30));
        // December has 31 days, so day 32 is one past the end and carries into both the month and
        // the year.
        QCOMPARE(AttendanceDay::of(2015, 12, 32), QDate(2016, 1, 1));
        // Day 0 is the day before the 1st, so for March it is the end of February, the 29th
        // because 2016 is a leap year.
        QCOMPARE(AttendanceDay::of(2016, 3, 0), QDate(2016, 2, 29));
        QCOMPARE(AttendanceDailyOptActivity::countText(4), QStringLiteral("已选学生 - 4人"));
    }

    // Each row holds the picked children, the day's own children and the names expected after
    // merging. The rule under test: the picked ones come first in their order, then those of the
    // day that are not there yet.
    void merging_data() {
        QTest::addColumn<QJsonArray>("given");
        QTest::addColumn<QJsonArray>("day");
        QTest::addColumn<QStringList>("expected");
        const QJsonArray three{child(1, "安若曦"), child(6, "白浩然"), child(7, "邓佳怡")};
        // Child 6 is in both lists and keeps its place among the picked, so 2 and 3 children make
        // 4 names: 2, 6, then 1 and 7.
        QTest::newRow("two picked, one already listed")
            << QJsonArray{child(2, "陈一鸣"), child(6, "白浩然")} << three
            << QStringList{"陈一鸣", "白浩然", "安若曦", "邓佳怡"};
        QTest::newRow("nothing picked")
            << QJsonArray() << three << QStringList{"安若曦", "白浩然", "邓佳怡"};
        QTest::newRow("no day record")
            << QJsonArray{child(2, "陈一鸣")} << QJsonArray() << QStringList{"陈一鸣"};
        // Two children of one name are two children.
        QTest::newRow("same name, other child")
            << QJsonArray{child(40, "张伟")} << QJsonArray{child(41, "张伟")}
            << QStringList{"张伟", "张伟"};
        // Picked as the text "6" and listed as the number 6, the child must appear once; comparing
        // the JSON values directly would list it twice.
        QTest::newRow("an id as text is the same child")
            << QJsonArray{child("6", "白浩然")} << three
            << QStringList{"白浩然", "安若曦", "邓佳怡"};
        // Both entries are in the picked list itself, so duplicates have to be dropped there too
        // and not only between the two lists.
        QTest::newRow("without an id, by name")
            << QJsonArray{QJsonObject{{"realname", "小明"}}, QJsonObject{{"realname", "小明"}}}
            << QJsonArray() << QStringList{"小明"};
    }
    void merging() {
        QFETCH(QJsonArray, given);
        QFETCH(QJsonArray, day);
        QFETCH(QStringList, expected);
        QCOMPARE(names(AttendanceDailyOptActivity::merge(given, day)), expected);
    }

    void resultTexts() {
        // The record has no weekday; the second text is worked out from the date in its key.
        QCOMPARE(AbSenceResultViewAdapter::texts({{"key", "2015-09-03"}, {"rows", 2}}),
                 QStringList({"2015-09-03", "星期四", "2"}));
        // The key is split at the dashes and its second part is the name, so "3-王小明-x" gives 王小明.
        // The count comes as text here and as a number in the case above, and both must work.
        QCOMPARE(AbSenceResult2ViewAdapter::texts({{"key", "3-王小明-x"}, {"rows", "4"}}),
                 QStringList({"王小明", "4次"}));
        // A key without a second part is the name itself.
        QCOMPARE(AbSenceResult2ViewAdapter::childName("王小明"), QStringLiteral("王小明"));
        QCOMPARE(AbSenceResult2ViewAdapter::childName(""), QString());

        // The first record has its info as an array, the second as an object; dayEntries finds the
        // record by its day and must read both shapes.
        const QJsonArray records{
            QJsonObject{{"key", "2015-09-03"}, {"info", QJsonArray{child(1, "甲")}}},
            QJsonObject{{"key", "2015-09-04"}, {"info", QJsonObject{{"x", child(2, "乙")}}}}};
        QCOMPARE(names(AbSenceResultDetailActivity::dayEntries(records, QDate(2015, 9, 4))),
                 QStringList({"乙"}));
        QVERIFY(AbSenceResultDetailActivity::dayEntries(records, QDate(2015, 9, 5)).isEmpty());

        // The time is turned into a Unix time and back into text, so the line shows 07:45 only if
        // both directions use the same time zone.
        const qint64 morning = CommonFunc::dateToUnix(QDateTime(QDate(2015, 9, 3), QTime(7, 45)));
        QCOMPARE(CardInfoViewAdapter::line({{"realname", "张子涵"}, {"dateline", morning}}),
                 QStringLiteral("您的孩子张子涵于2015-09-03 07:45打卡"));
    }

    // From the menu to a day's absent children, a picked child and the leave form, and past
    // the end of the month.
    void dailyAttendance() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        f.tapOn(Global::activity<MainActivity>()->homeFragment()->menuButton(1, 2));
        auto *menu = Global::activity<AttendanceActivity>();
        QCOMPARE(ScreenFixture::topScreen(), menu);
        QCOMPARE(menu->title(), QStringLiteral("考勤管理"));
        QCOMPARE(menu->schoolText()->text(), f.user().school);
        QCOMPARE(menu->entry(3)->captionText(), QStringLiteral("请假审批"));
        f.screenshot("attendance_menu");
        f.tapOn(menu->entry(3));
        QCOMPARE(ScreenFixture::topScreen(), Global::activity<CheckAskForLeaveActivity>());
        // Closing the approval screen brings the menu back on top, where the next tap needs it.
        Global::activity<CheckAskForLeaveActivity>()->finish();

        f.tapOn(menu->entry(0));
        auto *month = Global::activity<AttendanceDailyActivity>();
        QCOMPARE(ScreenFixture::topScreen(), month);
        QCOMPARE(month->title(), QStringLiteral("每日出勤"));
        CalendarUI *calendar = month->calendar();
        // The month's records arrive after the screen has opened, and they are an optional that is
        // read with * below, so the test must wait until it holds a value.
        QTRY_VERIFY(DataManager::attendanceData().has_value());
        // The demo month's day with the most absences.
        QJsonObject busiest;
        // An empty object reads as 0 rows, so the first day with an absence replaces it; among
        // days with equal counts the earliest in the data stays.
        for (const QJsonValue &v : *DataManager::attendanceData())
            if (v.toObject().value("rows").toInt() > busiest.value("rows").toInt())
                busiest = v.toObject();
        // Two absent children are needed: one is picked again below, and at least one must remain
        // to show that the day's others follow the picked ones.
        QVERIFY(busiest.value("rows").toInt() >= 2);
        const QDate day = QDate::fromString(busiest.value("key").toString(), "yyyy-MM-dd");
        // The calendar is addressed by cell position, not by day number, so the position is looked
        // up in the list of day numbers.
        const int cell = calendar->days().indexOf(day.day());
        QCOMPARE(calendar->cellTipText(cell)->text(),
                 QString::number(busiest.value("rows").toInt()) + "人缺勤");
        f.screenshot("attendance_month");

        f.tapOn(calendar->cell(cell));
        auto *daily = AttendanceDailyOptActivity::getInstance();
        QCOMPARE(daily, Global::activity<AttendanceDailyOptActivity>());
        QCOMPARE(ScreenFixture::topScreen(), daily);
        QCOMPARE(daily->title(), QStringLiteral("每日出勤操作"));
        QCOMPARE(daily->date(), day);
        QCOMPARE(daily->dateStrip()->title(), AttendanceDay::title(day));
        const QStringList absent = names(AbsenceStat::infoList(busiest.value("info")));
        QCOMPARE(shownNames(daily->listView()), absent);
        QCOMPARE(daily->countLabel()->text(), AttendanceDailyOptActivity::countText(absent.size()));
        f.screenshot("attendance_day");

        // Two children through the picker, one of them listed already.
        f.tapOn(daily->chooseButton());
        auto *picker = Global::activity<SelectPhoneActivity>();
        QCOMPARE(ScreenFixture::topScreen(), picker);
        QCOMPARE(picker->type(), int(SelectPhoneParam::Several));
        // The picker fills its cells after it opens; looking for a name earlier would find
        // nothing.
        QTRY_VERIFY(!picker->phoneUI()->cells.empty());
        // One child is taken from the day's list and the other must not be on it, because the
        // count checked later is exactly one higher than before.
        PhoneCell2UI *listed = cellNamed(picker->phoneUI(), absent.first());
        PhoneCell2UI *other = cellNamed(picker->phoneUI(), "陈一鸣");
        QVERIFY(listed && other);
        f.tapOn(listed->checkBox());
        f.tapOn(other->checkBox());
        f.tapOn(picker->tickButton());
        QVERIFY(!picker->opened());
        QCOMPARE(ScreenFixture::topScreen(), daily);
        // The picker's in its order, then the day's other children.
        QStringList expected = names(SelectPhoneActivity::chosen(picker->phoneUI()->cells));
        // With A and B absent and A and 陈一鸣 picked, the picker's two come first in its order and B
        // is appended. That makes three rows, absent.size() + 1.
        for (const QString &name : absent)
            if (!expected.contains(name))
                expected << name;
        QCOMPARE(shownNames(daily->listView()), expected);
        QCOMPARE(daily->countLabel()->text(),
                 AttendanceDailyOptActivity::countText(absent.size() + 1));
        f.screenshot("attendance_day_added");

        // A tap on a child opens the leave form for that child.
        const int position = expected.indexOf("陈一鸣");
        f.tapOn(daily->listView()->cellAt(position));
        auto *form = Global::activity<OnlineAskForLeaveActivity>();
        QCOMPARE(ScreenFixture::topScreen(), form);
        // The id is compared with the one in the picker's cell, so it must have survived the way
        // from the picker through the merged list to the form.
        QCOMPARE(form->childId(), other->data.value("id").toInt());
        form->finish();

        // Past the end of the month: no record there; back again, the added child stays.
        const int toEnd = day.daysInMonth() - day.day() + 1;
        // On the 10th of a 31-day month toEnd is 31 - 10 + 1 = 22, and 22 steps from the 10th lead
        // to the 1st of the next month.
        for (int i = 0; i < toEnd; ++i)
            f.tapOn(daily->dateStrip()->nextArrow());
        QCOMPARE(daily->date(), day.addDays(toEnd));
        QCOMPARE(daily->date().day(), 1);
        QVERIFY(daily->listView()->cells().isEmpty());
        QCOMPARE(daily->countLabel()->text(), AttendanceDailyOptActivity::countText(0));
        f.tapOn(daily->dateStrip()->prevArrow());
        QCOMPARE(daily->date(), QDate(day.year(), day.month(), day.daysInMonth()));
        // One step back has been made already, so the loop starts at 1. In the example the
        // remaining 21 steps lead from the 31st to the 10th.
        for (int i = 1; i < toEnd; ++i)
            f.tapOn(daily->dateStrip()->prevArrow());
        QCOMPARE(daily->date(), day);
        QCOMPARE(shownNames(daily->listView()), expected);
    }

    // The clock-in list: its first page at every opening, the count seen stored, the badge
    // gone at once; a failed load keeps the rows.
    void clockInsClearTheBadge() {
        ScreenFixture::Options options;
        options.account = "parent1";
        // The interval is set before the start so that the main screen polls quickly from the
        // beginning; the waits for the badge below depend on polls.
        options.beforeStart = [] { MainActivity::setPollInterval(30); };
        ScreenFixture f(options);
        QVERIFY(f.start());
        MainActivity *frame = Global::activity<MainActivity>();
        // The key is made from the mobile number, so the count seen is kept for each account
        // separately.
        const QString seenKey = MainActivity::notifyNumKey(f.user().mobile);
        const int total = 23; // three pages
        fillClockIns(f, f.user().mobile, total);
        // The badge learns of the new clock-ins only through a poll, hence the retry.
        QTRY_COMPARE(frame->menuButton(1)->numText(), QString::number(total));
        QVERIFY(frame->menuButton(1)->numShown());

        // The feed's clock-in row leads here.
        ScreenLink::open(MessageFragment::rowLink({{"type", "cardinfo"}}));
        auto *cards = Global::activity<CardInfoActivity>();
        QCOMPARE(ScreenFixture::topScreen(), cards);
        QCOMPARE(cards->title(), QStringLiteral("打卡信息"));
        // A page holds 10 rows, so 23 clock-ins make pages of 10, 10 and 3, while totalRows gives
        // the whole number.
        QTRY_COMPARE(cards->listView()->cells().size(), 10);
        QCOMPARE(cards->listView()->totalRows, total);
        QCOMPARE(cards->listView()->pageUI()->isVisible(), true);
        // The count stored as seen is the total of 23, not the 10 rows loaded, so the first page
        // alone is enough to clear the badge.
        QCOMPARE(ShareObjectManager::read(seenKey).toInt(), total);
        QVERIFY(!frame->menuButton(1)->numShown());
        const auto *row = static_cast<CardInfoViewAdapter *>(cards->listView()->cellAt(0));
        QCOMPARE(row->headText()->text(), QStringLiteral("Kidlark提醒您"));
        // The expected line is built from the row's own data because the clock-in times depend on
        // when the test runs.
        QCOMPARE(row->lineText()->text(),
                 CardInfoViewAdapter::line(cards->listView()->getData(0).toObject()));
        f.screenshot("cardinfo");
        // The polls that follow agree.
        QSignalSpy polled(frame, &MainActivity::polled);
        QVERIFY(polled.wait(5000));
        // The poll has brought the count again; with 23 stored as seen and 23 on the server, the
        // badge must not come back.
        QVERIFY(!frame->menuButton(1)->numShown());

        // One spy serves all the loads below, since each wait() needs a new signal and does not
        // count earlier ones.
        QSignalSpy loaded(cards, &CardInfoActivity::loaded);
        f.tapOn(cards->listView()->nextButton());
        QVERIFY(loaded.wait(5000));
        QCOMPARE(cards->listView()->pageIndex, 2);
        // Finishing does not destroy the screen: the same object is opened again, so cards stays
        // valid. It was left on page 2 and must be back on page 1 at once, before the new rows
        // have arrived.
        cards->finish();
        f.open<CardInfoActivity>();
        QCOMPARE(cards->listView()->pageIndex, 1);
        QVERIFY(loaded.wait(5000));
        // These rows are what the list must still hold after the load that fails.
        const QJsonArray rows = cards->listView()->getAllData();

        f.server().stop();
        cards->load();
        // loaded is emitted for a failed load too, which is what lets the test wait for the
        // failure. Neither the rows nor the stored count may change.
        QVERIFY(loaded.wait(10000));
        QCOMPARE(cards->listView()->getAllData(), rows);
        QCOMPARE(ShareObjectManager::read(seenKey).toInt(), total);
    }

    void absencesPerDay() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        auto *menu = f.open<AttendanceActivity>();
        f.tapOn(menu->entry(1));
        auto *form = Global::activity<AbSenceActivity>();
        QCOMPARE(ScreenFixture::topScreen(), form);
        QCOMPARE(form->title(), QStringLiteral("缺勤人次统计"));
        QCOMPARE(form->classField()->valueText()->text(), QStringLiteral("选择班级"));
        QCOMPARE(form->startField()->date(), std::optional<QDate>(CommonFunc::today()));
        f.screenshot("absence_form");
        f.tapOn(form->submitButton());
        // Nothing was sent: the loading message would have replaced it.
        QCOMPARE(ScreenFixture::shownMessage(), QStringLiteral("请选择班级"));

        // Refusals leave the form as it was.
        const QDate today = CommonFunc::today();
        // All the ranges below are built from the 1st of the current month, so the test does not
        // depend on the day it runs.
        const QDate first(today.year(), today.month(), 1);
        QVERIFY(query(f, form, first, first.addDays(-1)));
        QCOMPARE(ScreenFixture::shownMessage(), QStringLiteral("结束日期不能早于开始日期"));
        QCOMPARE(ScreenFixture::topScreen(), form);
        QVERIFY(query(f, form, first.addYears(-2), first));
        QCOMPARE(ScreenFixture::shownMessage(), QStringLiteral("统计时间不能超过一年"));
        QCOMPARE(ScreenFixture::topScreen(), form);
        QVERIFY(form->classIndex() == 0);

        // A range without absences: the result has no rows, but is there.
        QVERIFY(query(f, form, first.addYears(-1), first.addYears(-1).addDays(20)));
        // The 21 days asked for lie a year before the demo month. An empty result must still open
        // its screen, unlike a refusal, which stays on the form.
        auto *result = Global::activity<AbSenceResultActivity>();
        QCOMPARE(ScreenFixture::topScreen(), result);
        QVERIFY(result->listView()->cells().isEmpty());
        QCOMPARE(result->headerTexts().at(0)->text(), QStringLiteral("日期"));
        f.screenshot("absence_result_empty");
        // The form has to be on top again before the next query taps it; the result pointer is
        // used again afterwards.
        result->finish();

        // The demo month.
        const QDate last(today.year(), today.month(), today.daysInMonth());
        QVERIFY(query(f, form, first, last));
        QCOMPARE(ScreenFixture::topScreen(), result);
        QCOMPARE(result->title(), QStringLiteral("缺勤人次统计结果"));
        // The caption is derived from the class the form shows, so the test needs no fixed class
        // name.
        const QString caption =
            AbSenceResultActivity::captionFor(form->classField()->valueText()->text());
        QCOMPARE(result->captionText()->text(), caption);
        QCOMPARE(result->headerTexts().at(1)->text(), QStringLiteral("缺勤人数"));
        const QJsonArray records = result->listView()->getAllData();
        // The stepping below goes from the first record to the second, so both must exist.
        QVERIFY(records.size() >= 2);
        const QJsonObject firstDay = records.at(0).toObject();
        const auto *row = static_cast<AbSenceResultViewAdapter *>(result->listView()->cellAt(0));
        const QStringList texts = AbSenceResultViewAdapter::texts(firstDay);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(row->cellTexts().at(i)->text(), texts.at(i));
        f.screenshot("absence_result_days");

        // A day, and stepping through the days of the result.
        f.tapOn(result->listView()->cellAt(0));
        auto *detail = Global::activity<AbSenceResultDetailActivity>();
        QCOMPARE(ScreenFixture::topScreen(), detail);
        QCOMPARE(detail->captionText()->text(), caption);
        const QDate day = QDate::fromString(firstDay.value("key").toString(), "yyyy-MM-dd");
        QCOMPARE(detail->date(), day);
        QCOMPARE(detail->dateStrip()->title(), AttendanceDay::title(day));
        QCOMPARE(shownEntries(detail->listView()), names(firstDay.value("info").toArray()));
        f.screenshot("absence_result_day");
        const QDate next =
            QDate::fromString(records.at(1).toObject().value("key").toString(), "yyyy-MM-dd");
        // The arrow moves by one calendar day, not by one record. With records on the 3rd and the
        // 6th, the 4th and 5th must be empty and the loop ends on the 6th. This relies on the
        // records being in date order.
        while (detail->date() < next) {
            f.tapOn(detail->dateStrip()->nextArrow());
            if (detail->date() < next)
                QVERIFY(detail->listView()->cells().isEmpty());
        }
        QCOMPARE(shownEntries(detail->listView()),
                 names(records.at(1).toObject().value("info").toArray()));
        // Back from the 1st: the last day of the month before, which the result does not hold.
        while (detail->date() > first)
            f.tapOn(detail->dateStrip()->prevArrow());
        f.tapOn(detail->dateStrip()->prevArrow());
        QCOMPARE(detail->date(), first.addDays(-1));
        QVERIFY(detail->listView()->cells().isEmpty());

        // Opened again, the form forgets the class and keeps the dates.
        f.open<AbSenceActivity>(AbSenceParam{QStringLiteral("缺勤人次统计"), AbSenceParam::PerDay});
        // The queries left the class at position 0; -1 means that none is chosen, and the field
        // shows its prompt again.
        QCOMPARE(form->classIndex(), -1);
        QCOMPARE(form->classField()->valueText()->text(), QStringLiteral("选择班级"));
        // The dates are those of the last query, not today's date, which the form showed when it
        // was first opened.
        QCOMPARE(form->startField()->date(), std::optional<QDate>(first));
        QCOMPARE(form->endField()->date(), std::optional<QDate>(last));
    }

    void absencesPerChild() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        auto *menu = f.open<AttendanceActivity>();
        f.tapOn(menu->entry(2));
        auto *form = Global::activity<AbSenceActivity>();
        QCOMPARE(form->title(), QStringLiteral("缺勤次数统计"));
        const QDate today = CommonFunc::today();
        const QDate first(today.year(), today.month(), 1);
        QVERIFY(query(f, form, first, QDate(today.year(), today.month(), today.daysInMonth())));
        auto *result = Global::activity<AbSenceResult2Activity>();
        QCOMPARE(ScreenFixture::topScreen(), result);
        QCOMPARE(result->title(), QStringLiteral("缺勤次数统计结果"));
        QCOMPARE(result->headerTexts().at(0)->text(), QStringLiteral("学生姓名"));
        QCOMPARE(result->headerTexts().at(1)->text(), QStringLiteral("缺勤次数"));
        QCOMPARE(result->listView()->cells().size(), 12); // every child of the class
        int most = 0;
        // The search starts with row 0 and moves on only for a higher count, so the first of
        // several equal children is taken. The position is kept, as it is needed for both the data
        // and the cell.
        for (int i = 0; i < 12; ++i)
            if (result->listView()->getData(i).toObject().value("rows").toInt() >
                result->listView()->getData(most).toObject().value("rows").toInt())
                most = i;
        const QJsonObject record = result->listView()->getData(most).toObject();
        QVERIFY(record.value("rows").toInt() >= 2);
        const auto *row = static_cast<AbSenceResultViewAdapter *>(result->listView()->cellAt(most));
        QCOMPARE(row->cellTexts().at(1)->text(),
                 QString::number(record.value("rows").toInt()) + "次");
        f.screenshot("absence_result_children");

        f.tapOn(result->listView()->cellAt(most));
        auto *detail = Global::activity<AbSenceResult2DetailActivity>();
        QCOMPARE(ScreenFixture::topScreen(), detail);
        QCOMPARE(detail->title(), QStringLiteral("缺勤人数统计结果"));
        const QString name = AbSenceResult2ViewAdapter::childName(record.value("key").toString());
        QCOMPARE(detail->captionText()->text(), name + "的出勤统计结果");
        QStringList entries;
        // Here info is a list of plain texts, not of child objects as in the result per day, so
        // the entries are read with toString().
        for (const QJsonValue &v : record.value("info").toArray())
            entries << v.toString();
        QCOMPARE(shownEntries(detail->listView()), entries);
        f.screenshot("absence_result_child");
    }

    // info sent as an object: its entries in the order of the answer, down to the day screen.
    void infoAsAnObject() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        // The raw text is handed over along with the parsed object because a QJsonObject sorts its
        // keys: "10" would come before "9" and put 甲 ahead of 乙. Only the text still has the order
        // of the answer.
        const QByteArray body(kInfoAsObject);
        const ApiList<AbsenceStat> stats =
            AbsenceStat::listOf(ApiResult(QJsonDocument::fromJson(body).object(), body));
        // The result screen is opened directly with the converted records, so the order must also
        // survive toJson and the hand-over to the day screen.
        auto *result = f.open<AbSenceResultActivity>(
            AbSenceResultParam{AbsenceStat::toJson(stats.items), QStringLiteral("大一班")});
        QCOMPARE(result->listView()->cells().size(), 2);
        f.tapOn(result->listView()->cellAt(0));
        auto *detail = Global::activity<AbSenceResultDetailActivity>();
        QCOMPARE(detail->dateStrip()->title(), QStringLiteral("2015年9月3日        星期四"));
        QCOMPARE(shownEntries(detail->listView()), QStringList({"乙", "甲"}));
        // The next day's info has the key "a", so the keys need not be numbers, and its child has
        // no id.
        f.tapOn(detail->dateStrip()->nextArrow());
        QCOMPARE(shownEntries(detail->listView()), QStringList({"丙"}));
    }
};

// Supplies main() with the application object. The test class is declared in this source file, so
// the moc output has to be included below it for the Q_OBJECT code to be built.
QTEST_MAIN(TestAttendance)
#include "tst_attendance.moc"
