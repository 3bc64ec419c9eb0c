#pragma once

#include "net/api/AttendanceApi.h"
#include "shell/BaseActivity.h"

#include <array>

class MiButton;
class MiScrollView;
class MiText;

// One leave request, "请假信息": the child, the type, the days and the reason, and its state
// as the server has it now. A teacher decides a pending request with "同意" / "不同意"; a
// decided one, and every request a parent opens, shows its state on one grey button.
class AskForLeaveDetailActivity : public BaseActivity {
    Q_OBJECT
public:
    // "病假" (2), "事假" (1), "其它" (anything else).
    static QString typeText(int daisort);
    // "2015-09-03 至 2015-09-04".
    static QString datesText(const LeaveRequest &request);
    // The reason, or "无" when there is none.
    static QString reasonText(const QString &mark);

    // What the two buttons show for a state.
    struct Buttons {
        QString first;
        bool firstEnabled = false;
        bool second = false; // "不同意" shown
        bool operator==(const Buttons &) const = default;
    };
    static Buttons buttons(bool teacher, int state);

    AskForLeaveDetailActivity();
    void init() override;

    const LeaveRequest &request() const { return m_request; }
    // 0 name, 1 type, 2 dates, 3 reason.
    MiText *value(int i) const { return _values.at(i); }
    MiButton *approveButton() const { return _approve; }
    MiButton *refuseButton() const { return _refuse; }
    MiScrollView *scrollView() const { return _scroll; }

signals:
    // The request's state from the server has been shown.
    void stateShown();

private:
    // notice: said once the state is shown (an answer hides any message shown before it).
    void load(const QString &notice = QString());
    void showReason(const QString &mark);
    void decide(AttendanceApi::LeaveState decision);

    LeaveRequest m_request;
    bool m_deciding = false;
    MiScrollView *_scroll = nullptr;
    MiUI *_content = nullptr;
    std::array<MiText *, 4> _captions{};
    std::array<MiText *, 4> _values{};
    MiButton *_approve = nullptr;
    MiButton *_refuse = nullptr;
};
