/*
 * Lists the memos stored under the current user's mobile number: init() reads them from MemoStore,
 * buildRows() turns them into feed rows, and the message adapter draws them. A row carries the
 * memo's whole content, so a tap can pass it to the text page without reading the store again. The
 * add button opens the form, which opens this screen again once a memo is saved.
 */
#include "MemoActivity.h"

#include "AddMemoActivity.h"
#include "MemoStore.h"
#include "albums/ArticleParam.h"
#include "messages/MessageViewAdapter.h"
#include "shell/Global.h"
#include "shell/ScreenLink.h"
#include "shell/Session.h"
#include "shell/Styles.h"

#include "toolkit/MiListView.h"

MemoActivity::MemoActivity() {
    _add = Styles::titleButton(_titleLayout, QStringLiteral("drawable_ic_add_fff"));
    _add->setName(QStringLiteral("add"));
    _add->clickFunc = [](MiEvent &) { Global::openActivity<AddMemoActivity>(); };

    _list = addChild(new MiListView(1, Metrics::BodyHeight, false));
    _list->setLocationY(Metrics::TitleBarHeight);
    _list->setAdapter<MessageViewAdapter>();
    _list->itemClickFunc = [this](int position) {
        ScreenLink::open(ScreenLink::to(ArticleParam::memo(
            QStringLiteral("备忘录"), _list->getData(position).toObject().toVariantMap())));
    };
}

QJsonArray MemoActivity::buildRows(const QJsonArray &memos) {
    QJsonArray rows;
    for (const QJsonValue &value : memos) {
        const QJsonObject memo = value.toObject();
        // The row is built from named fields, so other keys of a stored memo do not reach the list
        // or the text page.
        QJsonObject row{{QStringLiteral("type"), QStringLiteral("memo")},
                        {QStringLiteral("title"), memo.value(QStringLiteral("title"))},
                        {QStringLiteral("dateline"), memo.value(QStringLiteral("dateline"))},
                        {QStringLiteral("content"), memo.value(QStringLiteral("content"))}};
        // Memos have no id; one kept from elsewhere travels along.
        if (memo.contains(QStringLiteral("id")))
            row.insert(QStringLiteral("id"), memo.value(QStringLiteral("id")));
        rows.append(row);
    }
    return rows;
}

void MemoActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("备忘录"));
    _list->removeAll();
    // Read here and not in the constructor, so each opening shows what is stored by then.
    _list->setData(buildRows(MemoStore::read(Session::current().user().mobile)));
}
