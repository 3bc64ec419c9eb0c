/*
 * Lists the leave requests of the selected school and class, and leads on to a request's details
 * or to the phone selection that begins a new one. Opening the screen and the list's reloadFunc
 * both run reload(), which asks for the list's current page and swaps the rows when the answer is
 * good.
 */
#include "CheckAskForLeaveActivity.h"

#include "AskForLeaveDetailActivity.h"
#include "AskForLeaveDetailParam.h"
#include "AskForLeaveViewAdapter.h"
#include "contacts/SelectPhoneActivity.h"
#include "net/api/AttendanceApi.h"
#include "shell/Global.h"
#include "shell/Styles.h"

#include "toolkit/MiListView.h"

CheckAskForLeaveActivity::CheckAskForLeaveActivity() {
    _add = Styles::titleButton(_titleLayout, QStringLiteral("drawable_ic_add_fff"));
    _add->setName(QStringLiteral("add"));
    _add->clickFunc = [](MiEvent &) {
        Global::openActivity<SelectPhoneActivity>(
            SelectPhoneParam{SelectPhoneParam::One}.toParam());
    };
    _list = addChild(new MiListView(1, Metrics::BodyHeight, true));
    _list->setLocationY(Metrics::TitleBarHeight);
    _list->setAdapter<AskForLeaveViewAdapter>();
    // The detail screen is given the row's whole JSON record, not just an id.
    _list->itemClickFunc = [this](int position) {
        Global::openActivity<AskForLeaveDetailActivity>(
            AskForLeaveDetailParam{_list->getData(position).toObject()}.toParam());
    };
    _list->reloadFunc = [this] { reload(); };
}

void CheckAskForLeaveActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("请假记录"));
    // Decided at each opening and not in the constructor, because the same object serves several
    // openings.
    _add->setVisible(!Global::isTeacher());
    reload();
}

// A refusal's message takes the place of the notice, so at most one of the two is shown for an
// answer.
void CheckAskForLeaveActivity::reload(const QString &notice) {
    AttendanceApi::getDailyList(Global::v_selectedSchool(), Global::v_selectedClass(),
                                _list->pageIndex, _list->pageSize)
        .send(openingGuard(), [this, notice](const ApiAnswer<ApiList<LeaveRequest>> &answer) {
            // A refusal or a failure keeps the rows shown.
            if (answer.refused())
                Global::showMsg(answer.msgOr(QStringLiteral("请假记录加载失败")));
            else if (!notice.isEmpty())
                Global::showMsg(notice);
            if (answer.ok()) {
                _list->totalRows = answer->total;
                _list->displayPageButton();
                _list->removeAll();
                _list->setData(answer->json);
            }
            emit loaded();
        });
}
