/*
 * Lists one child's absences from the statistics record passed in the param, without a request of
 * its own. The constructor builds the caption strip and the list once; init fills both, taking the
 * child's name from the record's key and the rows from its info.
 */
#include "AbSenceResult2DetailActivity.h"

#include "AbSenceResult2DetailParam.h"
#include "AbSenceResult2ViewAdapter.h"
#include "AbSenceResultDetail2ViewAdapter.h"
#include "net/api/AttendanceApi.h"
#include "shell/JsonFields.h"
#include "shell/Styles.h"

#include "toolkit/MiListView.h"
#include "toolkit/MiText.h"

AbSenceResult2DetailActivity::AbSenceResult2DetailActivity() {
    _caption = Styles::captionStrip(this);
    _caption->setLocationY(Metrics::TitleBarHeight);
    _list = addChild(new MiListView(1, 0.84));
    _list->setBelow(_caption);
    // Leaves one pixel between the strip and the list.
    _list->setY(_list->y() + 1);
    _list->setAdapter<AbSenceResultDetail2ViewAdapter>();
}

MiText *AbSenceResult2DetailActivity::captionText() const {
    return Styles::captionOf(_caption);
}

void AbSenceResult2DetailActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("缺勤人数统计结果"));
    const QJsonObject record = AbSenceResult2DetailParam::fromParam(param).data;
    captionText()->setText(AbSenceResult2ViewAdapter::childName(JsonFields::text(record, "key")) +
                           QStringLiteral("的出勤统计结果"));
    // Clears the rows of the child shown before.
    _list->removeAll();
    _list->setData(AbsenceStat::infoList(record.value(QStringLiteral("info"))));
}
