/*
 * Shows one list fed from two sources: the user's friend requests, or the member found by number.
 * load() and search() turn their answers into FriendRequestRows and pass them to show(), which
 * replaces the list. Both draw on m_loads, so the order of their calls decides which answer
 * counts, not the order of arrival. A tap on a row's button comes back through onButton(), which
 * picks the next screen from the row's type and state.
 */
#include "NewFriendActivity.h"

#include "NewFriendAcceptActivity.h"
#include "NewFriendAdd1Activity.h"
#include "NewFriendViewAdapter.h"

#include "net/api/AccountApi.h"
#include "net/api/SocialApi.h"
#include "shell/Global.h"
#include "shell/Metrics.h"
#include "shell/Session.h"
#include "widgets/SearchBarUI.h"

#include "toolkit/MiListView.h"
#include "toolkit/MiTextInput.h"

NewFriendActivity::NewFriendActivity() {
    _search = addChild(new SearchBarUI(QStringLiteral("输入手机号查找朋友"), true));
    _search->setLocationY(Metrics::TitleBarHeight);
    _search->searchFunc = [this] { search(); };

    const double top = Metrics::TitleBarHeight + SearchBarUI::Height + 0.01;
    _list = addChild(new MiListView(1, 1 - top));
    _list->setLocationY(top);
    _list->setAdapter<NewFriendViewAdapter>();
    _list->innerItemClickFunc = [this](MiEvent &e) { onButton(e); };
    // A reload repeats what the search field calls for, as search() turns to load() when the field
    // is empty.
    _list->reloadFunc = [this] { search(); };
}

void NewFriendActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("新的朋友"));
    _search->input()->setText(QString());
    _list->removeAll();
    load();
}

void NewFriendActivity::load() {
    SocialApi::getIsfdCon(Session::current().user().mid)
        .send(m_loads.next(this), [this](const ApiAnswer<FriendRequests> &answer) {
            // A failed load leaves the list as it was, which after init() means empty.
            if (answer.failed())
                return;
            show(FriendRequestRow::fromRequests(*answer));
        });
}

void NewFriendActivity::search() {
    const QString number = _search->text().trimmed();
    if (number.isEmpty()) {
        load();
        return;
    }
    AccountApi::getMemberCon(number).send(
        m_loads.next(this), [this](const ApiAnswer<Member> &answer) {
            if (answer.failed())
                return;
            // Nobody with that number: no row to add.
            if (answer.refused()) {
                Global::showMsg(answer.msgOr(QStringLiteral("没有找到该用户")));
                // Empties the list, so that earlier rows are not taken for the result of this
                // search.
                show({});
                return;
            }
            show({FriendRequestRow::found(*answer)});
        });
}

void NewFriendActivity::show(const QList<FriendRequestRow> &rows) {
    _list->removeAll();
    _list->setData(FriendRequestRow::toJson(rows));
}

void NewFriendActivity::onButton(MiEvent &e) {
    if (!e.currentTarget)
        return;
    bool ok = false;
    // The adapter names a button by its row, so "btn_3" gives position 3. A name without an
    // underscore gives an empty section, and ok turns false.
    const int position = e.currentTarget->name().section(QLatin1Char('_'), 1).toInt(&ok);
    if (!ok || position < 0 || position >= _list->getAllData().size())
        return;
    const FriendRequestRow row = FriendRequestRow::fromJson(_list->getData(position).toObject());
    // Any other row opens nothing; the adapter shows a state there instead of a button.
    if (row.type == FriendRequestRow::Found)
        Global::openActivity<NewFriendAdd1Activity>(row.toParam());
    else if (row.type == FriendRequestRow::Received && row.state == FriendRequestRow::Waiting)
        Global::openActivity<NewFriendAcceptActivity>(row.toParam());
}
