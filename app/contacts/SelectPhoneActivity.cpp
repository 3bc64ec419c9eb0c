/*
 * Runs one picker in two modes over the same list of rows. The constructor wires both the tick
 * button and the row tap; init() then reads the mode from the opening parameter, and confirm() and
 * onCellClick() each return at once in a mode that is not theirs. The ticks live in the cells
 * themselves, so confirm() gathers them only when the button is pressed.
 */
#include "SelectPhoneActivity.h"

#include "PhoneActivity.h"
#include "PhoneCell2UI.h"
#include "PhoneUI.h"
#include "attendance/AttendanceDailyOptActivity.h"
#include "attendance/OnlineAskForLeaveActivity.h"
#include "attendance/OnlineAskForLeaveParam.h"
#include "shell/Global.h"
#include "shell/Styles.h"

#include <QJsonObject>

SelectPhoneActivity::SelectPhoneActivity() {
    _phone = addChild(new PhoneUI(false, 2, false));
    _phone->setLocationY(Metrics::TitleBarHeight);
    _phone->cellClickFunc = [this](MiEvent &e) { onCellClick(e); };
    _tick = Styles::titleButton(_titleLayout, QStringLiteral("drawable_ic_checked"));
    _tick->setName(QStringLiteral("tick"));
    _tick->clickFunc = [this](MiEvent &) { confirm(); };
}

void SelectPhoneActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("选择学生"));
    // A parameter without a type gives 0, which is neither Several nor One: the tick button is
    // hidden and a row tap does nothing.
    m_type = SelectPhoneParam::fromParam(param).type;
    _tick->setVisible(m_type == SelectPhoneParam::Several);
    _phone->init();
}

QJsonArray SelectPhoneActivity::chosen(const std::vector<PhoneCell2UI *> &cells) {
    QJsonArray children;
    for (const PhoneCell2UI *cell : cells) {
        if (!cell->selected)
            continue;
        children.append(
            QJsonObject{{QStringLiteral("id"), cell->data.value(QStringLiteral("id"))},
                        {QStringLiteral("realname"), cell->data.value(QStringLiteral("realname"))},
                        {QStringLiteral("nid"), cell->data.value(QStringLiteral("nid"))}});
    }
    return children;
}

void SelectPhoneActivity::confirm() {
    if (m_type != SelectPhoneParam::Several)
        return;
    const QJsonArray children = chosen(_phone->cells);
    // Without an attendance screen there is nobody to hand the children to, and the picker just
    // closes.
    if (AttendanceDailyOptActivity *daily = AttendanceDailyOptActivity::getInstance())
        daily->updateData(children);
    finish();
}

void SelectPhoneActivity::onCellClick(MiEvent &e) {
    // Ticking is the check box's own business; only the one-child picker acts on a row.
    if (m_type != SelectPhoneParam::One)
        return;
    const int id = PhoneActivity::memberId(e.currentTarget ? e.currentTarget->name() : QString());
    // An id of 0 counts as no child: no form opens and the picker stays.
    if (id == 0)
        return;
    Global::openActivity<OnlineAskForLeaveActivity>(OnlineAskForLeaveParam{id}.toParam());
    finish();
}
