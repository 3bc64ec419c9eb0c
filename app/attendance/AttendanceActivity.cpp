/*
 * Builds a menu of four picture buttons and opens the screen that belongs to the one tapped. The
 * constructor lays the entries out from kEntries and names them by their index; their click
 * handlers pass the name to onEntry(), which picks the screen and its param. The two absence
 * counts share one screen and differ in title and mode. init() replaces the constructor's school
 * text with the one from the session.
 */
#include "AttendanceActivity.h"

#include "AbSenceActivity.h"
#include "AbSenceParam.h"
#include "AttendanceDailyActivity.h"
#include "AttendanceDailyParam.h"
#include "CheckAskForLeaveActivity.h"
#include "home/MainMenuUI.h"
#include "shell/Global.h"
#include "shell/Session.h"
#include "shell/Styles.h"

#include "toolkit/MiImage.h"
#include "toolkit/MiText.h"

namespace {
struct Entry {
    const char *picture;
    const char *caption;
};
// The position in this table ties a picture and caption to an action: row 2 becomes the entry
// named "btn_1_2", and onEntry() branches on that name. Moving a row therefore needs the same move
// in onEntry().
const Entry kEntries[4] = {
    {"drawable_circle_icon_01", "每日出勤"},
    {"drawable_circle_icon_02", "缺勤人次统计"},
    {"drawable_circle_icon_03", "缺勤次数统计"},
    {"drawable_circle_icon_04", "请假审批"},
};
} // namespace

AttendanceActivity::AttendanceActivity() {
    MiUI *strip = addUI(1, Metrics::StripHeight, Palette::White);
    strip->setLocationY(Metrics::TitleBarHeight);
    _school = Styles::text(strip, QStringLiteral("学校名称"), {0.055, Palette::TextLight});
    _school->setLocationX(0.03);
    _school->setVerticalCenter();

    MiImage *banner = Styles::banner(this, QStringLiteral("考勤管理"), 0.05);
    banner->setBelow(strip, 0.03);
    for (int i = 0; i < 4; ++i) {
        auto *entry = addChild(new MainMenuUI(QString::fromUtf8(kEntries[i].picture),
                                              QString::fromUtf8(kEntries[i].caption)));
        entry->setName(QStringLiteral("btn_1_%1").arg(i));
        // Four entries share the full width, a quarter each: they start at 0, 0.25, 0.5 and 0.75.
        entry->setLocationX(0.25 * i);
        entry->setBelow(banner, 0.063);
        entry->setButtonMode(true);
        entry->clickFunc = [this](MiEvent &e) { onEntry(e.currentName()); };
        _entries[i] = entry;
    }
}

void AttendanceActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("考勤管理"));
    _school->setText(Session::current().user().school);
    _school->setVerticalCenter();
}

void AttendanceActivity::onEntry(const QString &name) {
    if (name == QLatin1String("btn_1_0"))
        Global::openActivity<AttendanceDailyActivity>(
            AttendanceDailyParam{QStringLiteral("每日出勤"), 1}.toParam());
    else if (name == QLatin1String("btn_1_1"))
        Global::openActivity<AbSenceActivity>(
            AbSenceParam{QStringLiteral("缺勤人次统计"), AbSenceParam::PerDay}.toParam());
    else if (name == QLatin1String("btn_1_2"))
        Global::openActivity<AbSenceActivity>(
            AbSenceParam{QStringLiteral("缺勤次数统计"), AbSenceParam::PerChild}.toParam());
    else if (name == QLatin1String("btn_1_3"))
        Global::openActivity<CheckAskForLeaveActivity>();
}
