#pragma once

#include "MiScrollView.h"

#include <QJsonArray>
#include <QMap>
#include <functional>
#include <vector>

class MiButton;
class MiViewAdapter;

// A list of records drawn by a row renderer (a MiViewAdapter subclass) inside a scroll view,
// with optional paging buttons "上一页" / "下一页" under the last row. The list never loads:
// it keeps the page number and calls reloadFunc; the owner answers with the page's rows.
// Rows come from a pool that never shrinks and are named "cell_" + position.
//
// Owner contract:
//     _list = addChild(new MiListView(1, 0.92, true));
//     _list->setAdapter<NoticeViewAdapter>();
//     _list->itemClickFunc = [this](int position) { open(_list->getData(position)); };
//     _list->innerItemClickFunc = ...;          // before the first setData
//     _list->reloadFunc = [this] { load(); };   // pull to reload and page changes
//   load():  send the action with p = _list->pageIndex, rows = _list->pageSize
//   answer:  _list->totalRows = result["rows"]; _list->displayPageButton();
//            _list->removeAll(); _list->setData(result["data"].toArray());
//
// Paging messages ("已经是第一页啦", "已经是最后一页啦") go through MiMessage, which the
// shell points at its message overlay.
class MiListView : public MiScrollView {
    Q_OBJECT
public:
    using AdapterFactory = std::function<MiViewAdapter *()>;
    // A tap that moved the pointer more than this vertically is a drag, not a row tap.
    static constexpr qreal TapSlop = 10;

    MiListView(double w, double h, bool showPage = false, QGraphicsItem *parent = nullptr);
    ~MiListView() override;

    // The row renderer: a class with a default constructor, or a factory.
    template <class T> void setAdapter() {
        setAdapter([] { return static_cast<MiViewAdapter *>(new T()); });
    }
    void setAdapter(AdapterFactory factory);

    // Adds rows for the records after those already shown and scrolls to the top.
    void setData(const QJsonArray &data);
    // Shows data in place of what is shown, for a list redrawn often (the message feed): a
    // record keeps the row that showed the record of the same key, a row is drawn again only
    // when its record changed, and the others just move. Scrolls to the top, as setData does.
    using KeyFunc = std::function<QString(const QJsonObject &record)>;
    void updateData(const QJsonArray &data, const KeyFunc &key);
    // Removes every row; the rows go back to the pool.
    void removeAll();
    // Removes one row and renumbers the rest; the data array stays as it is.
    void remove(int position);
    // Removes the rows (back to the pool) and any other content.
    void clear() override;

    QJsonValue getData(int position) const { return _data.at(position); }
    const QJsonArray &getAllData() const { return _data; }
    // ceil(totalRows / pageSize).
    int getPageNum() const;
    // Shows the paging strip when there is more than one page.
    void displayPageButton();

    int pageIndex = 1;
    int pageSize = 10;
    int totalRows = 0;
    std::function<void(int position)> itemClickFunc;
    std::function<void(MiEvent &)> innerItemClickFunc;

    // Rows shown now (position -> row), and every row this list ever made.
    const QMap<int, MiViewAdapter *> &cells() const { return _cells; }
    const std::vector<MiViewAdapter *> &pool() const { return _cahceCells; }
    MiViewAdapter *cellAt(int position) const { return _cells.value(position); }
    MiUI *pageUI() const { return _pageUI; }
    MiButton *prevButton() const { return m_prev; }
    MiButton *nextButton() const { return m_next; }

private:
    MiViewAdapter *takeCell();
    void release(MiViewAdapter *cell);
    void onCellClick(MiEvent &e);
    void onPrevPage(MiEvent &e);
    void onNextPage(MiEvent &e);
    void placePageUI();
    void takePageUI();

    AdapterFactory _adapter;
    QMap<int, MiViewAdapter *> _cells;
    QJsonArray _data;
    std::vector<MiViewAdapter *> _cahceCells;
    bool _showPage = false;
    MiUI *_pageUI = nullptr;
    MiButton *m_prev = nullptr;
    MiButton *m_next = nullptr;
};
