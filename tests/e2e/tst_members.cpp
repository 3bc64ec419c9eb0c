// The class members: the list, one child's details with the calls to the parents, the
// registration form, and the child picker; against the in-process server, through the Stage.
#include "ScreenFixture.h"

#include "contacts/AddPhoneActivity.h"
#include "contacts/PhoneActivity.h"
#include "contacts/PhoneCell2UI.h"
#include "contacts/PhoneDetailActivity.h"
#include "contacts/PhoneFragment.h"
#include "contacts/PhoneUI.h"
#include "contacts/SelectPhoneActivity.h"
#include "device/RecordingTelephone.h"
#include "dialogs/GenderSelectDialog.h"
#include "dialogs/OtherConcatDialog.h"
#include "dialogs/SchoolYearDialog.h"
#include "dialogs/SelectCalendarDialog.h"
#include "home/HomeFragment.h"
#include "home/MainActivity.h"
#include "shell/CommonFunc.h"
#include "widgets/FormFieldUI.h"

#include "home/MainMenuUI.h"
#include "toolkit/MiButton.h"
#include "toolkit/MiCheckBox.h"
#include "toolkit/MiListView.h"
#include "toolkit/MiText.h"
#include "toolkit/MiTextInput.h"
#include "toolkit/MiViewAdapter.h"

#include <QLineEdit>
#include <QtTest>

using Details = PhoneDetailActivity::Details;
using Entry = AddPhoneActivity::Entry;
// The data tables pass these two types through Qt's meta-type system in addColumn and QFETCH. The
// macro specialises a Qt template, so it has to stay at global scope, outside the anonymous
// namespace below.
Q_DECLARE_METATYPE(Details)
Q_DECLARE_METATYPE(Entry)

namespace {

// Returns the first match in list order, or null while no cell has that name. The null result lets
// QTRY_VERIFY repeat the call until a list has loaded; callers check it before they tap the cell.
PhoneCell2UI *cellNamed(const PhoneUI *phone, const QString &name) {
    for (PhoneCell2UI *cell : phone->cells)
        if (cell->nameText() == name)
            return cell;
    return nullptr;
}

// A record without a realname adds an empty string instead of being skipped, so positions in the
// result match those in the records.
QStringList names(const QJsonArray &records) {
    QStringList out;
    for (const QJsonValue &r : records)
        out << r.toObject().value("realname").toString();
    return out;
}

// The message overlay takes taps while it shows (it goes by itself after two seconds): the
// user's next tap comes after it.
void tapAfterMessage(ScreenFixture &f, const QGraphicsItem *item) {
    Global::hideMsg();
    f.tapOn(item);
}

// Taps option position of the list dialog shown now.
void choose(ScreenFixture &f, SelectListDialog *dialog, int position) {
    // A failing QVERIFY returns from this helper alone and the calling test runs on. Callers
    // therefore compare the form field's value straight after choosing.
    QVERIFY(Global::currentDialog() == dialog);
    f.tapOn(dialog->listView()->cellAt(position));
}

// The text shown and the number to call are kept apart because they can differ: a missing number
// shows 无 while its number stays empty.
Details::Contact contact(const QString &value, const QString &number) {
    return {value, number};
}

} // namespace

