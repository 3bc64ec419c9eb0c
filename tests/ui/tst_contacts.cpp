#include "AppFixture.h"
#include "FeedApp.h"
#include "ServerFixture.h"
#include "shell/Session.h"

#include "contacts/PhoneCell1UI.h"
#include "contacts/PhoneCell2UI.h"
#include "contacts/PhoneFragment.h"
#include "contacts/PhoneUI.h"
#include "contacts/PinYinHelper.h"
#include "device/RecordingTelephone.h"
#include "device/Telephone.h"
#include "home/MainActivity.h"
#include "shell/DataManager.h"
#include "shell/Global.h"
#include "toolkit/MiButton.h"
#include "toolkit/MiCheckBox.h"
#include "toolkit/MiScrollView.h"
#include "toolkit/MiTextInput.h"
#include "toolkit/Stage.h"

#include <QLineEdit>
#include <QtTest>

namespace {

QJsonArray people(const QStringList &names) {
    QJsonArray records;
    int id = 0;
    for (const QString &name : names)
        records.append(QJsonObject{{"id", ++id}, {"realname", name}});
    return records;
}

QStringList keysOf(const std::vector<std::pair<QString, QJsonArray>> &groups) {
    QStringList keys;
    for (const auto &[key, records] : groups)
        keys << key;
    return keys;
}

QStringList namesIn(const QJsonArray &records) {
    return fieldOf(records, "realname");
}

QStringList shownNames(const PhoneUI &phone) {
    QStringList names;
    for (const PhoneCell2UI *cell : phone.cells)
        names << cell->nameText();
    return names;
}

PhoneCell2UI *cellNamed(const PhoneUI &phone, const QString &name) {
    for (PhoneCell2UI *cell : phone.cells)
        if (cell->nameText() == name)
            return cell;
    return nullptr;
}

QStringList visibleTels(const PhoneCell2UI *cell) {
    QStringList tels;
    for (int slot = 1; slot <= 3; ++slot)
        if (cell->telButton(slot) && cell->telButton(slot)->isVisible())
            tels << cell->telButton(slot)->text() + "=" + cell->telButton(slot)->name();
    return tels;
}

} // namespace

class TestContacts : public QObject {
    Q_OBJECT

private slots:
    void groupsUnderTheirInitials() {
        const QJsonArray records = people({
            "张伟",     // Z
            "tom",      // a Latin name sits with a Chinese name of the same initial
            "欧阳娜娜", // many syllables: the first decides
            "唐明",     // T
            "2号家长",  // a digit: its own group before A
            " 小明",    // a leading space becomes "-"
            "-lee",     // "-"
            "※★",       // converts to nothing: the untitled group, first
            "（李）",   // a full-width bracket is skipped
            "ｘ王",     // so is a full-width letter
            "ivy",      // I only ever comes from Latin names
            "",
        });
        const auto groups = PhoneUI::group(records, {});
        QCOMPARE(keysOf(groups), QStringList({"", "-", "2", "I", "L", "O", "T", "W", "Z"}));
        QCOMPARE(namesIn(groups.at(0).second), QStringList({"※★", ""}));
        QCOMPARE(namesIn(groups.at(1).second), QStringList({" 小明", "-lee"}));
        QCOMPARE(namesIn(groups.at(6).second), QStringList({"tom", "唐明"}));

        // Search: Chinese text is a case-sensitive substring of the name, in source order;
        // Latin letters also meet the pinyin, in any case ("Tom" finds tom, "tm" 唐明).
        QCOMPARE(keysOf(PhoneUI::group(records, "明")), QStringList({"-", "T"}));
        QCOMPARE(namesIn(PhoneUI::group(records, "Tom").at(0).second), QStringList({"tom"}));
        QCOMPARE(namesIn(PhoneUI::group(records, "tm").at(0).second), QStringList({"唐明"}));
        QVERIFY(PhoneUI::group(records, "无此人").empty());
    }

