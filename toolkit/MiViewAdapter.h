#pragma once

#include "MiUI.h"

#include <QJsonArray>
#include <functional>

// The base of list row renderers. A row sees the list's whole data array and shows the
// record at its position in setView. The whole row is an invisible tap target that dims
// while pressed. Rows are pooled by their list and refilled, so setView must set every
// part it shows (texts, pictures, visibility), and must cope with missing fields.
//
//     class NoticeViewAdapter : public MiViewAdapter {
//     public:
//         NoticeViewAdapter() : MiViewAdapter(1, 0.1) { _title = addText("", 0.04, 0x333333); }
//         void setView(int position) override {
//             _title->setText(getData().at(position).toObject().value("title").toString());
//         }
//     };
class MiViewAdapter : public MiUI {
    Q_OBJECT
public:
    MiViewAdapter(double w, double h, QGraphicsItem *parent = nullptr);

    void setData(const QJsonArray &data) { _data = data; }
    const QJsonArray &getData() const { return _data; }
    // Shows getData()[position]. The base shows nothing.
    virtual void setView(int position);

    // Taps on parts inside the row (set by the list from its innerItemClickFunc).
    std::function<void(MiEvent &)> innerItemClick;
    // True while the row is placed in a list, false while it waits in the pool.
    bool used = false;

protected:
    // Set as the clickFunc of a tappable part inside the row; forwards to innerItemClick.
    void innerClick(MiEvent &e);

    QJsonArray _data;
};
