#pragma once

#include "shell/BaseDialog.h"

#include <QDate>
#include <QHash>

class MiText;

// A date picker with year, month and day columns, each with an arrow above (back) and below
// (forward), and "确定". It opens on today at every showing. The counters are free integers
// and the shown date is their calendar normalisation (month 12 is January of the next year,
// day 0 the last day of the month before). Reports selectedFunc({year, month 1-12, day}).
class SelectCalendarDialog : public BaseDialog {
    Q_OBJECT
public:
    SelectCalendarDialog();

    void init() override;

    // The shown date.
    QDate date() const { return _date; }
    int yearCounter() const { return _year; }
    int monthCounter() const { return _month; }
    int dayCounter() const { return _day; }
    MiText *yearText() const { return _yearText; }
    MiText *monthText() const { return _monthText; }
    MiText *dayText() const { return _dayText; }
    // The arrow named "up1" ... "down3", and the confirm button.
    MiUI *arrow(const QString &name) const;
    MiUI *confirmButton() const { return m_confirm; }

    // The date a set of counters denotes.
    static QDate normalise(int year, int month0, int day);

private:
    MiText *addColumn(double left, double width, int index, const QString &unit);
    void onArrow(MiEvent &e);
    void onConfirm(MiEvent &e);
    void showValues();

    MiText *_yearText = nullptr;
    MiText *_monthText = nullptr;
    MiText *_dayText = nullptr;
    QDate _date;
    int _year = 0;
    int _month = 0;
    int _day = 0;
    MiUI *m_confirm = nullptr;
    QHash<QString, MiUI *> m_arrows;
};