    void friendRecordsFromTheAnswer() {
        const QJsonObject data{
            {"class",
             QJsonArray{
                 QJsonObject{{"realname", "李静"},
                             {"username", "teacher1"},
                             {"isteach", 1},
                             {"mobile1", "13800000001"}},
                 QJsonObject{{"realname", "陈一鸣"}, {"username", "parent2"}, {"isteach", 0}},
                 // a repeat of the line before: dropped, and not counted
                 QJsonObject{{"realname", "陈一鸣"}, {"username", "parent2"}, {"isteach", 0}},
                 // the same parent beside another child stays
                 QJsonObject{{"realname", "陈一诺"}, {"username", "parent2"}, {"isteach", 0}},
             }},
            {"free",
             QJsonArray{QJsonObject{
                 {"mid", 17}, {"realname", "王芳"}, {"username", "teacher2"}, {"mobile1", "139"}}}},
        };
        const QJsonArray records = PhoneUI::friendRecords(data);
        QCOMPARE(records.size(), 4);
        QStringList ids;
        for (const QJsonValue &r : records)
            ids << r.toObject().value("id").toString();
        QCOMPARE(ids, QStringList({"class1", "class2", "class3", "free17"}));
        const QJsonObject teacher = records.at(0).toObject();
        QCOMPARE(teacher.value("type").toString(), QString("class"));
        QCOMPARE(teacher.value("mid").toInt(), 0);
        QCOMPARE(teacher.value("isteach").toInt(), 1);
        const QJsonObject free = records.at(3).toObject();
        QCOMPARE(free.value("type").toString(), QString("free"));
        QCOMPARE(free.value("mid").toInt(), 17);
        QCOMPARE(free.value("mobile1").toString(), QString());
        QCOMPARE(free.value("isteach").toInt(), 0);

        // Missing parts show nothing for that part.
        QCOMPARE(PhoneUI::friendRecords({}).size(), 0);
    }

    void telephoneAddressKeepsOnlyDiallingCharacters() {
        QCOMPARE(Telephone::address("138 0000-0001"), QString("tel:13800000001"));
        QCOMPARE(Telephone::address("+86 138#"), QString("tel:+86138#"));
        QCOMPARE(Telephone::address("123/../x?y"), QString("tel:123"));
    }

