/*
 * Fetches the list one page at a time through load(): init() starts it at page 1, and the list
 * view's reloadFunc leads back to it. Each request takes the page number and size from the list
 * view, and the answer replaces the rows instead of adding to them.
 */
#include "CookBookActivity.h"

#include "CookBookDetailActivity.h"
#include "CookBookViewAdapter.h"
#include "net/api/DailyApi.h"
#include "shell/Global.h"
#include "shell/JsonFields.h"
#include "shell/Metrics.h"

#include "toolkit/MiListView.h"

CookBookActivity::CookBookActivity() {
    _list = addChild(new MiListView(1, Metrics::BodyHeight, true));
    _list->setLocationY(Metrics::TitleBarHeight);
    _list->setAdapter<CookBookViewAdapter>();
    _list->reloadFunc = [this] { load(); };
    _list->itemClickFunc = [this](int position) {
        const QJsonObject row = _list->getData(position).toObject();
        // The detail page needs stime and id for its own request; the title it can show before
        // that request is answered.
        Global::openActivity<CookBookDetailActivity>(
            CookBookDetailParam{JsonFields::text(row, "title"), JsonFields::stamp(row, "stime"),
                                JsonFields::integer(row, "id")}
                .toParam());
    };
}

void CookBookActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("营养食谱"));
    _list->pageIndex = 1;
    load();
}

void CookBookActivity::load() {
    DailyApi::getRecipeList(Global::v_selectedSchool(), _list->pageIndex, _list->pageSize)
        .send(openingGuard(), [this](const ApiAnswer<ApiList<Cookbook>> &answer) {
            if (answer.refused())
                Global::showMsg(answer.msg());
            // A failed answer leaves the rows and page buttons as they were.
            if (!answer.ok())
                return;
            _list->totalRows = answer->total;
            _list->displayPageButton();
            _list->removeAll();
            _list->setData(answer->json);
            emit loaded();
        });
}
