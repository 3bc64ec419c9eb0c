/*
 * Shows a leave request in two stages: init() fills the four values from the record the screen was
 * opened with, then load() asks the server and sets the buttons by the state in its answer. Both
 * write the reason through showReason(), which lays out the whole scroll content again. decide()
 * sends a teacher's choice and closes the screen on success; a refused decision leads back to
 * load(), so that the buttons follow the server. m_request stays as it was opened, and the loaded
 * answer is not stored in it.
 */
#include "AskForLeaveDetailActivity.h"

#include "protocol/LeaveKind.h"

#include "AskForLeaveDetailParam.h"
#include "shell/CommonFunc.h"
#include "shell/Global.h"
#include "shell/Styles.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiScrollView.h"
#include "toolkit/MiText.h"

namespace {
constexpr double kGap = 0.03;
constexpr double kInset = 0.03;
constexpr TextStyle kCaption{0.05, Palette::TextLight};
constexpr TextStyle kValue{0.05, Palette::TextMid};
const char *const kCaptions[] = {"学生姓名", "请假类型", "请假日期", "请假原因"};
} // namespace

QString AskForLeaveDetailActivity::typeText(int daisort) {
    return protocol::leaveKindText(daisort);
}

QString AskForLeaveDetailActivity::datesText(const LeaveRequest &request) {
    return CommonFunc::unixToDate(request.stime) + QStringLiteral(" 至 ") +
           CommonFunc::unixToDate(request.etime);
}

QString AskForLeaveDetailActivity::reasonText(const QString &mark) {
    return mark.isEmpty() ? QStringLiteral("无") : mark;
}

AskForLeaveDetailActivity::Buttons AskForLeaveDetailActivity::buttons(bool teacher, int state) {
    // Every state other than Approved gives the refused text here, Pending included, so this text
    // may be used only once Pending is ruled out, as both returns below do.
    const QString decided =
        state == AttendanceApi::Approved ? QStringLiteral("已通过") : QStringLiteral("已拒绝");
    if (teacher)
        return state == AttendanceApi::Pending ? Buttons{QStringLiteral("同意"), true, true}
                                               : Buttons{decided, false, false};
    // Without the teacher role the first button is a mere label: a pending request gives the text
    // "审核中", disabled, and no second button.
    return {state == AttendanceApi::Pending ? QStringLiteral("审核中") : decided, false, false};
}

AskForLeaveDetailActivity::AskForLeaveDetailActivity() : BaseActivity(Palette::White) {
    _scroll = addChild(new MiScrollView(1, Metrics::BodyHeight));
    _scroll->setLocationY(Metrics::TitleBarHeight + 0.02);
    _content = new MiUI(1, Metrics::BodyHeight, Palette::White);
    for (int i = 0; i < 4; ++i) {
        _captions[i] = Styles::text(_content, QString::fromUtf8(kCaptions[i]), kCaption);
        _captions[i]->setLocationX(kInset);
        _values[i] = Styles::text(_content, QString(), kValue);
        _values[i]->setLocationX(kInset);
    }
    // The reason may run over several lines.
    _values[3]->setWordWrap(true);
    _values[3]->setWidth(Metrics::FormWidth);
    _approve = Styles::button(_content, QStringLiteral("同意"));
    _approve->setName(QStringLiteral("approve"));
    // The click stays bound to approving even when the button only shows a state; load() disables
    // it in that case.
    _approve->clickFunc = [this](MiEvent &) { decide(AttendanceApi::Approved); };
    _refuse = Styles::button(_content, QStringLiteral("不同意"));
    _refuse->setName(QStringLiteral("refuse"));
    _refuse->clickFunc = [this](MiEvent &) { decide(AttendanceApi::Refused); };
    _scroll->add(_content);
}

void AskForLeaveDetailActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("请假信息"));
    // decide() ignores taps while this flag is set, so each init() starts with it cleared.
    m_deciding = false;
    m_request = LeaveRequest::fromJson(AskForLeaveDetailParam::fromParam(param).data);
    // Both buttons stay hidden until a good answer gives the state. If the first load fails they
    // remain hidden, and nothing can be decided.
    _approve->setVisible(false);
    _refuse->setVisible(false);
    _values[0]->setText(m_request.realname);
    _values[1]->setText(typeText(m_request.daisort));
    _values[2]->setText(datesText(m_request));
    showReason(m_request.mark);
    _scroll->setOrginY();
    load();
}

void AskForLeaveDetailActivity::showReason(const QString &mark) {
    _values[3]->setText(reasonText(mark));
    // Everything below the reason moves with its height.
    qreal y = 0;
    // Stacks the four pairs from the top: each value goes below its caption, and y then moves past
    // the value's bottom edge plus a gap. The gap goes through Global::calH because it is added to
    // y() and height(), while setBelow() takes the bare fraction.
    for (int i = 0; i < 4; ++i) {
        _captions[i]->setY(y);
        _values[i]->setBelow(_captions[i], 0.01);
        y = _values[i]->y() + _values[i]->height() + Global::calH(kGap);
    }
    _approve->setY(y);
    _refuse->setBelow(_approve, kGap);
    // The height counts the refuse button even while it is hidden, so it does not depend on which
    // buttons are shown.
    _content->setSize(_content->width(), _refuse->y() + _refuse->height() + Global::calH(0.1));
    _content->update();
    _scroll->resetContentHeight(_content->height());
}

void AskForLeaveDetailActivity::load(const QString &notice) {
    AttendanceApi::getDailyCon(m_request.id)
        .send(openingGuard(), [this, notice](const ApiAnswer<LeaveRequest> &answer) {
            // A refusal of this load takes the place of the notice handed in by decide();
            // otherwise the notice is shown even when the answer is not ok.
            if (answer.refused())
                Global::showMsg(answer.msgOr(QStringLiteral("请假信息加载失败")));
            else if (!notice.isEmpty())
                Global::showMsg(notice);
            if (!answer.ok())
                return;
            const Buttons b = buttons(Global::isTeacher(), answer->state);
            _approve->changeText(b.first);
            _approve->setEnabled(b.firstEnabled);
            _approve->setVisible(true);
            _refuse->setVisible(b.second);
            showReason(answer->mark);
            emit stateShown();
        });
}

void AskForLeaveDetailActivity::decide(AttendanceApi::LeaveState decision) {
    if (m_deciding)
        return;
    m_deciding = true;
    AttendanceApi::setDailyCon(m_request.id, decision)
        .send(openingGuard(), [this](const ApiAnswer<ApiDone> &answer) {
            // Cleared on every answer before the outcome is looked at, so a teacher can tap again
            // after a failed decision. An answer that is neither ok nor refused leaves the screen
            // as it is.
            m_deciding = false;
            if (answer.ok()) {
                finish();
                return;
            }
            // Someone else may have decided it meanwhile: say so and show it as it is now.
            if (answer.refused())
                load(answer.msgOr(QStringLiteral("审批失败")));
        });
}
