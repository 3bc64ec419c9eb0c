/*
 * Lists the selected class's notices by turning each one into a row that the message feed's
 * adapter can draw. The base class calls load for the page wanted; the answer passes through
 * buildRows to showPage. A tap reads the id back out of the row to open the detail.
 */
#include "ClassNoticeActivity.h"

#include "AddClassNoticeActivity.h"
#include "ArticleActivity.h"

#include "messages/MessageViewAdapter.h"
#include "net/api/ClassNewsApi.h"
#include "shell/Global.h"
#include "shell/JsonFields.h"

ClassNoticeActivity::ClassNoticeActivity()
    : ClassListActivity([] { return new MessageViewAdapter(); }) {}

void ClassNoticeActivity::init() {
    ClassListActivity::init();
    setTitle(QStringLiteral("班级通知"));
}

// The fixed "type" marks the row's kind for the shared adapter. The id is carried along for open,
// so dropping it would break the tap. No notices give an empty array, which clears the list when
// shown.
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
    // Page number and size both come from the list view, so the request matches the page the user
    // has turned to.
    ClassNewsApi::getNoticeList(Global::v_selectedClass(), listView()->pageIndex,
                                listView()->pageSize)
        .send(openingGuard(), [this](const ApiAnswer<ApiList<Notice>> &answer) {
            // A refusal brings no rows; a failure leaves the list as it was.
            if (!answer.failed())
                showPage(answer->total, buildRows(answer->items));
        });
}

void ClassNoticeActivity::add() {
    Global::openActivity<AddClassNoticeActivity>();
}

void ClassNoticeActivity::open(int position) {
    const int id = JsonFields::integer(listView()->getData(position).toObject(), "id");
    Global::openActivity<ArticleActivity>(
        ArticleParam::notice(QStringLiteral("通知详情"), id).toParam());
}
