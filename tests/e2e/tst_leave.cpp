// Leave requests end to end: a parent asks through the list, the child picker and the form;
// the teacher approves one and refuses another; the parent sees the outcome. Refusals from
// the server keep what the user entered.
#include "ScreenFixture.h"

#include "attendance/AskForLeaveDetailActivity.h"
#include "attendance/AskForLeaveDetailParam.h"
#include "attendance/AskForLeaveViewAdapter.h"
#include "attendance/CheckAskForLeaveActivity.h"
#include "attendance/OnlineAskForLeaveActivity.h"
#include "contacts/PhoneCell2UI.h"
#include "contacts/PhoneUI.h"
#include "contacts/SelectPhoneActivity.h"
#include "dialogs/AskForLeaveTypeDialog.h"
#include "dialogs/SelectCalendarDialog.h"
#include "home/HomeFragment.h"
#include "home/MainActivity.h"
#include "home/MainMenuUI.h"
#include "shell/CommonFunc.h"
#include "widgets/FormFieldUI.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiListView.h"
#include "toolkit/MiScrollView.h"
#include "toolkit/MiText.h"
#include "toolkit/MiTextInput.h"
#include "toolkit/MiViewAdapter.h"
#include "toolkit/NativeText.h"

#include <QSignalSpy>
#include <QtTest>

using Buttons = AskForLeaveDetailActivity::Buttons;
// QTest::addColumn<Buttons>() refuses to compile for a type that the meta-type system has not been
// told of. The macro has to stand outside any namespace and ahead of the first use in the class
// below.
Q_DECLARE_METATYPE(Buttons)

namespace {

// The name serves twice: typed into the picker's search, where it must leave exactly one cell, and
// as the filter that picks this child's rows out of the list.
const QString kChild = QStringLiteral("张子涵");

// For taps that follow a step which may have left a message on screen, such as the "添加成功" after a
// request was sent.
void tapAfterMessage(ScreenFixture &f, const QGraphicsItem *item) {
    Global::hideMsg(); // the overlay takes taps while it shows
    f.tapOn(item);
}

// The rows of the list on screen whose child is name, newest first.
QList<QJsonObject> requestsOf(const CheckAskForLeaveActivity *list, const QString &name) {
    QList<QJsonObject> out;
    // Nothing is sorted here: the result is newest first because the list already holds its rows
    // in that order.
    for (const QJsonValue &v : list->listView()->getAllData())
        if (v.toObject().value("realname").toString() == name)
            out << v.toObject();
    return out;
}

// Gives the position in the list's data, or -1 when no row has the id. openDetail() uses it as a
// cell number, so data and cells have to run in step. An id sent as text would read as 0 in
// toInt() and not be found.
int rowOf(const CheckAskForLeaveActivity *list, int id) {
    const QJsonArray rows = list->listView()->getAllData();
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).toObject().value("id").toInt() == id)
            return i;
    return -1;
}

} // namespace

// The two helpers stand outside the private slots, so QTest does not run them as tests. They
// answer a failure with a null pointer because QVERIFY can only leave a function that returns
// void; callers check the pointer at once, before using it. The slots that need the app start
// their own ScreenFixture.
class TestLeave : public QObject {
    Q_OBJECT

    // From the open leave list to the form for kChild, through the plus and the picker.
    OnlineAskForLeaveActivity *openForm(ScreenFixture &f, CheckAskForLeaveActivity *list) {
        // From the second request on, the message of the one before may still cover the plus.
        tapAfterMessage(f, list->addButton());
        auto *picker = Global::activity<SelectPhoneActivity>();
        // The picker has to be on top as soon as the tap returns, and in the mode for choosing one
        // child.
        if (ScreenFixture::topScreen() != picker || picker->type() != SelectPhoneParam::One)
            return nullptr;
        // The contacts arrive after the picker has opened. Waiting runs the event loop for up to 5
        // seconds; searching before that would go through an empty list.
        if (!QTest::qWaitFor([&] { return !picker->phoneUI()->cells.empty(); }, 5000))
            return nullptr;
        picker->phoneUI()->searchText()->setText(kChild);
        f.tapOn(picker->phoneUI()->searchButton());
        // Counted right after the tap, so the search has to be finished when tapOn() returns.
        // Exactly one hit makes front() the wanted child.
        if (picker->phoneUI()->cells.size() != 1)
            return nullptr;
        f.tapOn(picker->phoneUI()->cells.front());
        // The cast gives null when some other screen is on top, so callers need just the one
        // check.
        return qobject_cast<OnlineAskForLeaveActivity *>(ScreenFixture::topScreen());
    }

