#include "ClassNoticeActivity.h"

#include "AddClassNoticeActivity.h"
#include "ArticleActivity.h"

#include "messages/MessageViewAdapter.h"
#include "net/api/ClassNewsApi.h"
#include "shell/Global.h"
#include "shell/JsonFields.h"
#include "shell/Styles.h"

#include "toolkit/MiListView.h"

ClassNoticeActivity::ClassNoticeActivity() {
    _add = Styles::titleButton(_titleLayout, QStringLiteral("drawable_ic_add_fff"));
    _add->setName(QStringLiteral("add"));
    _add->clickFunc = [](MiEvent &) { Global::openActivity<AddClassNoticeActivity>(); };

    _list = addChild(new MiListView(1, Metrics::BodyHeight, true));
    _list->setLocationY(Metrics::TitleBarHeight);
    _list->setAdapter<MessageViewAdapter>();
    _list->itemClickFunc = [this](int position) { open(position); };
    _list->reloadFunc = [this] { load(); };
}

void ClassNoticeActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("班级通知"));
    _add->setVisible(Global::isTeacher());
    _list->pageIndex = 1;
    load();
}

QJsonArray ClassNoticeActivity::buildRows(const QList<Notice> &notices) {
    QJsonArray rows;
    for (const Notice &n : notices)
        rows.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("classnotice")},
                                {QStringLiteral("id"), n.id},
                                {QStringLiteral("title"), n.title},
                                {QStringLiteral("content"), n.content},
                                {QStringLiteral("dateline"), n.dateline}});
    return rows;
}

void ClassNoticeActivity::load() {
    ClassNewsApi::getNoticeList(Global::v_selectedClass(), _list->pageIndex, _list->pageSize)
        .send(openingGuard(), [this](const ApiAnswer<ApiList<Notice>> &answer) {
            if (answer.failed())
                return;
            // A refusal brings no rows.
            _list->removeAll();
            _list->totalRows = answer->total;
            _list->displayPageButton();
            _list->setData(buildRows(answer->items));
        });
}

void ClassNoticeActivity::open(int position) {
    const int id = JsonFields::integer(_list->getData(position).toObject(), "id");
    Global::openActivity<ArticleActivity>(
        ArticleParam::notice(QStringLiteral("通知详情"), id).toParam());
}
