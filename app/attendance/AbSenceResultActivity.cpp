/*
 * Shows a caption, a table header and a list of statistics records, with the title, columns and
 * row adapter taken from a Layout so that a subclass can vary them without building its own
 * screen. The constructor creates the parts once, and init fills them from the param, which
 * already holds the records. A tap on a row goes to the virtual openRow, which passes the record's
 * data on to a detail screen.
 */
#include "AbSenceResultActivity.h"

#include "AbSenceResultDetailActivity.h"
#include "AbSenceResultDetailParam.h"
#include "AbSenceResultParam.h"
#include "AbSenceResultViewAdapter.h"
#include "net/api/AttendanceApi.h"
#include "shell/Global.h"
#include "shell/JsonFields.h"
#include "shell/Styles.h"

#include "toolkit/MiText.h"

namespace {
constexpr double kListHeight = 0.76;
} // namespace

AbSenceResultActivity::AbSenceResultActivity()
    : AbSenceResultActivity(Layout{QStringLiteral("缺勤人次统计结果"),
                                   {QStringLiteral("日期"), QStringLiteral("缺勤人数")},
                                   {2.0 / 3, 1.0 / 3},
                                   [] { return new AbSenceResultViewAdapter(); }}) {}

AbSenceResultActivity::AbSenceResultActivity(const Layout &layout) : m_title(layout.title) {
    _caption = Styles::captionStrip(this);
    _caption->setLocationY(Metrics::TitleBarHeight);
    MiUI *header = addUI(1, Metrics::StripHeight);
    header->setBelow(_caption);
    _header = Styles::tableCells(header, layout.widths, Metrics::StripHeight);
    // value(i) gives an empty string for a cell that has no caption in the layout, where at(i)
    // would be out of range.
    for (int i = 0; i < _header.size(); ++i)
        _header[i]->setText(layout.header.value(i));
    _list = addChild(new MiListView(1, kListHeight));
    _list->setBelow(header);
    _list->setY(_list->y() + 1);
    _list->setAdapter(layout.adapter);
    // The call is resolved when a row is tapped, so a subclass's openRow runs even though the
    // callback is set in the base constructor.
    _list->itemClickFunc = [this](int position) { openRow(position); };
}

QString AbSenceResultActivity::captionFor(const QString &className) {
    return className + QStringLiteral("出勤统计结果");
}

MiText *AbSenceResultActivity::captionText() const {
    return Styles::captionOf(_caption);
}

void AbSenceResultActivity::init() {
    BaseActivity::init();
    setTitle(m_title);
    const AbSenceResultParam p = AbSenceResultParam::fromParam(param);
    captionText()->setText(captionFor(p.className));
    _list->removeAll();
    _list->setData(p.data);
}

void AbSenceResultActivity::openRow(int position) {
    const QJsonObject record = _list->getData(position).toObject();
    // A key of "2000-3-15" gives the numbers 2000, 3 and 15. A missing part reads as an empty
    // string and so becomes 0.
    const QStringList day = JsonFields::text(record, "key").split(QLatin1Char('-'));
    AbSenceResultDetailParam detail{
        captionText()->text(), AbsenceStat::infoList(record.value(QStringLiteral("info"))),
        _list->getAllData(),   day.value(0).toInt(),
        day.value(1).toInt(),  day.value(2).toInt()};
    Global::openActivity<AbSenceResultDetailActivity>(detail.toParam());
}
