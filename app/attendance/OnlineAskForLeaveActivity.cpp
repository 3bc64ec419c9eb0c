/*
 * Collects a leave request for one child, checks it and sends it. init() takes the child's id from
 * the param and clears the chosen type, chooseType() sets the type from a dialog, and submit()
 * checks type, reason and dates before sending. A successful answer closes the form and passes the
 * good news to the leave list if that is open.
 */
#include "OnlineAskForLeaveActivity.h"

#include "CheckAskForLeaveActivity.h"
#include "OnlineAskForLeaveParam.h"
#include "dialogs/AskForLeaveTypeDialog.h"
#include "net/api/AttendanceApi.h"
#include "shell/CommonFunc.h"
#include "shell/Global.h"
#include "shell/Session.h"
#include "widgets/FormFieldUI.h"
#include "widgets/NativeFieldUI.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiImage.h"
#include "toolkit/MiText.h"

namespace {
constexpr double kGap = 0.02;
constexpr double kReasonHeight = 0.3;
} // namespace

// The codes run against the positions: position 0 gives 2 and position 2 gives 0. Position 3 gives
// -1, the value that also stands for "nothing chosen" in _type.
int OnlineAskForLeaveActivity::typeCode(int position) {
    return position >= 0 && position <= 2 ? 2 - position : -1;
}

OnlineAskForLeaveActivity::OnlineAskForLeaveActivity() : BaseActivity(Palette::White) {
    _typeField = FormFieldUI::choice(QStringLiteral("请假类型"), QStringLiteral("请选择请假类型"),
                                     Styles::LightField);
    _typeField->tapFunc = [this] { chooseType(); };
    _startField =
        FormFieldUI::date(QStringLiteral("开始日期"), CommonFunc::today(), Styles::LightField);
    _startField->marker()->setVisible(false);
    _endField =
        FormFieldUI::date(QStringLiteral("结束日期"), CommonFunc::today(), Styles::LightField);
    // stack() returns the height at which the next item goes, which the reason's caption takes as
    // its y.
    const qreal y = FormFieldUI::stack(this, {_typeField, _startField, _endField},
                                       Global::calH(Metrics::TitleBarHeight + kGap), kGap);
    // The reason: a caption like the fields' above the box that frames the native area.
    MiText *caption = Styles::text(this, QStringLiteral("请假原因"), Styles::LightField.caption);
    caption->setX(_endField->x());
    caption->setY(y);
    _reason = addChild(new NativeFieldUI(Metrics::FormWidth, kReasonHeight, ReasonLines));
    _reason->setHorizontalCenter();
    _reason->setBelow(caption, Styles::LightField.captionGap);
    _submit = Styles::button(this, QStringLiteral("提交"));
    _submit->setBelow(_reason, 0.03);
    _submit->setName(QStringLiteral("submit"));
    _submit->clickFunc = [this](MiEvent &) { submit(); };
}

void OnlineAskForLeaveActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("在线请假"));
    m_childId = OnlineAskForLeaveParam::fromParam(param).id;
    // Otherwise only an answer clears this flag, so a request of an earlier opening whose answer
    // never got here would block the form.
    m_sending = false;
    // Reset together with the field's prompt, so the form does not show a type that submit() would
    // turn down.
    _type = -1;
    _typeField->showPrompt();

    // A new native area for every opening; it goes again when the screen closes.
    _reason->open();
}

NativeText *OnlineAskForLeaveActivity::reasonText() const {
    return _reason->field();
}

void OnlineAskForLeaveActivity::onDispose() {
    _reason->close();
}

void OnlineAskForLeaveActivity::chooseType() {
    Global::showDialog<AskForLeaveTypeDialog>([this](const QVariantList &args) {
        const QStringList options = args.value(0).toStringList();
        // A missing argument reads as 0, which is a valid position; the size test below still
        // stops it, since 0 is not less than the size of an empty option list.
        const int position = args.value(1).toInt();
        const int code = typeCode(position);
        if (code < 0 || position >= options.size())
            return;
        _type = code;
        _typeField->setValue(options.at(position));
    });
}

void OnlineAskForLeaveActivity::submit() {
    // The checks stop at the first problem, so the user sees one message at a time and nothing is
    // sent.
    if (_type < 0) {
        Global::showMsg(QStringLiteral("请选择请假类型"));
        return;
    }
    const QString reason = _reason->text();
    if (reason.isEmpty()) {
        Global::showMsg(QStringLiteral("请填写请假原因"));
        return;
    }
    const std::optional<QDate> start = _startField->date();
    const std::optional<QDate> end = _endField->date();
    // Both dates are dereferenced below, so neither may be empty past this point.
    if (!start || !end) {
        Global::showMsg(QStringLiteral("请选择正确的请假日期"));
        return;
    }
    // One request at a time: a second tap while the first is under way sends nothing.
    if (m_sending)
        return;
    // Set only after the checks have passed; a form turned back by one of them can be submitted
    // again.
    m_sending = true;
    AttendanceApi::addDailyCon(m_childId, _type, CommonFunc::dateToUnix(*start),
                               CommonFunc::dateToUnix(*end), Session::current().user().realname,
                               reason)
        .send(openingGuard(), [this](const ApiAnswer<ApiDone> &answer) {
            // Cleared for success, refusal and failure alike, so the user can try again.
            m_sending = false;
            // A refusal keeps the form and the reason typed, so nothing is lost.
            if (answer.refused())
                Global::showMsg(answer.msgOr(QStringLiteral("提交失败")));
            if (!answer.ok())
                return;
            finish();
            // An open leave list shows the new request at once, and says so when it does.
            const QString done = QStringLiteral("添加成功");
            // Global::activity() can return a screen that is closed, hence the test of opened();
            // otherwise the message is shown directly.
            if (auto *list = Global::activity<CheckAskForLeaveActivity>(); list && list->opened())
                list->reload(done);
            else
                Global::showMsg(done);
        });
}
