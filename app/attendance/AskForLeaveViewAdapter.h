#pragma once

#include "toolkit/MiViewAdapter.h"

#include <QJsonObject>

class MiText;

// One leave request of the list: "…的请假申请" on the left, the day it was asked on the right.
class AskForLeaveViewAdapter : public MiViewAdapter {
    Q_OBJECT
public:
    AskForLeaveViewAdapter();
    void setView(int position) override;

    // The two texts of a record's row.
    static QString titleText(const QJsonObject &record);
    static QString dateText(const QJsonObject &record);

    MiText *title() const { return _title; }
    MiText *date() const { return _date; }

private:
    MiText *_title = nullptr;
    MiText *_date = nullptr;
};
