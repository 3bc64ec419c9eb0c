/*
 * Checks the timetable from the server's JSON to the screen. Table-driven slots feed answers
 * through LessonDay and buildRows() and compare the titles, lessons and ids of the resulting rows,
 * with no app running. The other slots start the app against a local server, step through days
 * with the arrows and open both kinds of lesson, a linked one in the web view and a text one on
 * the article page. Rows and cells are matched by index, so the list's data and its cells must
 * stay in the same order.
 */
#include "ScreenFixture.h"

#include "albums/ArticleActivity.h"
#include "daily/MyLessonActivity.h"
#include "daily/MyLessonViewAdapter.h"
#include "device/WebViewHost.h"
#include "home/HomeFragment.h"
#include "home/MainActivity.h"
#include "home/MainMenuUI.h"
#include "web/WebViewActivity.h"
#include "widgets/DateStripUI.h"

#include "toolkit/MiListView.h"
#include "toolkit/MiText.h"

#include <QJsonDocument>
#include <QSet>
#include <QtTest>

namespace {

// Text that is not valid JSON gives an empty object, so a slip in a test table shows up as missing
// rows, not as a parse error.
LessonDay dayOf(const char *json) {
    return LessonDay::fromJson(QJsonDocument::fromJson(json).object());
}

// 33 entries, all empty but the given ones.
QByteArray table(const QMap<int, QByteArray> &entries, const QByteArray &time) {
    // Entries not given become the JSON string "", which must not produce a row. The time part is
    // pasted in as it is, so that a case can also pass null.
    QByteArrayList less;
    for (int i = 0; i < 33; ++i)
        less << entries.value(i, "\"\"");
    return "{\"less\":[" + less.join(',') + "],\"time\":" + time + "}";
}

// A row without a title gives an empty string and still counts, which keeps the positions in line
// with the rows.
QStringList titlesOf(const QJsonArray &rows) {
    QStringList titles;
    for (const QJsonValue &row : rows)
        titles << row.toObject().value("title").toString();
    return titles;
}

// Six labels for slots 1 to 6: entry i takes label i - 1, so slot 3 gets "10:00".
const QByteArray kLabels = R"(["08:30","09:10","10:00","10:40","14:30","15:10"])";

MyLessonViewAdapter *rowAt(MyLessonActivity *s, int i) {
    // The cast is unchecked: it holds as long as the list's cells are made by MyLessonViewAdapter
    // and i is a valid row.
    return static_cast<MyLessonViewAdapter *>(s->listView()->cellAt(i));
}

} // namespace

class TestLessons : public QObject {
    Q_OBJECT

private slots:
    void dateText_data() {
        QTest::addColumn<QDate>("day");
        // The comparison is exact, so the run of spaces between date and weekday counts as well.
        QTest::addColumn<QString>("text");
        QTest::newRow("Monday") << QDate(2015, 12, 14) << "2015年12月14日        星期一";
        QTest::newRow("Sunday, no leading zeros")
            << QDate(2016, 1, 3) << "2016年1月3日        星期日";
    }
    void dateText() {
        QFETCH(QDate, day);
        QFETCH(QString, text);
        QCOMPARE(MyLessonActivity::dateText(day), text);
    }

