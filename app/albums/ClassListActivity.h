#pragma once

#include "shell/BaseActivity.h"

#include "toolkit/MiListView.h"

#include <QJsonArray>

// The shape of a class's paged lists (notices, albums): ten rows to a page, loaded again by
// the page buttons and the pull-down, a row tap, and an add button in the title bar that
// only teachers see. Every opening shows page 1.
class ClassListActivity : public BaseActivity {
    Q_OBJECT
public:
    void init() override;
    // Asks for the list view's current page; the answer goes to showPage.
    virtual void load() = 0;

    MiListView *listView() const { return _list; }
    MiUI *addButton() const { return _add; }

protected:
    explicit ClassListActivity(MiListView::AdapterFactory adapter);
    // What a tap on the add button and on a row do.
    virtual void add() = 0;
    virtual void open(int position) = 0;
    // One page's rows and the number of rows on all pages.
    void showPage(int total, const QJsonArray &rows);

private:
    MiListView *_list = nullptr;
    MiUI *_add = nullptr;
};
