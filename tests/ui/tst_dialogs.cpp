/*
 * Drives the pop-up selection dialogs through a running app, tapping in scene coordinates on a 540
 * by 960 stage. A test hands a callback to Global::showDialog, taps inside or beside the dialog
 * that Global::dialog returns, then checks what the callback received: options and a position from
 * a list, or year, month and day from the date picker. The app is built anew around each test, and
 * toolkit frames and time are moved by hand. Shared data such as the class list or today's date
 * must be set before showDialog, because the dialog reads it on being shown.
 */
#include "AppFixture.h"

#include "dialogs/AskForLeaveTypeDialog.h"
#include "dialogs/GenderSelectDialog.h"
#include "dialogs/OtherConcatDialog.h"
#include "dialogs/SchoolYearDialog.h"
#include "dialogs/SelectCalendarDialog.h"
#include "dialogs/SelectClassDialog.h"
#include "dialogs/SelectDialogViewAdapter.h"
#include "dialogs/SelectTopDialog.h"
#include "shell/CommonFunc.h"
#include "shell/DataManager.h"
#include "shell/Global.h"

#include "toolkit/MiText.h"
#include "toolkit/Stage.h"
#include "toolkit/ToolkitContext.h"

#include <QJsonObject>
#include <QtTest>

namespace {
// A drop-down menu of the kind the album screens show.
class AlbumMenuDialog : public SelectTopDialog {
public:
    AlbumMenuDialog() : SelectTopDialog({QStringLiteral("上传照片"), QStringLiteral("删除相册")}) {}
};

// Records what a list dialog passes to its callback: args[0] holds all the options, args[1] the
// chosen position. Position starts at -1 so that an untouched record can't look like a pick of row
// 0.
struct Choice {
    int calls = 0;
    QStringList options;
    int position = -1;
    bool closedWhenCalled = false;
    // The returned function points back at this Choice, and a dialog keeps its callback after
    // closing. The Choice must therefore stay in place until the last pick in that dialog.
    Global::SelectedFunc func() {
        return [this](const QVariantList &args) {
            ++calls;
            options = args.value(0).toStringList();
            position = args.value(1).toInt();
            // Has to be read inside the callback: once the tap is over the dialog is closed either
            // way, and the order of closing and reporting can't be told.
            closedWhenCalled = !Global::stage()->isOnDisplay(Global::currentDialog());
        };
    }
};

// Fixes the app's date at noon local time, well away from midnight on either side. The
// milliseconds are captured by value, so this clock stands still; it is separate from the clock
// field, which feeds the toolkit.
void setToday(const QDate &day) {
    const qint64 ms = QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch();
    CommonFunc::setClock([ms] { return ms; });
}

bool shown(BaseDialog *dialog) {
    return Global::stage()->isOnDisplay(dialog);
}
} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> app;
    // The toolkit's current time. The lambda in init reads the field at each call, so adding to it
    // moves time at once. It is not set back between tests.
    qint64 clock = 0;

    QPointF rowCentre(SelectListDialog *dialog, int position) {
        return app->centreOf(dialog->listView()->cellAt(position));
    }