    // Opens the request id from the list on top and waits for its state.
    AskForLeaveDetailActivity *openDetail(ScreenFixture &f, CheckAskForLeaveActivity *list,
                                          int id) {
        // Looked up anew at each call, since a new request goes to the top and moves the older
        // ones down a row.
        const int row = rowOf(list, id);
        if (row < 0)
            return nullptr;
        auto *detail = Global::activity<AskForLeaveDetailActivity>();
        // Connected before the tap so that it is listening when the state comes. wait() counts
        // just what is emitted after it begins, so the state has to arrive through the event loop
        // and not within the tap itself.
        QSignalSpy shown(detail, &AskForLeaveDetailActivity::stateShown);
        Global::hideMsg();
        f.tapOn(list->listView()->cellAt(row));
        if (ScreenFixture::topScreen() != detail || !shown.wait(5000))
            return nullptr;
        return detail;
    }

private slots:
    // The dialog lists the types in the reverse order of their codes: position 0 is code 2 and
    // position 2 is code 0. Positions outside the three give -1, which is also what a form reports
    // before a type is chosen.
    void typeCodes() {
        QCOMPARE(OnlineAskForLeaveActivity::typeCode(0), 2); // 病假
        QCOMPARE(OnlineAskForLeaveActivity::typeCode(1), 1); // 事假
        QCOMPARE(OnlineAskForLeaveActivity::typeCode(2), 0); // 其他
        QCOMPARE(OnlineAskForLeaveActivity::typeCode(3), -1);
        QCOMPARE(OnlineAskForLeaveActivity::typeCode(-1), -1);
    }

    // An unknown code such as 7 reads the same as 0, and an empty reason is shown as a word
    // instead of a blank line.
    void detailTexts() {
        QCOMPARE(AskForLeaveDetailActivity::typeText(2), QStringLiteral("病假"));
        QCOMPARE(AskForLeaveDetailActivity::typeText(1), QStringLiteral("事假"));
        QCOMPARE(AskForLeaveDetailActivity::typeText(0), QStringLiteral("其它"));
        QCOMPARE(AskForLeaveDetailActivity::typeText(7), QStringLiteral("其它"));
        QCOMPARE(AskForLeaveDetailActivity::reasonText(""), QStringLiteral("无"));
        QCOMPARE(AskForLeaveDetailActivity::reasonText("发烧"), QStringLiteral("发烧"));
        LeaveRequest r;
        // Days go in as Unix times and must come out as the same calendar days, with month and day
        // padded to two digits.
        r.stime = CommonFunc::dateToUnix(QDate(2015, 9, 3));
        r.etime = CommonFunc::dateToUnix(QDate(2015, 9, 14));
        QCOMPARE(AskForLeaveDetailActivity::datesText(r),
                 QStringLiteral("2015-09-03 至 2015-09-14"));
        // The list's row.
        const QJsonObject row{{"realname", "刘思雨"},
                              {"dateline", QString::number(CommonFunc::dateToUnix(
                                               QDateTime(QDate(2015, 9, 2), QTime(20, 15))))}};
        // In a list row the time is a string of digits, not a number, and the 20:15 must not show
        // in the date.
        QCOMPARE(AskForLeaveViewAdapter::titleText(row), QStringLiteral("刘思雨的请假申请"));
        QCOMPARE(AskForLeaveViewAdapter::dateText(row), QStringLiteral("2015-09-02"));
    }