// The slots up to dateTexts() call static functions directly, without starting an app. The later
// ones each build their own ScreenFixture and share nothing: pickerOfSeveral() runs after
// teacherRegistersAChild() has added a thirteenth child, yet still expects 12 cells.
class TestMembers : public QObject {
    Q_OBJECT

private slots:
    void details_data() {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<bool>("teacher");
        QTest::addColumn<Details>("expected");
        const QJsonObject all{
            {"id", 1},          {"realname", "张子涵"}, {"sex", 2},        {"birth", "2019-03-12"},
            {"mobile1", "138"}, {"mobile2", "137"},     {"mobile3", "136"}};
        QTest::newRow("teacher, three numbers")
            << all << true
            << Details{"张子涵",
                       "女",
                       "2019-03-12",
                       {contact("138", "138"), contact("137", "137"), contact("136", "136")}};
        // Covers two ways for a number to be missing: mobile2 is present but empty, mobile3 is
        // absent, and both must come out as 无 with no number. The sex is the string "1" here and
        // the number 2 in the record above, so both forms have to be understood.
        QTest::newRow("teacher, only the father's")
            << QJsonObject{{"realname", "白浩然"},
                           {"sex", "1"},
                           {"birth", "2019-02-28"},
                           {"mobile1", "13700000106"},
                           {"mobile2", ""}}
            << true
            << Details{
                   "白浩然",
                   "男",
                   "2019-02-28",
                   {contact("13700000106", "13700000106"), contact("无", ""), contact("无", "")}};
        // Same record as the first row, seen by a non-teacher: the contact list is expected to be
        // empty, not three entries of 无.
        QTest::newRow("parent: no numbers")
            << all << false << Details{"张子涵", "女", "2019-03-12", {}};
        QTest::newRow("an id not in the cache") << QJsonObject() << true << Details{};
    }
    void details() {
        QFETCH(QJsonObject, record);
        QFETCH(bool, teacher);
        QFETCH(Details, expected);
        // The table writes a child that was not found as an empty object; it becomes nullopt here,
        // and the expected result is a default Details.
        const auto shown = PhoneDetailActivity::details(
            record.isEmpty() ? std::nullopt : std::optional<QJsonObject>(record), teacher);
        QCOMPARE(shown, expected);
    }

    // The rows build on one Entry: addRow copies it as it stands, then the next field is filled
    // in, so the order of the statements matters. The rows also fix the order of the checks, since
    // the first thing missing is the one reported: number, name, father's phone. An empty message
    // means the entry is accepted.
    void registrationChecks_data() {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("message");
        Entry e;
        QTest::newRow("nothing") << e << "请填写学号";
        e.nid = "A1";
        QTest::newRow("a number only") << e << "请填写学生姓名";
        e.realname = "小明";
        QTest::newRow("no father's number") << e << "父亲的联系方式必须填写";
        e.father = "13900000009";
        QTest::newRow("all that is needed") << e << "";
        e.nid = "   ";
        QTest::newRow("spaces are not empty") << e << "";
        e.birth = "-5-3-1"; // a year the picker reaches, no date the platform takes
        QTest::newRow("no date") << e << "请选择正确的出生日期";
    }
    void registrationChecks() {
        QFETCH(Entry, entry);
        QFETCH(QString, message);
        const AddPhoneActivity::Checked checked = AddPhoneActivity::check(entry, LoginUser());
        QCOMPARE(checked.message, message);
        // Message and form exclude each other: a refused entry yields a text and no form, an
        // accepted one a form and no text.
        QCOMPARE(checked.form.has_value(), message.isEmpty());
    }

    void registrationFields() {
        LoginUser teacher;
        teacher.cid = 3;
        teacher.realname = "李静";
        Entry e;
        // These three fields are the required ones. They must be filled before check() is called
        // below, because its optional form is dereferenced without a test.
        e.nid = "A1";
        e.realname = "小明";
        e.father = "139";
        // What the form shows before any choice.
        PupilForm form = *AddPhoneActivity::check(e, teacher).form;
        QCOMPARE(form.sex, 1);
        QCOMPARE(form.birth, CommonFunc::dateToUnix(QDate(2010, 10, 10)));
        QCOMPARE(form.regyear, 2015);
        QCOMPARE(form.parent3, QStringLiteral("其他联系方式"));
        // The class and the registering person come from the signed-in teacher passed to check(),
        // not from anything entered.
        QCOMPARE(form.cid, 3);
        QCOMPARE(form.userline, QStringLiteral("李静"));
        e.sex = "女";
        e.birth = "2016-3-5";
        e.regyear = "2049";
        e.relation = "爷爷";
        e.mother = "";
        e.other = "135";
        form = *AddPhoneActivity::check(e, teacher).form;
        // The form's texts become typed values: 女 turns into 2, "2049" into the integer 2049. The
        // chosen relation replaces the default text in parent3, while the number typed for that
        // person goes to mobile3.
        QCOMPARE(form.sex, 2);
        QCOMPARE(form.birth, CommonFunc::dateToUnix(QDate(2016, 3, 5)));
        QCOMPARE(form.regyear, 2049);
        QCOMPARE(form.parent3, QStringLiteral("爷爷"));
        QCOMPARE(form.mobile2, QString());
        QCOMPARE(form.mobile3, QStringLiteral("135"));
    }

