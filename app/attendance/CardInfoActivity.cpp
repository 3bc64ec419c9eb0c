/*
 * Fetches one page of clock-in records and shows it in a list. Opening the screen goes back to
 * page 1 and loads; the list runs the same load through its reloadFunc. A good answer replaces the
 * rows and passes the total on to the stored count and to the main screen's badge.
 */
#include "CardInfoActivity.h"

#include "CardInfoViewAdapter.h"
#include "home/MainActivity.h"
#include "net/api/AccountApi.h"
#include "shell/Global.h"
#include "shell/Session.h"
#include "shell/ShareObjectManager.h"
#include "shell/Styles.h"

#include "toolkit/MiListView.h"

CardInfoActivity::CardInfoActivity() {
    _list = addChild(new MiListView(1, Metrics::BodyHeight, true));
    _list->setLocationY(Metrics::TitleBarHeight);
    _list->setAdapter<CardInfoViewAdapter>();
    _list->reloadFunc = [this] { load(); };
}

void CardInfoActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("打卡信息"));
    _list->pageIndex = 1;
    load();
}

void CardInfoActivity::load() {
    // Captured with the request, so the total is filed under the number that was asked about.
    const QString mobile = Session::current().user().mobile;
    AccountApi::getTabackList(mobile, _list->pageIndex, _list->pageSize)
        .send(openingGuard(), [this, mobile](const ApiAnswer<ApiList<CardRecord>> &answer) {
            // A refusal or a failure keeps the rows shown and the count seen.
            if (answer.refused())
                Global::showMsg(answer.msgOr(QStringLiteral("打卡信息加载失败")));
            if (answer.ok()) {
                _list->totalRows = answer->total;
                _list->displayPageButton();
                _list->removeAll();
                _list->setData(answer->json);
                // This is the total over all pages: with 23 records, 23 is stored although the
                // page holds ten.
                ShareObjectManager::update(MainActivity::notifyNumKey(mobile), answer->total);
                // The badge need not wait for the next poll to know they are seen.
                if (auto *frame = Global::activity<MainActivity>())
                    frame->showUnread(mobile, answer->total);
            }
            emit loaded();
        });
}
