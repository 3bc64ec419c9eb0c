#pragma once

#include "shell/BaseActivity.h"

#include <QDate>
#include <QJsonArray>

class DateStripUI;
class MiListView;
class MiText;

// One day of the per-day result: its absent children, with arrows that step through the
// days of the same result (no request is sent; a day without a record shows none).
class AbSenceResultDetailActivity : public BaseActivity {
    Q_OBJECT
public:
    AbSenceResultDetailActivity();
    void init() override;

    // The absent children of the day in the result's records: its info as a list, none when
    // the result has no record of that day.
    static QJsonArray dayEntries(const QJsonArray &records, const QDate &day);

    QDate date() const { return _date; }
    DateStripUI *dateStrip() const { return _strip; }
    MiText *captionText() const;
    MiListView *listView() const { return _list; }

private:
    void showDay(const QDate &day, const QJsonArray &entries);

    QDate _date;
    QJsonArray m_records;
    MiUI *_caption = nullptr;
    DateStripUI *_strip = nullptr;
    MiListView *_list = nullptr;
};