    void dateTexts() {
        QCOMPARE(FormFieldUI::dateText(QDate(2016, 3, 5)), QStringLiteral("2016-3-5"));
        QCOMPARE(FormFieldUI::parseDate("2015-9-3"), std::optional<QDate>(QDate(2015, 9, 3)));
        QCOMPARE(FormFieldUI::parseDate("2015-09-03"), std::optional<QDate>(QDate(2015, 9, 3)));
        // "2015-2-30" has the right shape but names no real day, and "2015-9" lacks a part.
        // QVERIFY2 prints the text that was wrongly accepted, which a plain QVERIFY in a loop
        // would not show.
        for (const char *bad : {"2015-2-30", "-5-3-1", "2015-9", "a-b-c", ""})
            QVERIFY2(!FormFieldUI::parseDate(bad), bad);
    }

    // The teacher opens the class from the home page, a child with only the father's number,
    // and calls him.
    void teacherListsOpensAndCalls() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        HomeFragment *home = Global::activity<MainActivity>()->homeFragment();
        f.tapOn(home->menuButton(2, 0));
        auto *list = Global::activity<PhoneActivity>();
        QCOMPARE(ScreenFixture::topScreen(), list);
        QCOMPARE(list->title(), QStringLiteral("班级成员"));
        QVERIFY(list->addButton()->isVisible());
        // The cells arrive after the screen has opened, so the test waits for all 12 before it
        // looks up a cell.
        QTRY_VERIFY(list->phoneUI()->cells.size() == 12);
        PhoneCell2UI *bai = cellNamed(list->phoneUI(), "白浩然");
        QVERIFY(bai);
        QVERIFY(bai->telButton(1)->isVisible()); // teachers call from the list too
        f.screenshot("members_list_teacher");

