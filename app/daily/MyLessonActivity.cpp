/*
 * Shows one day of a timetable and follows the arrows to other days. init() and step() set m_day
 * and call load(), which writes the date on the strip and asks the server; the answer becomes rows
 * through buildRows() and goes to the list. A row's content carries an id, and that id alone
 * decides the way on: 0 opens the text page with the row's own title and desc, anything else a web
 * page. An answer changes the rows only while its day is still the one in m_day.
 */
#include "MyLessonActivity.h"

#include "MyLessonViewAdapter.h"
#include "albums/ArticleParam.h"
#include "shell/CommonFunc.h"
#include "shell/Global.h"
#include "shell/JsonFields.h"
#include "shell/Metrics.h"
#include "shell/ScreenLink.h"
#include "shell/Session.h"
#include "web/WebViewParam.h"
#include "widgets/DateStripUI.h"

#include "toolkit/MiListView.h"

namespace {
const QString kTitle = QStringLiteral("课表内容");
} // namespace

MyLessonActivity::MyLessonActivity() : BaseActivity(Palette::White) {
    _strip = addChild(new DateStripUI(Metrics::StripHeight));
    _strip->setLocationY(Metrics::TitleBarHeight);
    _strip->prevFunc = [this] { step(-1); };
    _strip->nextFunc = [this] { step(1); };

    _list = addChild(new MiListView(1, 0.84, false));
    _list->setLocationY(Metrics::TitleBarHeight + Metrics::StripHeight);
    _list->setAdapter<MyLessonViewAdapter>();
    _list->itemClickFunc = [this](int position) { onItemClick(position); };
    _list->reloadFunc = [this] { load(); };
}

QString MyLessonActivity::dateText(const QDate &day) {
    // The numbers have no leading zeros, and getWeek() gets the same day in that form too, as in
    // 2015-3-5.
    return QStringLiteral("%1年%2月%3日        星期")
               .arg(day.year())
               .arg(day.month())
               .arg(day.day()) +
           CommonFunc::getWeek(day.toString(QStringLiteral("yyyy-M-d")));
}

QJsonArray MyLessonActivity::buildRows(const LessonDay &day) {
    QJsonArray rows;
    int slot = 0;
    for (int i = 0; i < day.less.size(); ++i) {
        QString title;
        // The title is settled before an entry is skipped, because an empty entry must still use
        // up its label. With labels 8:00, 8:30 and 9:00 and nothing at position 2, position 1
        // shows 8:00 and position 3 shows 9:00. Positions 1 to 30 take labels 0 to 29, so a
        // position 33 would go on with label 30.
        if (i == 0)
            title = QStringLiteral("主题名称");
        else if (i == GoalsPosition)
            title = QStringLiteral("本日教学目标");
        else if (i == SetupPosition)
            title = QStringLiteral("环境创设要点");
        else
            // Past the last label the slot has no time to show.
            title = day.time.value(slot++);
        const LessonEntry &entry = day.less.at(i);
        if (entry.kind == LessonEntry::None)
            continue;
        // Only a linked lesson keeps its id; the 0 given to other entries is what the click and
        // the row's colour test for.
        QJsonObject content{
            {QStringLiteral("id"), entry.kind == LessonEntry::Lesson ? entry.id : 0},
            {QStringLiteral("title"), entry.title}};
        if (entry.kind == LessonEntry::Text)
            content.insert(QStringLiteral("desc"), entry.desc);
        rows.append(
            QJsonObject{{QStringLiteral("title"), title}, {QStringLiteral("content"), content}});
    }
    return rows;
}

void MyLessonActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("我的课表"));
    m_day = QDate::currentDate();
    // The old rows go at once here, while step() leaves them in place until the new day's answer
    // arrives.
    _list->removeAll();
    load();
}

void MyLessonActivity::step(int days) {
    // addDays() carries over month and year ends: one day back from 1 March 2015 is 28 February
    // 2015.
    m_day = m_day.addDays(days);
    load();
}

void MyLessonActivity::load() {
    _strip->setTitle(dateText(m_day));
    // A copy, since m_day may have moved on when the answer comes: after two quick steps from the
    // 14th to the 16th, the answer for the 15th is dropped.
    const QDate day = m_day;
    DailyApi::getMysub(Session::current().user().mid, CommonFunc::dateToUnix(day))
        .send(openingGuard(), [this, day](const ApiAnswer<LessonDay> &answer) {
            if (answer.refused())
                Global::showMsg(answer.msg());
            // Only the day shown now; an answer for one stepped past is late.
            if (!answer.ok() || day != m_day)
                return;
            _list->removeAll();
            _list->setData(buildRows(*answer));
            emit loaded();
        });
}

void MyLessonActivity::onItemClick(int position) {
    // The position counts rows, not entries of the day, so the content is read from the list and
    // not looked up in the LessonDay.
    const QJsonObject content =
        _list->getData(position).toObject().value(QStringLiteral("content")).toObject();
    const int id = JsonFields::integer(content, "id");
    if (id == 0) {
        ScreenLink::open(ScreenLink::to(ArticleParam::lesson(
            kTitle, JsonFields::text(content, "title"), JsonFields::text(content, "desc"))));
        return;
    }
    ScreenLink::open(ScreenLink::to(WebViewParam{
        kTitle, Global::DOMAIN() + QStringLiteral("/Wap/less_con/id/") + QString::number(id)}));
}