    // A teacher looking at a pending request is the one case with both flags set. State 9 stands
    // for any value outside 0 to 2 and falls in with the refused ones.
    void buttons_data() {
        QTest::addColumn<bool>("teacher");
        QTest::addColumn<int>("state");
        QTest::addColumn<Buttons>("expected");
        QTest::newRow("teacher, pending") << true << 0 << Buttons{"同意", true, true};
        QTest::newRow("teacher, approved") << true << 1 << Buttons{"已通过", false, false};
        QTest::newRow("teacher, refused") << true << 2 << Buttons{"已拒绝", false, false};
        QTest::newRow("teacher, unknown") << true << 9 << Buttons{"已拒绝", false, false};
        QTest::newRow("parent, pending") << false << 0 << Buttons{"审核中", false, false};
        QTest::newRow("parent, approved") << false << 1 << Buttons{"已通过", false, false};
        QTest::newRow("parent, refused") << false << 2 << Buttons{"已拒绝", false, false};
    }
    void buttons() {
        QFETCH(bool, teacher);
        QFETCH(int, state);
        QFETCH(Buttons, expected);
        QCOMPARE(AskForLeaveDetailActivity::buttons(teacher, state), expected);
    }

    // One long story whose parts build on each other: the ids of the parent's requests are what
    // the teacher decides on, and the counts of 3 and 4 hold only if the earlier parts ran in this
    // order.
    void parentAsksTeacherDecides() {
        ScreenFixture f("parent1");
        QVERIFY(f.start());

        // The parent's home button leads to the leave list, with the plus.
        f.tapOn(Global::activity<MainActivity>()->homeFragment()->menuButton(1, 1));
        auto *list = Global::activity<CheckAskForLeaveActivity>();
        QCOMPARE(ScreenFixture::topScreen(), list);
        QCOMPARE(list->title(), QStringLiteral("请假记录"));
        QVERIFY(list->addButton()->isVisible());
        QTRY_VERIFY(!list->listView()->getAllData().isEmpty());
        // Taken once the first load has filled the list; read earlier it would be 0 and the counts
        // after sending would not fit.
        const qsizetype before = list->listView()->getAllData().size();
        f.screenshot("leave_list_parent");

        // One request of each type; the first also goes through the date picker.
        const QDate today = QDateTime::fromSecsSinceEpoch(CommonFunc::nowToUnix()).date();
        // Positions 0, 1, 2 send codes 2, 1, 0. The last one sent is the newest, so the list then
        // reads 0, 1, 2 from the top.
        for (int position = 0; position < 3; ++position) {
            OnlineAskForLeaveActivity *form = openForm(f, list);
            QVERIFY(form);
            // The picker must be closed behind the form; otherwise closing the form would uncover
            // it instead of the list.
            QVERIFY(!Global::activity<SelectPhoneActivity>()->opened());
            QCOMPARE(form->title(), QStringLiteral("在线请假"));
            // While the form is open its reason field is the current native text; after the form
            // closes there must be none.
            QCOMPARE(Global::curNativeText(), form->reasonText());
            // The type starts unset each time, even though the form before this one was sent with
            // a type.
            QCOMPARE(form->type(), -1);
            QCOMPARE(form->typeField()->valueText()->text(), QStringLiteral("请选择请假类型"));
            if (position == 0) {
                f.screenshot("leave_form");
                // Type and reason are both missing here, and the message names the type: it is
                // checked first. With a type chosen, the next attempt names the reason.
                f.tapOn(form->submitButton());
                QCOMPARE(ScreenFixture::shownMessage(), QStringLiteral("请选择请假类型"));
            }
            f.tapOn(form->typeField()->box());
            f.tapOn(Global::dialog<AskForLeaveTypeDialog>()->listView()->cellAt(position));
            QCOMPARE(form->type(), OnlineAskForLeaveActivity::typeCode(position));
            if (position == 0) {
                tapAfterMessage(f, form->submitButton());
                QCOMPARE(ScreenFixture::shownMessage(), QStringLiteral("请填写请假原因"));
                f.tapOn(form->endField()->box());
                auto *picker = Global::dialog<SelectCalendarDialog>();
                QCOMPARE(Global::currentDialog(), picker);
                QVERIFY(!form->reasonText()->field()->isVisible()); // under the dialog
                // One tap on this arrow is expected to take the end date from today to tomorrow.
                f.tapOn(picker->arrow("down3"));
                f.screenshot("leave_form_datepicker");
                f.tapOn(picker->confirmButton());
                // The native field, hidden for the dialog, has to come back when it closes, or the
                // reason could not be typed.
                QVERIFY(form->reasonText()->field()->isVisible());
                // The field's date may be unset, hence the optional; wrapping the expected day
                // gives QCOMPARE the same type on both sides.
                QCOMPARE(form->endField()->date(), std::optional<QDate>(today.addDays(1)));
            }
            form->reasonText()->setText(QStringLiteral("理由%1").arg(position));
            if (position == 0)
                f.screenshot("leave_form_filled");
            tapAfterMessage(f, form->submitButton());
            // The form closes when the answer is in, not on the tap, so this polls.
            QTRY_VERIFY(!form->opened());
            QVERIFY(!Global::curNativeText());
            QCOMPARE(ScreenFixture::topScreen(), list);
            // The list reloads by itself after a request is sent: before + 1, then + 2, then + 3.
            QTRY_COMPARE(list->listView()->getAllData().size(), before + position + 1);
            QCOMPARE(ScreenFixture::shownMessage(), QStringLiteral("添加成功"));
        }
        const QList<QJsonObject> mine = requestsOf(list, kChild);
        // Exactly three also means that the demo data holds no request for this child beforehand.
        QCOMPARE(mine.size(), 3);
        // Newest first: 其他 (0), 事假 (1), 病假 (2); the end date as picked, kept since.
        QCOMPARE(mine[0].value("daisort").toInt(), 0);
        QCOMPARE(mine[1].value("daisort").toInt(), 1);
        QCOMPARE(mine[2].value("daisort").toInt(), 2);
        // The test does not set a start date, so today is the form's own default.
        QCOMPARE(mine[2].value("stime").toInteger(), CommonFunc::dateToUnix(today));
        QCOMPARE(mine[0].value("etime").toInteger(), CommonFunc::dateToUnix(today.addDays(1)));

        // The parent sees them pending.
        AskForLeaveDetailActivity *detail = openDetail(f, list, mine[0].value("id").toInt());
        QVERIFY(detail);
        // value(1) shows the type and value(3) the reason; 理由2 belongs to the last request sent.
        QCOMPARE(detail->value(1)->text(), QStringLiteral("其它"));
        QCOMPARE(detail->value(3)->text(), QStringLiteral("理由2"));
        QCOMPARE(detail->approveButton()->text(), QStringLiteral("审核中"));
        QVERIFY(!detail->approveButton()->isEnabled());
        QVERIFY(!detail->refuseButton()->isVisible());
        f.screenshot("leave_detail_parent_pending");
        // Back to the list, whose plus openForm() taps next.
        detail->finish();

        // A request the server refuses keeps the form, its type and its reason.
        OnlineAskForLeaveActivity *form = openForm(f, list);
        QVERIFY(form);
        f.tapOn(form->typeField()->box());
        f.tapOn(Global::dialog<AskForLeaveTypeDialog>()->listView()->cellAt(1));
        // Set directly, without the picker. The start is still today, so the end lies three days
        // before it.
        form->endField()->setDate(today.addDays(-3));
        form->reasonText()->setText(QStringLiteral("结束早于开始"));
        f.tapOn(form->submitButton());
        QTRY_COMPARE(ScreenFixture::shownMessage(), QStringLiteral("结束日期不能早于开始日期"));
        QCOMPARE(ScreenFixture::topScreen(), form);
        QCOMPARE(form->type(), 1);
        QCOMPARE(form->reasonText()->text(), QStringLiteral("结束早于开始"));
        f.screenshot("leave_form_refused");

        // A reason of 2,000 characters goes through whole; one more is refused and kept.
        form->endField()->setDate(today);
        // One QChar is one UTF-16 unit and this character needs no more, so size() counts
        // characters. In UTF-8 it takes three bytes: the 2,000 allowed make 6,000, which a limit
        // counted in bytes would have to allow for.
        form->reasonText()->setText(QString(2001, QChar(0x5B57)));
        tapAfterMessage(f, form->submitButton());
        QTRY_COMPARE(ScreenFixture::shownMessage(), QStringLiteral("请假原因不能超过2000个字"));
        QCOMPARE(ScreenFixture::topScreen(), form);
        // All 2,001 are still there: the form does not cut the text to the limit.
        QCOMPARE(form->reasonText()->text().size(), 2001);
        const QString longReason = QString(2000, QChar(0x5B57));
        form->reasonText()->setText(longReason);
        tapAfterMessage(f, form->submitButton());
        QTRY_VERIFY(!form->opened());
        // Three from the loop and this one; the two refused attempts have added no row.
        QTRY_COMPARE(requestsOf(list, kChild).size(), 4);
        detail = openDetail(f, list, requestsOf(list, kChild).first().value("id").toInt());
        QVERIFY(detail);
        QCOMPARE(detail->value(3)->text(), longReason);
        // The content must be taller than its view, so that the end of a long reason is reached by
        // scrolling.
        QVERIFY(detail->scrollView()->contentHeight() > detail->scrollView()->height());
        f.screenshot("leave_detail_long_reason");
        detail->finish();

        // The teacher decides two of them.
        QVERIFY(f.logIn("teacher1"));
        list = f.open<CheckAskForLeaveActivity>();
        // The plus belongs to parents; a teacher gets the same list without it.
        QVERIFY(!list->addButton()->isVisible());
        QTRY_VERIFY(requestsOf(list, kChild).size() == 4);
        f.screenshot("leave_list_teacher");
        // Ids and not row numbers are carried over from the parent's list, as they name the same
        // requests for every account.
        const int sick = mine[2].value("id").toInt();
        const int personal = mine[1].value("id").toInt();
        detail = openDetail(f, list, sick);
        QVERIFY(detail);
        QCOMPARE(detail->approveButton()->text(), QStringLiteral("同意"));
        QVERIFY(detail->approveButton()->isEnabled());
        QVERIFY(detail->refuseButton()->isVisible());
        QCOMPARE(detail->value(1)->text(), QStringLiteral("病假"));
        f.screenshot("leave_detail_teacher_pending");
        f.tapOn(detail->approveButton());
        // A decision that goes through closes the detail by itself and leaves the list on top.
        QTRY_VERIFY(!detail->opened());
        QCOMPARE(ScreenFixture::topScreen(), list);

        detail = openDetail(f, list, personal);
        QVERIFY(detail);
        f.tapOn(detail->refuseButton());
        QTRY_VERIFY(!detail->opened());

        // Opened again after both decisions, so what shows is the stored state and not what the
        // tap left on the screen.
        detail = openDetail(f, list, sick);
        QVERIFY(detail);
        QCOMPARE(detail->approveButton()->text(), QStringLiteral("已通过"));
        QVERIFY(!detail->approveButton()->isEnabled());
        QVERIFY(!detail->refuseButton()->isVisible());
        f.screenshot("leave_detail_teacher_approved");
        detail->finish();
        detail = openDetail(f, list, personal);
        QVERIFY(detail);
        QCOMPARE(detail->approveButton()->text(), QStringLiteral("已拒绝"));
        f.screenshot("leave_detail_teacher_refused");
        detail->finish();

        // The parent sees the outcome.
        QVERIFY(f.logIn("parent1"));
        list = f.open<CheckAskForLeaveActivity>();
        QTRY_VERIFY(requestsOf(list, kChild).size() == 4);
        // The same two ids, now seen as a parent: the wording matches the teacher's and neither
        // request can be decided here.
        detail = openDetail(f, list, sick);
        QVERIFY(detail);
        QCOMPARE(detail->approveButton()->text(), QStringLiteral("已通过"));
        f.screenshot("leave_detail_parent_approved");
        detail->finish();
        detail = openDetail(f, list, personal);
        QVERIFY(detail);
        QCOMPARE(detail->approveButton()->text(), QStringLiteral("已拒绝"));
        QVERIFY(!detail->approveButton()->isEnabled());
        f.screenshot("leave_detail_parent_refused");
    }

