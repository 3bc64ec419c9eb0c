#pragma once

#include "toolkit/MiViewAdapter.h"

#include <QJsonObject>

class MiText;

// One clock-in: "Kidlark提醒您" over "您的孩子…于2015-09-03 07:45打卡".
class CardInfoViewAdapter : public MiViewAdapter {
    Q_OBJECT
public:
    CardInfoViewAdapter();
    void setView(int position) override;

    // The second line of a record's row.
    static QString line(const QJsonObject &record);

    MiText *headText() const { return _head; }
    MiText *lineText() const { return _line; }

private:
    MiText *_head = nullptr;
    MiText *_line = nullptr;
};
