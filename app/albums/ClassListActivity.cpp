/*
 * Wires the list view and the add button to hooks that the concrete lists implement. Opening,
 * paging and pulling down all lead to load, whose answer comes back through showPage.
 */
#include "ClassListActivity.h"

#include "shell/Global.h"
#include "shell/Styles.h"

ClassListActivity::ClassListActivity(MiListView::AdapterFactory adapter) {
    _add = Styles::titleButton(_titleLayout, QStringLiteral("drawable_ic_add_fff"));
    _add->setName(QStringLiteral("add"));
    _add->clickFunc = [this](MiEvent &) { add(); };

    _list = addChild(new MiListView(1, Metrics::BodyHeight, true));
    _list->setLocationY(Metrics::TitleBarHeight);
    _list->setAdapter(std::move(adapter));
    _list->itemClickFunc = [this](int position) { open(position); };
    _list->reloadFunc = [this] { load(); };
}

void ClassListActivity::init() {
    BaseActivity::init();
    _add->setVisible(Global::isTeacher());
    // Set before load, which reads the page number from the list view.
    _list->pageIndex = 1;
    load();
}

void ClassListActivity::showPage(int total, const QJsonArray &rows) {
    // The old rows go first, and the new total is in place before the page buttons are displayed.
    _list->removeAll();
    _list->totalRows = total;
    _list->displayPageButton();
    _list->setData(rows);
}
