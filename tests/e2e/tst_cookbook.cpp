/*
 * Checks the weekly cookbook at two levels. Static helpers of the list and detail screens are fed
 * short hand-written texts and JSON, while one end-to-end pass drives the real screens through
 * ScreenFixture. That pass goes from the home menu to the list, from a row to its week, across the
 * day tabs and back to a second week. Each load is awaited through a loaded signal before the
 * page's data is read, and the expected day keys are worked out from the current date.
 */
#include "ScreenFixture.h"

#include "daily/CookBookActivity.h"
#include "daily/CookBookDetailActivity.h"
#include "daily/CookBookDetailViewAdapter.h"
#include "daily/CookBookViewAdapter.h"
#include "home/HomeFragment.h"
#include "home/MainActivity.h"
#include "home/MainMenuUI.h"
#include "shell/CommonFunc.h"

#include "toolkit/MiListView.h"
#include "toolkit/MiText.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// A literal that doesn't parse raises no error here: QJsonDocument gives a null document, whose
// object() is empty, so a typo shows up as missing days.
CookbookDetail detailOf(const char *json) {
    return CookbookDetail::fromJson(QJsonDocument::fromJson(json).object());
}

// A missing or non-string value becomes an empty string, so the result keeps one entry per row and
// positions stay comparable.
QStringList column(const QJsonArray &rows, const char *name) {
    QStringList out;
    for (const QJsonValue &row : rows)
        out << row.toObject().value(QLatin1String(name)).toString();
    return out;
}

// dayOfWeek() runs from 1 for Monday to 7 for Sunday: a Wednesday moves by 1 - 3 = -2 days, a
// Sunday by -6, so Sunday still belongs to the week that began before it.
QDate thisMonday() {
    const QDate today = QDate::currentDate();
    return today.addDays(1 - today.dayOfWeek());
}

} // namespace

