#pragma once

#include "shell/BaseDialog.h"

#include "toolkit/MiListView.h"

#include <QStringList>

// The shared body of the selection dialogs: a list of option rows, at most six shown at
// once (more scroll), one tap picks an option. The dialog closes first and then calls
// selectedFunc({options, position}), so the callback may show another dialog at once:
//
//     Global::showDialog<GenderSelectDialog>([](const QVariantList &args) {
//         const QStringList options = args.at(0).toStringList();
//         const int position = args.at(1).toInt();
//     });
class SelectListDialog : public BaseDialog {
    Q_OBJECT
public:
    static constexpr int MaxVisibleRows = 6;
    static constexpr double RowHeight = 0.07;

    // Replaces the options and rebuilds the list (at once when shown, else at the next
    // showing: most dialogs are made at start-up and never shown).
    void setData(const QStringList &data);
    // Makes the rows of options set while the dialog was not shown.
    void init() override;
    const QStringList &data() const { return _data; }
    MiListView *listView() const { return _listView; }

protected:
    // width: the rows' width as a screen fraction.
    SelectListDialog(const QStringList &data, double width, MiListView::AdapterFactory adapter);

private:
    void fillRows();
    void onItemClick(int position);

    double m_width;
    MiListView::AdapterFactory m_adapter;
    MiListView *_listView = nullptr;
    QStringList _data;
    bool m_rowsPending = false;
};
