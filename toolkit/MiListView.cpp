/*
 * Places pooled row renderers for the records on the scroll view's pane and keeps an optional
 * paging strip under the last one. takeCell hands out a free row or makes one, setData and
 * updateData fill and place it, and release returns it to the pool. _cells maps positions to the
 * rows shown, while _data holds the records they draw from. The strip's height counts as content,
 * so it comes off before rows are added and goes back afterwards. Taps find their record through
 * the position in the row's name, and the page buttons change pageIndex before calling reloadFunc.
 */
#include "MiListView.h"

#include "MiButton.h"
#include "MiMessage.h"
#include "MiViewAdapter.h"
#include "ToolkitLog.h"

#include <QHash>

MiListView::MiListView(double w, double h, bool showPage, QGraphicsItem *parent)
    : MiScrollView(w, h, parent), _showPage(showPage) {
    if (!_showPage)
        return;
    _pageUI = new MiUI(1, 0.13);
    keep(_pageUI); // on the content only while rows are; clear() must not destroy it
    m_prev = _pageUI->addButton(QStringLiteral("上一页"), 0.4, 0.08);
    m_prev->setLocationX(0.05);
    m_prev->setVerticalCenter();
    m_prev->clickFunc = [this](MiEvent &e) { onPrevPage(e); };
    m_next = _pageUI->addButton(QStringLiteral("下一页"), 0.4, 0.08);
    m_next->setToParentRight(-0.05);
    m_next->setVerticalCenter();
    m_next->clickFunc = [this](MiEvent &e) { onNextPage(e); };
    displayPageButton();
}

MiListView::~MiListView() {
    // Rows on the content go with it; free rows and a detached strip are ours alone.
    for (MiViewAdapter *cell : _cahceCells)
        if (!cell->parentItem())
            delete cell;
    if (_pageUI && !_pageUI->parentItem())
        delete _pageUI;
}

void MiListView::setAdapter(AdapterFactory factory) {
    _adapter = std::move(factory);
}

// Reuses the first free row in creation order and marks it used at once, so the next call cannot
// hand it out again. Null means there is no factory or it made nothing; callers then stop adding
// rows.
MiViewAdapter *MiListView::takeCell() {
    for (MiViewAdapter *cell : _cahceCells)
        if (!cell->used) {
            cell->used = true;
            return cell;
        }
    if (!_adapter)
        return nullptr;
    MiViewAdapter *cell = _adapter();
    if (!cell)
        return nullptr;
    keep(cell);
    cell->used = true;
    _cahceCells.push_back(cell);
    return cell;
}

void MiListView::setData(const QJsonArray &data) {
    // Rows already shown keep their positions; new ones follow them.
    const int start = int(_cells.size());
    if (start == 0) {
        _data = data;
    } else {
        for (const QJsonValue &record : data)
            _data.append(record);
    }
    // Rows go above the strip; it is put back under them below.
    if (_showPage)
        takePageUI();
    if (!_adapter && !data.isEmpty())
        qCDebug(lcToolkit) << "list without a row renderer";
    for (int i = 0; i < data.size(); ++i) {
        const int position = start + i;
        MiViewAdapter *cell = takeCell();
        if (!cell)
            break;
        // The row is filled before add(), which reads its height to know where the next one goes.
        // With two rows already shown, the first new record is drawn at position 2.
        cell->setData(_data);
        cell->setView(position);
        cell->clickFunc = [this](MiEvent &e) { onCellClick(e); };
        cell->innerItemClick = innerItemClickFunc;
        cell->setName(QStringLiteral("cell_%1").arg(position));
        add(cell);
        _cells.insert(position, cell);
    }
    if (_showPage)
        placePageUI();
    setOrginY();
}

// Dropping the callbacks frees a pooled row from the owner's functions. removeContent also makes a
// row hidden by culling visible again, so it is not handed out hidden later.
void MiListView::release(MiViewAdapter *cell) {
    cell->clickFunc = nullptr;
    cell->innerItemClick = nullptr;
    cell->used = false;
    removeContent(cell);
}