class TestCookbook : public QObject {
    Q_OBJECT

private slots:
    // The rule under test takes out one run of exactly five spaces, the first found, and trims
    // nothing else. Six spaces therefore leave one and four are untouched.
    void firstRunOfFiveSpacesGoes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one run") << "早餐：     牛奶"
                                 << "早餐：牛奶";
        QTest::newRow("only the first of two") << "a     b     c"
                                               << "ab     c";
        QTest::newRow("six spaces leave one") << "a      b"
                                              << "a b";
        QTest::newRow("four stay") << "a    b"
                                   << "a    b";
        QTest::newRow("at the start") << "     米饭"
                                      << "米饭";
        QTest::newRow("none") << "米饭"
                              << "米饭";
    }
    void firstRunOfFiveSpacesGoes() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(CookBookDetailActivity::mealText(text), shown);
    }

    // Days are asked for by position, 0 to 6, while the data carries keys; these cases pin how
    // keys in different shapes turn into positions.
    void daysFromTheirKeys() {
        // Keys in any order are Monday to Sunday in text order.
        const CookbookDetail week = detailOf(
            R"({"main":{"2015-12-20":["日"],"2015-12-14":["一"],"2015-12-17":["四"],)"
            R"("2015-12-15":["二"],"2015-12-19":["六"],"2015-12-16":["三"],"2015-12-18":["五"]}})");
        // Each of these characters is one UTF-16 unit, so stepping the pointer by day picks one of
        // them: day 2 expects 三, which stands under 2015-12-16.
        for (int day = 0; day < 7; ++day)
            QCOMPARE(column(CookBookDetailActivity::mealRows(week, day), "text"),
                     QStringList{QString::fromUtf16(u"一二三四五六日" + day, 1)});

        // Five days: Saturday and Sunday stay empty; a seventh meal has no title.
        const CookbookDetail five = detailOf(R"({"main":{"1":["a"],"2":["a"],"3":["a"],"4":["a"],)"
                                             R"("5":["早","上","午","下","晚","夜","宵"]}})");
        // Positions 5 and 6 lie past the five keys and must give an empty list, not a read out of
        // range.
        QVERIFY(CookBookDetailActivity::mealRows(five, 5).isEmpty());
        QVERIFY(CookBookDetailActivity::mealRows(five, 6).isEmpty());
        // Titles follow the meal's position, not its text. The seventh row is kept although there
        // is no title left for it.
        QCOMPARE(column(CookBookDetailActivity::mealRows(five, 4), "title"),
                 QStringList({"早餐", "上午点心", "午餐", "下午点心", "晚餐", "晚上点心", ""}));

        // A day sent as a map: its values.
        const CookbookDetail map = detailOf(R"({"main":{"d":{"0":"粥","1":"饼"}}})");
        QCOMPARE(column(CookBookDetailActivity::mealRows(map, 0), "text"),
                 QStringList({"粥", "饼"}));
    }

    // The cut is at 14 characters with no ellipsis added: 20 become 14, while a four-character
    // title comes back unchanged.
    void listTitlesAreCut() {
        QCOMPARE(CookBookViewAdapter::cutTitle(QString(20, QChar(0x83DC))),
                 QString(14, QChar(0x83DC)));
        QCOMPARE(CookBookViewAdapter::cutTitle(QStringLiteral("本周食谱")),
                 QStringLiteral("本周食谱"));
    }

    // Each step starts from the screen state the one before it left, so the steps can't be
    // reordered freely.
    void parentTapsThroughTheWeek() {
        ScreenFixture f("parent1");
        QVERIFY(f.start());
        HomeFragment *home = Global::activity<MainActivity>()->homeFragment();
        auto *list = Global::activity<CookBookActivity>();
        // The spy is attached before the tap that starts the load.
        QSignalSpy listed(list, &CookBookActivity::loaded);
        f.tapOn(home->menuButton(2, 3)); // "营养食谱"
        QCOMPARE(ScreenFixture::topScreen(), list);
        QCOMPARE(list->title(), QStringLiteral("营养食谱"));
        // wait() counts only emissions that arrive while it runs, so it has to follow the tap
        // directly.
        QVERIFY(listed.wait(10000));
        QCOMPARE(list->listView()->getAllData().size(), 2);
        QCOMPARE(list->listView()->totalRows, 2);
        QVERIFY(!list->listView()->pageUI()->isVisible()); // one page
        auto *row = static_cast<CookBookViewAdapter *>(list->listView()->cellAt(0));
        // The row is compared with the record the list holds: the title through cutTitle, the date
        // through unixToDate.
        const QJsonObject newest = list->listView()->getData(0).toObject();
        QCOMPARE(row->titleText()->text(),
                 CookBookViewAdapter::cutTitle(newest.value("title").toString()));
        QCOMPARE(row->dateText()->text(),
                 CommonFunc::unixToDate(newest.value("dateline").toVariant().toLongLong()));
        f.screenshot("cookbook");

        auto *detail = Global::activity<CookBookDetailActivity>();
        QSignalSpy loaded(detail, &CookBookDetailActivity::loaded);
        f.tapOn(list->listView()->cellAt(0));
        QCOMPARE(ScreenFixture::topScreen(), detail);
        QVERIFY(loaded.wait(10000));
        QCOMPARE(detail->title(), QStringLiteral("营养食谱"));
        // The detail page shows the title in full, unlike the list row.
        QCOMPARE(detail->titleText()->text(), newest.value("title").toString());
        QCOMPARE(detail->detail().days.first().key, thisMonday().toString("yyyy-MM-dd"));

        // Monday first: orange, without its bottom line; the others grey with theirs.
        QCOMPARE(detail->selectedDay(), 0);
        QCOMPARE(detail->dayText(0)->textFormat().color, 0xF26C4F);
        QVERIFY(!detail->dayLine(0)->isVisible());
        QCOMPARE(detail->dayText(1)->textFormat().color, 0x999999);
        QVERIFY(detail->dayLine(1)->isVisible());
        QCOMPARE(column(detail->listView()->getAllData(), "title"),
                 QStringList({"早餐", "上午点心", "午餐", "下午点心", "晚餐"}));
        auto *meal = static_cast<CookBookDetailViewAdapter *>(detail->listView()->cellAt(0));
        QCOMPARE(meal->mealText()->text(), QStringLiteral("小米粥、鸡蛋"));

        // Tab names count from zero, so week_1 is Tuesday.
        QVERIFY(f.tapNamed(detail, QStringLiteral("week_1")));
        QCOMPARE(detail->selectedDay(), 1);
        QCOMPARE(detail->dayText(1)->textFormat().color, 0xF26C4F);
        QCOMPARE(detail->dayText(0)->textFormat().color, 0x999999);
        QVERIFY(detail->dayLine(0)->isVisible());
        QCOMPARE(detail->listView()->getAllData().size(), 5);
        f.screenshot("cookbook_detail");
        // The weekend of a five-day week is empty.
        QVERIFY(f.tapNamed(detail, QStringLiteral("week_5")));
        QVERIFY(detail->listView()->getAllData().isEmpty());

        // The other week opens on Monday again.
        f.tapOn(detail->backBox());
        // The list is tapped without waiting for a load, so it must still hold its rows after the
        // return from the detail page.
        f.tapOn(list->listView()->cellAt(1));
        // Checked before and after the answer arrives: the last tab used was 5, and neither the
        // opening nor the new data may leave it selected.
        QCOMPARE(detail->selectedDay(), 0);
        QVERIFY(loaded.wait(10000));
        QCOMPARE(detail->selectedDay(), 0);
        QCOMPARE(detail->detail().days.first().key,
                 thisMonday().addDays(-7).toString("yyyy-MM-dd"));
    }
};

// The moc file is included below because the Q_OBJECT class is declared in a .cpp file, not in a
// header.
QTEST_MAIN(TestCookbook)
#include "tst_cookbook.moc"
