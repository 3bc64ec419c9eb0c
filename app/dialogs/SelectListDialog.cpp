#include "SelectListDialog.h"

#include <QGraphicsScene>
#include <QJsonArray>

SelectListDialog::SelectListDialog(const QStringList &data, double width,
                                   MiListView::AdapterFactory adapter)
    : BaseDialog(width, 0.3), m_width(width), m_adapter(std::move(adapter)) {
    setData(data);
}

void SelectListDialog::setData(const QStringList &data) {
    _data = data;
    if (_listView) {
        // The old list may be running the tap that got us here; let it finish first.
        removeChild(_listView);
        _listView->deleteLater();
        _listView = nullptr;
    }
    const int n = int(qMin<qsizetype>(_data.size(), MaxVisibleRows));
    // As wide as the rows, so that a tap beside them reaches the mask.
    _listView = addChild(new MiListView(m_width, RowHeight * n));
    _listView->setAdapter(m_adapter);
    _listView->itemClickFunc = [this](int position) { onItemClick(position); };
    m_rowsPending = true;
    if (scene())
        fillRows();
    setSize(Global::calW(m_width), Global::calH(RowHeight) * n);
    update();
}

void SelectListDialog::init() {
    fillRows();
}

void SelectListDialog::fillRows() {
    if (!m_rowsPending || !_listView)
        return;
    m_rowsPending = false;
    _listView->setData(QJsonArray::fromStringList(_data));
}

void SelectListDialog::onItemClick(int position) {
    // Closed first, so that the callback may show another dialog at once.
    close();
    if (selectedFunc) {
        auto func = selectedFunc;
        func({QVariant(_data), position});
    }
}