void MiListView::updateData(const QJsonArray &data, const KeyFunc &key) {
    // The rows shown now, by the key of what they show.
    QHash<QString, QList<MiViewAdapter *>> byKey;
    // Keys are read from the old _data, so this must run before it is replaced. Rows sharing a key
    // queue in position order, and duplicates are matched first to first.
    for (auto it = _cells.cbegin(); it != _cells.cend(); ++it)
        byKey[key(_data.at(it.key()).toObject())].append(it.value());
    QHash<MiViewAdapter *, QJsonValue> shown;
    for (auto it = _cells.cbegin(); it != _cells.cend(); ++it)
        shown.insert(it.value(), _data.at(it.key()));

    if (_showPage)
        takePageUI();
    _data = data;
    QMap<int, MiViewAdapter *> cells;
    std::vector<MiViewAdapter *> fresh;
    for (int position = 0; position < data.size(); ++position) {
        auto match = byKey.find(key(data.at(position).toObject()));
        MiViewAdapter *cell = nullptr;
        if (match != byKey.end() && !match->isEmpty())
            cell = match->takeFirst();
        // Null marks a record with no matching row, filled by the loop below. If A, B, C were
        // shown and B, D arrive, B keeps its row, those of A and C are released, and D takes a
        // free one.
        cells.insert(position, cell);
    }
    // What is left over goes back to the pool before new rows are taken from it.
    for (const QList<MiViewAdapter *> &rest : std::as_const(byKey))
        for (MiViewAdapter *cell : rest)
            release(cell);

    qreal y = 0;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const int position = it.key();
        MiViewAdapter *cell = it.value();
        const bool reused = cell != nullptr;
        if (!reused) {
            cell = takeCell();
            if (!cell)
                break;
            it.value() = cell;
            cell->clickFunc = [this](MiEvent &e) { onCellClick(e); };
            cell->innerItemClick = innerItemClickFunc;
            // Bypasses add(), because y is set below and the total height is set once after the
            // loop.
            pane()->addChildItem(cell);
        }
        cell->setData(_data);
        if (!reused || shown.value(cell) != data.at(position))
            cell->setView(position);
        // A row that only moved is not redrawn, but taps read the position from its name, so the
        // name must follow.
        const QString name = QStringLiteral("cell_%1").arg(position);
        if (cell->name() != name)
            cell->setName(name);
        cell->setY(y);
        y += cell->height();
    }
    // Placeholders stay null when takeCell runs out of rows; release() would dereference them.
    cells.removeIf([](const auto &entry) { return entry.value() == nullptr; });
    _cells = std::move(cells);
    resetContentHeight(y);
    if (_showPage)
        placePageUI();
    setOrginY();
}

void MiListView::removeAll() {
    for (MiViewAdapter *cell : std::as_const(_cells))
        release(cell);
    _cells.clear();
    _data = QJsonArray();
    if (_showPage && _pageUI->parentItem() == pane())
        removeContent(_pageUI);
    resetContentHeight(0);
}

void MiListView::remove(int position) {
    MiViewAdapter *cell = _cells.value(position);
    if (!cell)
        return;
    release(cell);
    _cells.remove(position);

    QMap<int, MiViewAdapter *> renumbered;
    qreal total = 0;
    int k = 0;
    for (MiViewAdapter *row : std::as_const(_cells)) {
        // This relies on rows of equal height: at 80 pixels each, removing position 1 of 0, 1, 2
        // puts the last row at y 80 as cell_1.
        row->setY(k * row->height());
        row->setName(QStringLiteral("cell_%1").arg(k));
        renumbered.insert(k, row);
        total += row->height();
        ++k;
    }
    _cells = renumbered;
    // The strip follows the rows up instead of leaving a gap above it.
    const bool strip = _showPage && _pageUI->parentItem() == pane();
    if (strip)
        removeContent(_pageUI);
    resetContentHeight(total);
    if (strip && !_cells.isEmpty())
        add(_pageUI);
}

void MiListView::clear() {
    // Rows return to the pool first, so the base class finds only other content on the pane.
    removeAll();
    MiScrollView::clear();
}

int MiListView::getPageNum() const {
    if (pageSize <= 0)
        return 0;
    // Rounds up: 21 rows at 10 a page give 30 / 10 = 3 pages, 20 rows give 2, and no rows give 0.
    return (totalRows + pageSize - 1) / pageSize;
}

void MiListView::displayPageButton() {
    if (_showPage)
        setContentVisible(_pageUI, getPageNum() > 1);
}

void MiListView::placePageUI() {
    takePageUI();
    add(_pageUI);
}

// Does nothing when the strip is already off the pane, so its height is never subtracted twice.
void MiListView::takePageUI() {
    if (_pageUI->parentItem() != pane())
        return;
    removeContent(_pageUI);
    resetContentHeight(contentHeight() - _pageUI->height());
}

void MiListView::onCellClick(MiEvent &e) {
    if (qAbs(getEndY() - getStartY()) > TapSlop || !e.currentTarget)
        return;
    bool ok = false;
    // Takes everything after the first underscore, so "cell_12" gives 12; a name without a number
    // leaves ok false and the tap is ignored.
    const int position = e.currentTarget->name().section(QLatin1Char('_'), 1).toInt(&ok);
    if (ok && itemClickFunc) {
        auto func = itemClickFunc; // the owner may rebuild the list from the callback
        func(position);
    }
}

void MiListView::onPrevPage(MiEvent &) {
    if (totalRows == 0)
        return;
    if (pageIndex <= 1) {
        MiMessage::show(QStringLiteral("已经是第一页啦"));
        return;
    }
    // The page changes before the callback because the owner reads pageIndex when it loads.
    --pageIndex;
    if (reloadFunc) {
        auto func = reloadFunc;
        func();
    }
}

void MiListView::onNextPage(MiEvent &) {
    if (totalRows == 0)
        return;
    if (pageIndex >= getPageNum()) {
        MiMessage::show(QStringLiteral("已经是最后一页啦"));
        return;
    }
    ++pageIndex;
    if (reloadFunc) {
        auto func = reloadFunc;
        func();
    }
}
