#pragma once

#include "shell/ApiGuard.h"
#include "toolkit/MiUI.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QVector>
#include <functional>

class DateStripUI;
class MiText;

// A month grid: the title "2015年9月" between previous and next arrows, a week header
// starting on Sunday and 6 x 7 square day cells; today's number in the accent colour. In
// attendance mode (type 1) it loads the month's absences ("getDaistat") and writes
// "3人缺勤" under the days that have some. A tap on a day calls cellClickFunc(day).
class CalendarUI : public MiUI {
    Q_OBJECT
public:
    static constexpr int Attendance = 1;
    static constexpr int Cells = 42;

    explicit CalendarUI(int type = 0, QGraphicsItem *parent = nullptr);

    // Shows the current month and, in attendance mode, loads it.
    void init();
    int getYear() const { return _year; }
    int getMonth() const { return _month; }

    std::function<void(int day)> cellClickFunc;

    // For owners and tests: the parts as they are shown.
    const QVector<int> &days() const { return _days; }
    MiUI *cell(int i) const { return _cellUis.value(i); }
    MiText *cellText(int i) const { return _cellTxts.value(i); }
    MiText *cellTipText(int i) const { return _cellTipTxts.value(i); }
    MiText *titleText() const { return _titleText; }
    MiUI *prevArrow() const { return m_prev; }
    MiUI *nextArrow() const { return m_next; }
    // Below the logical box: the grid's bottom edge in local pixels.
    qreal gridBottom() const;

private:
    void buildHeader();
    void buildGrid();
    void showMonth(int year, int month);
    void drawMonth();
    void load();
    void showCounts(const QJsonArray &rows, int year, int month);
    void onCellClick(MiEvent &e);

    int _year = 0;
    int _month = 0;
    MiText *_titleText = nullptr;
    int _type = 0;
    QVector<int> _days;
    QVector<MiUI *> _cellUis;
    QVector<MiText *> _cellTxts;
    QVector<MiText *> _cellTipTxts;
    MiUI *m_prev = nullptr;
    MiUI *m_next = nullptr;
    MiUI *m_grid = nullptr;
    DateStripUI *m_strip = nullptr;
    // Answers for a month no longer shown are dropped.
    ApiGeneration m_loads;
};