    // Entry 0 is the theme under a fixed title, 1 to 30 are lesson slots titled by their time
    // label, and 31 and 32 are titled by their own first text.
    void rowsFromADay_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("lessons");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("only the theme, slot 3 and the set-up")
            << table({{0, R"(["快乐的一周","围绕主题"])"},
                      {3, R"(["户外游戏","草地上"])"},
                      {32, R"(["环境创设要点","摆放图书"])"}},
                     kLabels)
            << QStringList{"主题名称", "10:00", "环境创设要点"}
            << QStringList{"快乐的一周", "户外游戏", "环境创设要点"} << QList<int>{0, 0, 0};
        // The id comes once as a number and once as a string; both must end up as numbers, 5 and
        // 7.
        QTest::newRow("linked lessons, goals")
            << table({{1, R"({"id":5,"title":"数学"})"},
                      {2, R"({"id":"7","title":"音乐"})"},
                      {31, R"(["本日教学目标","大胆表达"])"}},
                     kLabels)
            << QStringList{"08:30", "09:10", "本日教学目标"}
            << QStringList{"数学", "音乐", "本日教学目标"} << QList<int>{5, 7, 0};
        // Five entries instead of 33. Null, [] and {} give no row but still use up their labels:
        // the lesson in slot 4 gets the fourth, "d".
        QTest::newRow("short answer with nulls and empties")
            << QByteArray(R"({"less":[["主题","说明"],null,[],{},{"id":3,"title":"美术"}],)"
                          R"("time":["a","b","c","d"]})")
            << QStringList{"主题名称", "d"} << QStringList{"主题", "美术"} << QList<int>{0, 3};
        // Slot 1 takes the single label. Slots 2 and 30 keep their rows, with an empty title.
        QTest::newRow("labels run out: empty time, nothing read past them")
            << table({{1, R"(["一","x"])"}, {2, R"(["二","y"])"}, {30, R"(["三","z"])"}},
                     R"(["08:30"])")
            << QStringList{"08:30", "", ""} << QStringList{"一", "二", "三"} << QList<int>{0, 0, 0};
        QTest::newRow("no labels at all") << table({{4, R"(["四","w"])"}}, "null")
                                          << QStringList{""} << QStringList{"四"} << QList<int>{0};
        // An object in place of the array gives no rows, even though its key "0" looks like an
        // entry.
        QTest::newRow("not a list") << QByteArray(R"({"less":{"0":["主题","x"]},"time":[]})")
                                    << QStringList{} << QStringList{} << QList<int>{};
    }
    void rowsFromADay() {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, lessons);
        QFETCH(QList<int>, ids);
        const QJsonArray rows = MyLessonActivity::buildRows(dayOf(answer.constData()));
        QCOMPARE(titlesOf(rows), titles);
        QStringList gotLessons;
        QList<int> gotIds;
        for (const QJsonValue &row : rows) {
            const QJsonObject content = row.toObject().value("content").toObject();
            gotLessons << content.value("title").toString();
            gotIds << content.value("id").toInt();
            // A text entry carries its description, a linked lesson its id.
            QCOMPARE(content.contains("desc"), content.value("id").toInt() == 0);
        }
        QCOMPARE(gotLessons, lessons);
        QCOMPARE(gotIds, ids);
    }

    void teacherReadsTheDayAndOpensALesson() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        HomeFragment *home = Global::activity<MainActivity>()->homeFragment();
        auto *s = Global::activity<MyLessonActivity>();
        // Created before the tap that opens the screen, so the first load cannot slip by unheard.
        QSignalSpy loaded(s, &MyLessonActivity::loaded);
        f.tapOn(home->menuButton(1, 1)); // "我的课程表"
        QCOMPARE(ScreenFixture::topScreen(), s);
        QCOMPARE(s->title(), QStringLiteral("我的课表"));
        QCOMPARE(s->shownDay(), QDate::currentDate());
        QCOMPARE(s->dateStrip()->title(), MyLessonActivity::dateText(QDate::currentDate()));
        QVERIFY(loaded.wait(10000));

        // The demo school keeps weekends free: back to this week's Monday.
        const int back = QDate::currentDate().dayOfWeek() - 1;
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday: on a Wednesday that is two taps, on
        // a Monday none. Waiting after each tap makes sure that the rows read below are Monday's.
        for (int i = 0; i < back; ++i) {
            f.tapOn(s->dateStrip()->prevArrow());
            QVERIFY(loaded.wait(10000));
        }
        QCOMPARE(s->shownDay().dayOfWeek(), 1);
        const QJsonArray rows = s->listView()->getAllData();
        QCOMPARE(titlesOf(rows).first(), QStringLiteral("主题名称"));
        QCOMPARE(titlesOf(rows).at(1), QStringLiteral("08:30-09:00"));
        QCOMPARE(titlesOf(rows).last(), QStringLiteral("环境创设要点"));
        QCOMPARE(titlesOf(rows).at(rows.size() - 2), QStringLiteral("本日教学目标"));

        // The first row of each kind is kept for the taps further down; -1 means none found yet.
        int linked = -1;
        int text = -1;
        for (int i = 0; i < rows.size(); ++i) {
            const bool isLinked =
                rows.at(i).toObject().value("content").toObject().value("id").toInt() > 0;
            // A linked lesson is filled with one of the adapter's colours; a text entry has none,
            // which reads as -1.
            const int fill = rowAt(s, i)->lessonCell()->bgColor();
            if (isLinked) {
                linked = linked < 0 ? i : linked;
                QVERIFY(std::find(MyLessonViewAdapter::FillColours.begin(),
                                  MyLessonViewAdapter::FillColours.end(),
                                  fill) != MyLessonViewAdapter::FillColours.end());
            } else {
                // Row 0 is the theme and is passed over, so the text entry opened later comes from
                // further down.
                text = i > 0 && text < 0 ? i : text;
                QCOMPARE(fill, -1);
            }
        }
        QVERIFY(linked > 0 && text > 0);
        f.screenshot("lessons");

        // Drawn again, the colours are drawn again: over many drawings more than one shows.
        QSet<int> fills;
        // The colour is picked at random, so one redraw could repeat it. Even with just two
        // equally likely colours, 30 drawings would all agree about once in 500 million runs.
        for (int k = 0; k < 30; ++k) {
            rowAt(s, linked)->setView(linked);
            fills.insert(rowAt(s, linked)->lessonCell()->bgColor());
        }
        QVERIFY(fills.size() > 1);

        // A linked lesson: its page on the local server, drawn by the engine.
        WebViewHost &host = WebViewHost::current();
        QSignalSpy finished(&host, &WebViewHost::loadFinished);
        f.tapOn(s->listView()->cellAt(linked));
        auto *web = Global::activity<WebViewActivity>();
        QCOMPARE(ScreenFixture::topScreen(), web);
        QCOMPARE(web->title(), QStringLiteral("课表内容"));
        const int id = rows.at(linked).toObject().value("content").toObject().value("id").toInt();
        QCOMPARE(web->url().toString(),
                 Global::DOMAIN() + QStringLiteral("/Wap/less_con/id/") + QString::number(id));
        QVERIFY(finished.wait(20000));
        // The signal also comes for a page that failed to load; its first argument tells the two
        // apart.
        QVERIFY(finished.last().at(0).toBool());
        // The page may be painted some time after it has loaded, so a point 15 pixels below the
        // top of the web area is sampled until it has the page's colour.
        QTRY_VERIFY_WITH_TIMEOUT(
            f.app().grab().pixel(270, WebViewActivity::viewRect().top() + 15) ==
                QColor(0xF3, 0x6C, 0x4F).rgb(),
            10000);
        f.screenshot("lesson_page");
        f.tapOn(web->backBox());
        QCOMPARE(ScreenFixture::topScreen(), s);

        // A text entry: the text page.
        f.tapOn(s->listView()->cellAt(text));
        auto *article = Global::activity<ArticleActivity>();
        QCOMPARE(ScreenFixture::topScreen(), article);
        QCOMPARE(article->title(), QStringLiteral("课表内容"));
        const QJsonObject content = rows.at(text).toObject().value("content").toObject();
        QCOMPARE(article->titleLine()->text(), content.value("title").toString());
        QCOMPARE(article->bodyText()->text(), content.value("desc").toString());
        // Without this, two empty texts would pass the comparison above.
        QVERIFY(!article->bodyText()->text().isEmpty());
    }

    void stepsAcrossMonthsAndYears() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        auto *s = f.open<MyLessonActivity>();
        const QDate today = QDate::currentDate();
        // Back from the first of the month: the last day of the month before.
        s->step(1 - today.day());
        // The step is counted in days: on the 14th it was 1 - 14 = -13, on the 1st it was 0.
        QCOMPARE(s->shownDay().day(), 1);
        f.tapOn(s->dateStrip()->prevArrow());
        QCOMPARE(s->shownDay(), QDate(today.year(), today.month(), 1).addDays(-1));
        QCOMPARE(s->dateStrip()->title(), MyLessonActivity::dateText(s->shownDay()));
        // On from 31 December: 1 January.
        s->step(s->shownDay().daysTo(QDate(today.year(), 12, 31)));
        f.tapOn(s->dateStrip()->nextArrow());
        // Day, month and year all roll over on a single tap.
        QCOMPARE(s->shownDay(), QDate(today.year() + 1, 1, 1));
        // The day the server is asked for is the one shown, whichever answer comes last.
        QSignalSpy loaded(s, &MyLessonActivity::loaded);
        // The steps above did not wait for their loads, so an answer for an earlier day may come
        // in now; it must not put that day's date back in the strip.
        QVERIFY(loaded.wait(10000));
        QCOMPARE(s->dateStrip()->title(),
                 MyLessonActivity::dateText(QDate(today.year() + 1, 1, 1)));
    }
};

QTEST_MAIN(TestLessons)
#include "tst_lessons.moc"