private slots:
    void init() {
        app = std::make_unique<AppFixture>();
        QVERIFY(app->startUp());
        // From here on scrolling advances only through explicit step() calls, so results don't
        // depend on the speed of the machine.
        ToolkitContext::current()->frames()->setManual(true);
        ToolkitContext::current()->setClock([this] { return clock; });
    }
    void cleanup() { app.reset(); }

    void registeredAtStartUp() {
        QVERIFY(Global::dialog<GenderSelectDialog>());
        QVERIFY(Global::dialog<SchoolYearDialog>());
        QVERIFY(Global::dialog<OtherConcatDialog>());
        QVERIFY(Global::dialog<AskForLeaveTypeDialog>());
        QVERIFY(Global::dialog<SelectCalendarDialog>());
        QVERIFY(Global::dialog<SelectClassDialog>());
        QCOMPARE(Global::dialog<OtherConcatDialog>()->data(),
                 QStringList({"父亲", "母亲", "爷爷", "奶奶", "外公", "外婆"}));
        QCOMPARE(Global::dialog<AskForLeaveTypeDialog>()->data(),
                 QStringList({"病假", "事假", "其他"}));
    }

    void tapPicksAndClosesFirst() {
        Choice choice;
        Global::showDialog<GenderSelectDialog>(choice.func());
        auto *dialog = Global::dialog<GenderSelectDialog>();
        QCOMPARE(dialog->listView()->cells().size(), 2);
        // Centred over the dimming mask.
        QCOMPARE(dialog->x(), (540 - dialog->width()) / 2);
        QCOMPARE(dialog->y(), (960 - dialog->height()) / 2);
        QCOMPARE(Global::dialogMask()->alpha(), 0.7);
        app->screenshot(QStringLiteral("dialog_gender"));

        app->tap(rowCentre(dialog, 1));
        QCOMPARE(choice.calls, 1);
        QCOMPARE(choice.position, 1);
        QCOMPARE(choice.options.at(choice.position), QStringLiteral("女"));
        QVERIFY(choice.closedWhenCalled);
        QVERIFY(!shown(dialog));

        // A null callback keeps the one given before.
        Global::showDialog<GenderSelectDialog>();
        app->tap(rowCentre(dialog, 0));
        QCOMPARE(choice.calls, 2);
        QCOMPARE(choice.position, 0);
    }

    // Three ways of leaving are tried in turn. The first callback stays in place for the later
    // showings, so the count of 0 at the end covers all three.
    void tapBesideTheRowsClosesWithoutAChoice() {
        Choice choice;
        Global::showDialog<GenderSelectDialog>(choice.func());
        auto *dialog = Global::dialog<GenderSelectDialog>();
        // Right of the rows, at their height; then below them.
        app->tap({538, rowCentre(dialog, 0).y()});
        QVERIFY(!shown(dialog));
        Global::showDialog<GenderSelectDialog>();
        app->tap({270, 900});
        QVERIFY(!shown(dialog));
        // The keyboard's Escape closes it too, and nothing else.
        Global::showDialog<GenderSelectDialog>();
        QTest::keyClick(app->stage().viewport(), Qt::Key_Escape);
        QVERIFY(!shown(dialog));
        QVERIFY(!app->stage().isOnDisplay(Global::dialogMask()));
        QCOMPARE(choice.calls, 0);
        QCOMPARE(app->quitCount(), 0);
    }

    // Forty entries ending in 2049, with 2016 at position 6, fit years rising by one from 2010.
    // Six rows show at a time, so position 6, the seventh row, comes into view only by scrolling.
    void schoolYearsScrollInSixRows() {
        Choice choice;
        Global::showDialog<SchoolYearDialog>(choice.func());
        auto *dialog = Global::dialog<SchoolYearDialog>();
        MiListView *list = dialog->listView();
        QCOMPARE(dialog->data().size(), 40);
        QCOMPARE(dialog->data().last(), QStringLiteral("2049"));
        QCOMPARE(list->height(), Global::calH(0.07) * 6);
        QCOMPARE(dialog->height(), Global::calH(0.07) * 6);
        app->screenshot(QStringLiteral("dialog_school_year"));

        // A drag over the rows scrolls and picks nothing.
        const QPointF from = rowCentre(dialog, 4);
        app->stage().press(from);
        app->stage().move(from - QPointF(0, 150));
        ToolkitContext::current()->frames()->step();
        // The pause leaves the finger at rest before the release, so no speed is carried into a
        // fling. The 20 frames that follow would reveal any coasting; the scroll must stay at
        // exactly the 150 dragged.
        clock += 1000;
        app->stage().release(from - QPointF(0, 150));
        ToolkitContext::current()->frames()->step(20);
        QCOMPARE(choice.calls, 0);
        QVERIFY(shown(dialog));
        QCOMPARE(list->scrollY(), -150.0);

        // The row under the finger now is the one reported.
        const QPointF at = rowCentre(dialog, 6);
        // The centre of row 6 must lie below the list's top edge, or the tap would miss the
        // visible rows.
        QVERIFY(dialog->listView()->mapToScene(0, 0).y() < at.y());
        app->tap(at);
        QCOMPARE(choice.calls, 1);
        QCOMPARE(choice.options.at(choice.position), QStringLiteral("2016"));

        // Shown again, it is still scrolled where it was left.
        Global::showDialog<SchoolYearDialog>();
        QCOMPARE(list->scrollY(), -150.0);
        Global::closeDialog();
    }

    void topDialogHangsUnderTheTitleBar() {
        // This dialog exists only in the test, so it must be registered before it can be shown or
        // looked up by its type.
        Global::registerDialog(new AlbumMenuDialog());
        Choice choice;
        Global::showDialog<AlbumMenuDialog>(choice.func());
        auto *dialog = Global::dialog<AlbumMenuDialog>();
        QCOMPARE(dialog->width(), Global::calW(0.5));
        QCOMPARE(dialog->x() + dialog->width(), 540.0);
        QCOMPARE(dialog->y(), Global::calH(0.08));
        // Fully transparent, yet the mask must still be there to take the tap at (50, 600) that
        // closes the menu.
        QCOMPARE(Global::dialogMask()->alpha(), 0.0);
        app->screenshot(QStringLiteral("dialog_top_menu"));
        app->tap(rowCentre(dialog, 1));
        QCOMPARE(choice.options.at(choice.position), QStringLiteral("删除相册"));
        QVERIFY(!shown(dialog));

        Global::showDialog<AlbumMenuDialog>();
        app->tap({50, 600}); // anywhere outside, on the clear mask
        QVERIFY(!shown(dialog));
        QCOMPARE(choice.calls, 1);
    }

    // Rows are rebuilt from DataManager::classData() at each showing, so the list is replaced
    // before showDialog, not after. A label is stitle followed by title: A and B give AB.
    void classDialogFollowsTheClassList() {
        DataManager::classData() = QJsonArray{
            QJsonObject{{"sid", 1}, {"cid", 1}, {"stitle", "A"}, {"title", "B"}},
            QJsonObject{{"sid", 1}, {"cid", 2}, {"stitle", "A"}, {"title", "C"}},
        };
        Choice choice;
        Global::showDialog<SelectClassDialog>(choice.func());
        auto *dialog = Global::dialog<SelectClassDialog>();
        QCOMPARE(dialog->data(), QStringList({"AB", "AC"}));
        QCOMPARE(dialog->y(), (960 - dialog->height()) / 2); // centred at its new size
        app->screenshot(QStringLiteral("dialog_class"));
        app->tap(rowCentre(dialog, 1));
        QCOMPARE(choice.position, 1);

        // Records with missing or odd fields still give rows, with what they have.
        DataManager::classData() = QJsonArray{QJsonObject{{"stitle", "幸福幼儿园"}}, QJsonObject{},
                                              QJsonObject{{"title", 5}}, QJsonValue()};
        // Four records give four rows even where the text is empty, so a position still matches
        // its record. The number 5 turns into text.
        Global::showDialog<SelectClassDialog>();
        QCOMPARE(dialog->data(), QStringList({"幸福幼儿园", "", "5", ""}));
        QCOMPARE(dialog->listView()->cells().size(), 4);
        Global::closeDialog();

        // No classes: nothing to pick, the mask still closes it.
        DataManager::classData() = QJsonArray();
        Global::showDialog<SelectClassDialog>();
        QCOMPARE(dialog->height(), 0.0);
        QVERIFY(dialog->listView()->cells().isEmpty());
        app->tap({270, 480});
        QVERIFY(!shown(dialog));
        QCOMPARE(choice.calls, 1);
    }

    // Uses the list without any dialog. setAdapter decides the class of the cells, which is what
    // makes the static_cast in the helper valid.
    void rowsShowOddRecordsAsEmptyTexts() {
        MiListView list(0.8, 0.3);
        list.setAdapter<SelectDialogViewAdapter>();
        list.setData(QJsonArray{QJsonValue(), QJsonObject{{"x", 1}}, 7, QStringLiteral("男")});
        auto text = [&](int i) {
            return static_cast<SelectDialogViewAdapter *>(list.cellAt(i))->label()->text();
        };
        QCOMPARE(text(0), QString());
        QCOMPARE(text(1), QString());
        QCOMPARE(text(2), QStringLiteral("7"));
        QCOMPARE(text(3), QStringLiteral("男"));
    }

    void otherDialogsScreenshots() {
        Global::showDialog<OtherConcatDialog>([](const QVariantList &) {});
        app->screenshot(QStringLiteral("dialog_other_contact"));
        Global::closeDialog();
        Global::showDialog<AskForLeaveTypeDialog>([](const QVariantList &) {});
        app->screenshot(QStringLiteral("dialog_leave_type"));
        Global::closeDialog();
    }

    // In the arrow names 1 is the year, 2 the month and 3 the day; down adds one, up takes one
    // away. An arrow changes a plain counter, and the three counters together are then turned into
    // a real date, carrying any overflow into the next unit.
    void datePicker_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("no tap") << QDate(2015, 6, 9) << QStringList() << QDate(2015, 6, 9);
        QTest::newRow("month after December")
            << QDate(2015, 12, 31) << QStringList{"down2"} << QDate(2016, 1, 31);
        // February 2015 has 28 days, so day 31 runs 3 days past its end, to 3 March.
        QTest::newRow("31 February")
            << QDate(2015, 1, 31) << QStringList{"down2"} << QDate(2015, 3, 3);
        // The month counter goes 1, 2, 3 while the day stays 31, giving 31 March. Stepping from
        // the shown 3 March would give 3 April.
        QTest::newRow("counters, not the shown date, step")
            << QDate(2015, 1, 31) << QStringList{"down2", "down2"} << QDate(2015, 3, 31);
        // Day 0 of March is the last day of February.
        QTest::newRow("day before March 1st in a leap year")
            << QDate(2016, 3, 1) << QStringList{"up3"} << QDate(2016, 2, 29);
        QTest::newRow("month before January")
            << QDate(2016, 1, 15) << QStringList{"up2"} << QDate(2015, 12, 15);
        QTest::newRow("year back from 29 February")
            << QDate(2016, 2, 29) << QStringList{"up1"} << QDate(2015, 3, 1);
        // Day 31 of April 2015 shows as 1 May. The year step keeps month 4 and day 31, so 2016
        // also gives 1 May.
        QTest::newRow("day past the month's end")
            << QDate(2015, 4, 30) << QStringList{"down3", "down1"} << QDate(2016, 5, 1);
    }
    void datePicker() {
        QFETCH(QDate, today);
        QFETCH(QStringList, taps);
        QFETCH(QDate, expected);
        setToday(today);
        QVariantList result;
        Global::showDialog<SelectCalendarDialog>([&](const QVariantList &args) { result = args; });
        auto *dialog = Global::dialog<SelectCalendarDialog>();
        QCOMPARE(dialog->date(), today);
        for (const QString &name : taps)
            app->tapOn(dialog->arrow(name));
        QCOMPARE(dialog->date(), expected);
        QCOMPARE(dialog->yearText()->text(), QString::number(expected.year()));
        QCOMPARE(dialog->monthText()->text(), QString::number(expected.month()));
        QCOMPARE(dialog->dayText()->text(), QString::number(expected.day()));
        app->tapOn(dialog->confirmButton());
        // The callback gets the normalised date, not the counters: 31 February is reported as
        // 2015, 3, 3.
        QCOMPARE(result, QVariantList({expected.year(), expected.month(), expected.day()}));
        QVERIFY(!shown(dialog));
    }

    void datePickerStartsAtTodayEachTime() {
        setToday(QDate(2015, 9, 10));
        int calls = 0;
        Global::showDialog<SelectCalendarDialog>([&](const QVariantList &) { ++calls; });
        auto *dialog = Global::dialog<SelectCalendarDialog>();
        app->tapOn(dialog->arrow("down1"));
        app->tapOn(dialog->arrow("down3"));
        QCOMPARE(dialog->date(), QDate(2016, 9, 11));
        app->screenshot(QStringLiteral("dialog_date_picker"));
        app->tap({270, 930}); // the mask: no result
        QVERIFY(!shown(dialog));
        QCOMPARE(calls, 0);
        Global::showDialog<SelectCalendarDialog>();
        QCOMPARE(dialog->date(), QDate(2015, 9, 10));
        // The counter must go back along with the date; left at 2016, it would make the next tap
        // step from the wrong year.
        QCOMPARE(dialog->yearCounter(), 2015);
        Global::closeDialog();
    }
};

// TestDialogs declares Q_OBJECT in a .cpp file, so moc's output must be included after the class
// for its meta-object to be defined.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