        f.tapOn(bai);
        auto *detail = Global::activity<PhoneDetailActivity>();
        QCOMPARE(ScreenFixture::topScreen(), detail);
        QCOMPARE(detail->title(), QStringLiteral("成员信息"));
        // Values 0 to 2 are name, sex and birth; 3 to 5 are the three contacts. Call icon i
        // belongs to value 3 + i, so the two contacts showing 无 have no icon.
        QCOMPARE(detail->value(0)->text(), QStringLiteral("白浩然"));
        QCOMPARE(detail->value(1)->text(), QStringLiteral("男"));
        QCOMPARE(detail->value(2)->text(), QStringLiteral("2019-02-28"));
        QCOMPARE(detail->value(3)->text(), QStringLiteral("13700000106"));
        QCOMPARE(detail->value(4)->text(), QStringLiteral("无"));
        QCOMPARE(detail->value(5)->text(), QStringLiteral("无"));
        QVERIFY(detail->callIcon(0)->isVisible());
        QVERIFY(!detail->callIcon(1)->isVisible());
        QVERIFY(!detail->callIcon(2)->isVisible());
        // The icon carries its number in its name after "f_". Tapping it must hand the same number
        // to the telephone as a "tel:" address, which the fixture records.
        QCOMPARE(detail->callIcon(0)->name(), QStringLiteral("f_13700000106"));
        f.screenshot("members_detail_teacher");
        f.tapOn(detail->callIcon(0));
        QCOMPARE(f.telephone->addresses, QStringList({"tel:13700000106"}));
    }

    void parentSeesNoNumbers() {
        ScreenFixture f("parent1");
        QVERIFY(f.start());
        auto *list = f.open<PhoneActivity>();
        QVERIFY(!list->addButton()->isVisible());
        QTRY_VERIFY(!list->phoneUI()->cells.empty());
        PhoneCell2UI *child = cellNamed(list->phoneUI(), "陈一鸣");
        QVERIFY(child);
        f.tapOn(child);
        auto *detail = Global::activity<PhoneDetailActivity>();
        QCOMPARE(ScreenFixture::topScreen(), detail);
        QCOMPARE(detail->value(0)->text(), QStringLiteral("陈一鸣"));
        for (int i = 0; i < 3; ++i) {
            // For a parent the contact lines stay blank. They do not read 无, which would say that
            // the child has no such number.
            QCOMPARE(detail->value(3 + i)->text(), QString());
            QVERIFY(!detail->callIcon(i)->isVisible());
        }
        f.screenshot("members_detail_parent");
    }

    // A registration the server refuses keeps the form; one it takes shows up in the class
    // list and in the contacts tab.
    void teacherRegistersAChild() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        auto *list = f.open<PhoneActivity>();
        QTRY_VERIFY(list->phoneUI()->cells.size() == 12);
        f.tapOn(list->addButton());
        auto *form = Global::activity<AddPhoneActivity>();
        QCOMPARE(ScreenFixture::topScreen(), form);
        QCOMPARE(form->title(), QStringLiteral("新建班级成员"));
        f.screenshot("members_add_empty");

        // Checked before anything is sent.
        f.tapOn(form->saveButton());
        QCOMPARE(ScreenFixture::shownMessage(), QStringLiteral("请填写学号"));

        // Only digits go into the phone fields.
        QLineEdit *father = form->field(AddPhoneActivity::Father)->textInput()->lineEdit();
        father->setFocus();
        // Typed key by key, because QLineEdit::setText() would bypass an input validator. Of
        // "139a0-0 09" the letter, dash and space are dropped, leaving 1390009, the number looked
        // for in the stored record further down.
        QTest::keyClicks(father, "139a0-0 09");
        QCOMPARE(father->text(), QStringLiteral("1390009"));

        // Spaces are a number as far as the form goes; the server says what it thinks.
        form->field(AddPhoneActivity::Nid)->textInput()->setText("  ");
        form->field(AddPhoneActivity::Name)->textInput()->setText("测试宝宝");
        tapAfterMessage(f, form->saveButton());
        // The wording is the same as the form's own check gave earlier, but tapAfterMessage() hid
        // that one, so this is a new message. It comes from the server, as two spaces pass the
        // form's check.
        QTRY_COMPARE(ScreenFixture::shownMessage(), QStringLiteral("请填写学号"));
        QCOMPARE(ScreenFixture::topScreen(), form);
        QCOMPARE(form->field(AddPhoneActivity::Name)->value(), QStringLiteral("测试宝宝"));

        // Every choice through its dialog.
        form->field(AddPhoneActivity::Nid)->textInput()->setText("A100");
        f.tapOn(form->field(AddPhoneActivity::Sex)->box());
        choose(f, Global::dialog<GenderSelectDialog>(), 1);
        QCOMPARE(form->field(AddPhoneActivity::Sex)->value(), QStringLiteral("女"));
        f.tapOn(form->field(AddPhoneActivity::RegYear)->box());
        choose(f, Global::dialog<SchoolYearDialog>(), 3);
        QCOMPARE(form->field(AddPhoneActivity::RegYear)->value(), QStringLiteral("2013"));
        f.tapOn(form->field(AddPhoneActivity::Relation)->box());
        choose(f, Global::dialog<OtherConcatDialog>(), 2);
        QCOMPARE(form->field(AddPhoneActivity::Relation)->value(), QStringLiteral("爷爷"));
        form->field(AddPhoneActivity::Other)->textInput()->setText("13500000001");
        f.tapOn(form->field(AddPhoneActivity::Birth)->box());
        auto *picker = Global::dialog<SelectCalendarDialog>();
        QCOMPARE(Global::currentDialog(), picker);
        f.tapOn(picker->arrow("up1")); // a year back
        f.screenshot("members_add_datepicker");
        // Read before confirming and used as the expected value from here on, so the test does not
        // depend on the date the picker opens with.
        const QDate birth = picker->date();
        f.tapOn(picker->confirmButton());
        QCOMPARE(form->field(AddPhoneActivity::Birth)->value(), FormFieldUI::dateText(birth));
        f.screenshot("members_add_filled");

        tapAfterMessage(f, form->saveButton());
        QTRY_COMPARE(ScreenFixture::topScreen(), list);
        // Closed but not destroyed: the same form object is opened again at the end of this test.
        QVERIFY(!form->opened());
        QTRY_VERIFY(cellNamed(list->phoneUI(), "测试宝宝"));
        QCOMPARE(list->phoneUI()->cells.size(), size_t(13));
        f.screenshot("members_list_added");

        // Stored as entered.
        const QJsonArray pupils =
            f.server().post("getSduteList", {{"sid", "1"}, {"cid", "1"}}).value("data").toArray();
        // Stays empty if the child is not in the answer, and the first comparison below then fails
        // on an empty number.
        QJsonObject added;
        for (const QJsonValue &p : pupils)
            if (p.toObject().value("realname") == "测试宝宝")
                added = p.toObject();
        QCOMPARE(added.value("nid").toString(), QStringLiteral("A100"));
        QCOMPARE(added.value("sex").toVariant().toInt(), 2);
        // The server gives the date with padded month and day, unlike the form: 2016-3-5 there
        // would be 2016-03-05 here.
        QCOMPARE(added.value("birth").toString(), birth.toString("yyyy-MM-dd"));
        QCOMPARE(added.value("mobile1").toString(), QStringLiteral("1390009"));
        QCOMPARE(added.value("mobile3").toString(), QStringLiteral("13500000001"));

        // The contacts tab has reloaded with the new child.
        auto *contacts = static_cast<PhoneFragment *>(Global::activity<MainActivity>()->page(2));
        // Nobody has opened this tab since the save, so the reload must come from the
        // registration. The static_cast is unchecked and holds only as long as page 2 is the
        // contacts page.
        QTRY_VERIFY(cellNamed(contacts->phoneUI(), "测试宝宝"));

        // The form kept what was entered; the same number again is refused by the server.
        f.tapOn(list->addButton());
        QCOMPARE(ScreenFixture::topScreen(), form);
        QCOMPARE(form->field(AddPhoneActivity::Nid)->value(), QStringLiteral("A100"));
        tapAfterMessage(f, form->saveButton());
        QTRY_COMPARE(ScreenFixture::shownMessage(), QStringLiteral("学号A100已存在"));
        QCOMPARE(ScreenFixture::topScreen(), form);
    }

    // Several: ticks come back in the order shown; a row tap does not tick or leave.
    void pickerOfSeveral() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        auto *picker = f.open<SelectPhoneActivity>(SelectPhoneParam{SelectPhoneParam::Several});
        QCOMPARE(picker->title(), QStringLiteral("选择学生"));
        QVERIFY(picker->tickButton()->isVisible());
        QTRY_VERIFY(picker->phoneUI()->cells.size() == 12);
        QCOMPARE(SelectPhoneActivity::chosen(picker->phoneUI()->cells), QJsonArray());
        const auto &cells = picker->phoneUI()->cells;
        // Cell 5 is ticked before cell 1, yet the result must list 1 first: order follows the
        // list, not the taps. The third tap lands on row 7 itself, outside a check box, so that
        // child must not appear.
        f.tapOn(cells.at(5)->checkBox());
        f.tapOn(cells.at(1)->checkBox());
        f.tapOn(cells.at(7));
        QCOMPARE(ScreenFixture::topScreen(), picker);
        const QJsonArray chosen = SelectPhoneActivity::chosen(cells);
        QCOMPARE(names(chosen), QStringList({cells.at(1)->nameText(), cells.at(5)->nameText()}));
        // The id and nid show that whole records are handed back, not just the names displayed.
        QCOMPARE(chosen.at(0).toObject().value("id"), cells.at(1)->data.value("id"));
        QVERIFY(!chosen.at(0).toObject().value("nid").toString().isEmpty());
        f.screenshot("members_picker_several");

        // Opened in the same session right after the other mode, so the tick button has to follow
        // the new parameter.
        auto *one = f.open<SelectPhoneActivity>(SelectPhoneParam{SelectPhoneParam::One});
        QVERIFY(!one->tickButton()->isVisible());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it;
// without that the test does not link.
QTEST_MAIN(TestMembers)
#include "tst_members.moc"