    void teacherDirectoryCallsAndOpens() {
        ServerFixture server;
        QVERIFY(server.start());
        FeedApp feedApp(server);
        AppFixture &app = *feedApp.app;
        QVERIFY(app.startUp());
        feedApp.login("teacher1");
        auto *telephone = new RecordingTelephone();
        Telephone::install(std::unique_ptr<Telephone>(telephone));

        // The main frame builds the page and loads it on opening.
        Global::openActivity<MainActivity>();
        auto *main = Global::activity<MainActivity>();
        QVERIFY(main);
        main->selectTab(2);
        PhoneFragment *page = PhoneFragment::getInstance();
        QCOMPARE(page, main->page(2));
        QList<ScreenLink> opened;
        page->openFunc = [&](const ScreenLink &link) { opened.append(link); };
        PhoneUI &phone = *page->phoneUI();
        QTRY_VERIFY(!phone.cells.empty());
        app.screenshot("contacts_teacher");

        // The teacher's class (大一班) and friends: 张伟 both as a class contact and as a friend.
        const QStringList names = shownNames(phone);
        QVERIFY2(names.contains("陈一鸣") && names.contains("陈一诺"), qPrintable(names.join(',')));
        QVERIFY(names.contains("王芳"));
        for (PhoneCell1UI *group : phone.groups())
            for (PhoneCell2UI *row : group->rows())
                QCOMPARE(PinYinHelper::indexLetter(row->nameText()), group->title());

        // Call buttons only where a number is known; free friends have none.
        PhoneCell2UI *friendRow = cellNamed(phone, "王芳");
        QVERIFY(friendRow->data.value("id").toString().startsWith("free"));
        QVERIFY(visibleTels(friendRow).isEmpty());
        PhoneCell2UI *pupil = nullptr;
        for (PhoneCell2UI *cell : phone.cells)
            if (cell->data.value("type") == "class" && cell->data.value("isteach").toInt() == 0 &&
                !cell->data.value("mobile1").toString().isEmpty())
                pupil = cell;
        QVERIFY(pupil);
        QVERIFY(visibleTels(pupil).first().startsWith("父亲=tel_"));

        // A call button calls and does not open the row; the search brings the row up.
        const QString number = pupil->data.value("mobile1").toString();
        const QString pupilName = pupil->nameText();
        phone.searchText()->setText(pupilName);
        app.tapOn(phone.searchButton());
        pupil = cellNamed(phone, pupilName);
        QVERIFY(pupil);
        app.tapOn(pupil->telButton(1));
        QCOMPARE(telephone->addresses, QStringList({"tel:" + number}));
        QVERIFY(opened.isEmpty());
        app.tapOn(pupil);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].screen, QString("FriendInfoActivity"));
        QCOMPARE(opened[0].param.value("id").toString(), pupil->data.value("id").toString());
        QCOMPARE(opened[0].param.value("realname").toString(), pupil->nameText());

        // The fixed entries.
        phone.scrollView()->setOrginY();
        app.tapOn(phone.newFriendEntry());
        app.tapOn(phone.groupEntry());
        QCOMPARE(opened.size(), 3);
        QCOMPARE(opened[1].screen, QString("NewFriendActivity"));
        QCOMPARE(opened[2].screen, QString("GroupActivity"));
        QVERIFY(!opened[2].hasParam);

        // Typing alone filters nothing; the search icon does.
        phone.searchText()->setText("");
        app.tapOn(phone.searchButton());
        const qsizetype all = phone.cells.size();
        QCOMPARE(all, names.size());
        phone.searchText()->setText("陈");
        QCOMPARE(phone.cells.size(), all);
        app.tapOn(phone.searchButton());
        QCOMPARE(shownNames(phone), QStringList({"陈一鸣", "陈一诺"}));
        app.screenshot("contacts_search");
        // The keyboard's Enter searches as the icon does, by pinyin too.
        phone.searchText()->setText("cym");
        QTest::keyClick(phone.searchText()->lineEdit(), Qt::Key_Return);
        QCOMPARE(shownNames(phone), QStringList({"陈一鸣"}));
        phone.searchText()->setText("");
        app.tapOn(phone.searchButton());
        QCOMPARE(phone.cells.size(), all);
    }

    void parentSeesNoCallButtons() {
        ServerFixture server;
        QVERIFY(server.start());
        FeedApp feedApp(server);
        AppFixture &app = *feedApp.app;
        QVERIFY(app.startUp());
        feedApp.login("parent1");
        auto *phone = new PhoneUI(true, 1, true);
        app.stage().putOnTop(phone);
        phone->init();
        QTRY_VERIFY(!phone->cells.empty());
        PhoneCell2UI *teacher = cellNamed(*phone, "李静");
        QVERIFY(teacher);
        QCOMPARE(teacher->data.value("isteach").toInt(), 1);
        for (const PhoneCell2UI *cell : phone->cells)
            QVERIFY(visibleTels(cell).isEmpty());

        // The same row for a teacher: slot 1 reads "老师".
        Session::current().setTeacher(true);
        phone->bind();
        QCOMPARE(visibleTels(cellNamed(*phone, "李静")).size(), 1);
        QVERIFY(visibleTels(cellNamed(*phone, "李静")).first().startsWith("老师=tel_"));
    }

    void pickerRowsToggleWithoutFixedEntries() {
        AppFixture app;
        QVERIFY(app.startUp());
        Session::current().setTeacher(false);
        DataManager::friendData() = PhoneUI::friendRecords(
            {{"free", QJsonArray{QJsonObject{{"mid", 3}, {"realname", "王芳"}},
                                 QJsonObject{{"mid", 4}, {"realname", "刘洋"}}}}});
        auto *picker = new PhoneUI(false, 2, true);
        app.stage().putOnTop(picker);
        QVERIFY(!picker->showsFixedEntries());
        QVERIFY(!picker->newFriendEntry());
        int rowTaps = 0;
        picker->cellClickFunc = [&](MiEvent &e) {
            ++rowTaps;
            QCOMPARE(e.currentTarget->name(), QString("s_free3"));
        };
        picker->bind();
        PhoneCell2UI *row = cellNamed(*picker, "王芳");
        app.tapOn(row->checkBox());
        QVERIFY(row->selected);
        QCOMPARE(rowTaps, 1);
        // A tap on the name alone reports the row but leaves the box.
        app.tapOn(row);
        QVERIFY(row->selected);
        QCOMPARE(rowTaps, 2);
        app.screenshot("contacts_picker");
        // A rebuild loses the ticks.
        picker->bind();
        QVERIFY(!cellNamed(*picker, "王芳")->selected);
    }
};

QTEST_MAIN(TestContacts)
#include "tst_contacts.moc"