    // Another teacher decided while this one looked: the refusal is said and the detail
    // shows the request as it is now.
    void decidedMeanwhile() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        auto *list = f.open<CheckAskForLeaveActivity>();
        // Relies on the demo data holding a request for this child that is still pending; the
        // visible refuse button below confirms it.
        QTRY_VERIFY(!requestsOf(list, "刘思雨").isEmpty());
        const int id = requestsOf(list, "刘思雨").first().value("id").toInt();
        AskForLeaveDetailActivity *detail = openDetail(f, list, id);
        QVERIFY(detail);
        QVERIFY(detail->refuseButton()->isVisible());
        // Sent straight to the server, past the screen, so the open detail still offers a decision
        // on a request that is approved by now. Status 1 means that the server took it.
        QCOMPARE(f.server()
                     .post("setDailyCon", {{"id", QString::number(id)}, {"state", "1"}})
                     .value("status")
                     .toInt(),
                 1);
        // Made after openDetail() has used up the first stateShown, so the wait below is for the
        // reload that follows the refused decision.
        QSignalSpy shown(detail, &AskForLeaveDetailActivity::stateShown);
        f.tapOn(detail->refuseButton());
        QVERIFY(shown.wait(5000));
        QCOMPARE(ScreenFixture::shownMessage(), QStringLiteral("该请假申请已经审批过了"));
        // Unlike a decision that goes through, this one leaves the detail open, with the other
        // teacher's approval in it.
        QCOMPARE(ScreenFixture::topScreen(), detail);
        QCOMPARE(detail->approveButton()->text(), QStringLiteral("已通过"));
        QVERIFY(!detail->refuseButton()->isVisible());
    }

    // A load that fails keeps the rows; the page number stays from one opening to the next.
    void listKeepsItsRows() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        auto *list = f.open<CheckAskForLeaveActivity>();
        QTRY_VERIFY(!list->listView()->getAllData().isEmpty());
        const QJsonArray rows = list->listView()->getAllData();
        list->listView()->pageIndex = 2;
        list->finish();
        // Stopped while the list is closed, so the load started by the next opening is bound to
        // fail.
        f.server().stop();
        QSignalSpy loaded(list, &CheckAskForLeaveActivity::loaded);
        f.open<CheckAskForLeaveActivity>();
        // Checked before the load has ended: opening alone must not set the page back.
        QCOMPARE(list->listView()->pageIndex, 2);
        // loaded is emitted for a failed load too; without that there would be no moment at which
        // to compare the rows.
        QVERIFY(loaded.wait(10000));
        QCOMPARE(list->listView()->getAllData(), rows);
        // Data and cells are compared separately, since rows kept in the data could still have
        // vanished from the screen.
        QCOMPARE(list->listView()->cells().size(), rows.size());
    }
};

// Supplies main() and the application object. The moc file is included below because a Q_OBJECT
// class defined in a .cpp has its meta-object code compiled along with it.
QTEST_MAIN(TestLeave)
#include "tst_leave.moc"
