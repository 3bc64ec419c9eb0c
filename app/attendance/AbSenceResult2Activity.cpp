/*
 * Reuses the base result screen with two equal columns and its own row adapter, replacing only
 * what a tap does. The tapped row's whole record is handed on, so the detail screen needs no
 * query.
 */
#include "AbSenceResult2Activity.h"

#include "AbSenceResult2DetailActivity.h"
#include "AbSenceResult2DetailParam.h"
#include "AbSenceResult2ViewAdapter.h"
#include "shell/Global.h"

AbSenceResult2Activity::AbSenceResult2Activity()
    : AbSenceResultActivity(Layout{QStringLiteral("缺勤次数统计结果"),
                                   {QStringLiteral("学生姓名"), QStringLiteral("缺勤次数")},
                                   {0.5, 0.5},
                                   [] { return new AbSenceResult2ViewAdapter(); }}) {}

void AbSenceResult2Activity::openRow(int position) {
    Global::openActivity<AbSenceResult2DetailActivity>(
        AbSenceResult2DetailParam{listView()->getData(position).toObject()}.toParam());
}
