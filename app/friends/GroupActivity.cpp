/*
 * Lists the user's groups and leads on to a group's page or to creating one. init and a pull on
 * the list both call load, whose answer rows() flattens into one array for the list; open reads
 * the tapped entry back by its position. Opening a group finishes this page, whereas the add
 * button does not.
 */
#include "GroupActivity.h"

#include "AddGroupActivity.h"
#include "GroupDetailActivity.h"
#include "GroupParam.h"
#include "GroupViewAdapter.h"

#include "net/api/SocialApi.h"
#include "shell/Global.h"
#include "shell/JsonFields.h"
#include "shell/Session.h"
#include "shell/Styles.h"

#include "toolkit/MiListView.h"

GroupActivity::GroupActivity() {
    _add = Styles::titleButton(_titleLayout, QStringLiteral("drawable_ic_add_fff"));
    _add->setName(QStringLiteral("add"));
    _add->clickFunc = [](MiEvent &) { Global::openActivity<AddGroupActivity>(); };

    _list = addChild(new MiListView(1, Metrics::BodyHeight));
    _list->setLocationY(Metrics::TitleBarHeight);
    _list->setAdapter<GroupViewAdapter>();
    _list->itemClickFunc = [this](int position) { open(position); };
    _list->reloadFunc = [this] { load(); };
}

void GroupActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("群聊"));
    load();
}

QJsonArray GroupActivity::rows(const GroupLists &groups) {
    QJsonArray list;
    for (const GroupChat &g : groups.classGroups)
        list.append(g.toJson());
    for (const GroupChat &g : groups.freeGroups)
        list.append(g.toJson());
    return list;
}

void GroupActivity::load() {
    SocialApi::getClubList1(Session::current().user().mid)
        .send(openingGuard(), [this](const ApiAnswer<GroupLists> &answer) {
            if (answer.failed())
                return;
            // The old rows go only once a new answer is there, so they stay visible during loading
            // and after a failed attempt.
            _list->removeAll();
            _list->setData(rows(*answer));
        });
}

void GroupActivity::open(int position) {
    const QJsonObject group = _list->getData(position).toObject();
    // The entry's fields are copied into p before finish(), so opening the next page does not
    // depend on the list.
    const GroupParam p{JsonFields::integer(group, "id"), JsonFields::text(group, "title"),
                       JsonFields::text(group, "type")};
    finish();
    Global::openActivity<GroupDetailActivity>(p.toParam());
}
