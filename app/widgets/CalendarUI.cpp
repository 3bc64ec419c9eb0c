/*
 * Builds a month grid of reusable cells and refills it whenever the month changes. The constructor
 * lays out header and cells; the days stay blank until init() or an arrow calls showMonth(), which
 * stores the month, redraws the days and, in attendance mode, requests the absence counts. _days
 * maps a cell's index to its day, with 0 for a leading blank, and showCounts() uses the same
 * mapping to find the cell for each count. A tap is turned back into a day through the cell's
 * name.
 */
#include "CalendarUI.h"

#include "DateStripUI.h"
#include "shell/Styles.h"

#include "net/api/AttendanceApi.h"
#include "shell/CommonFunc.h"
#include "shell/DataManager.h"
#include "shell/Global.h"

#include "toolkit/MiImage.h"
#include "toolkit/MiText.h"

#include <QGraphicsPathItem>
#include <QJsonArray>
#include <QPen>

namespace {
constexpr double kHeaderH = 0.08;
constexpr double kColumn = 1.0 / 7;
const QStringList kWeek = {QStringLiteral("日"), QStringLiteral("一"), QStringLiteral("二"),
                           QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五"),
                           QStringLiteral("六")};

// The row height as a height fraction, so that cells are squares on screen.
double rowFraction() {
    // On a stage of 700 x 1000 this gives 0.1, so a row is 100 pixels high, as wide as a column
    // (700 / 7).
    return kColumn * Global::stageWidth() / Global::stageHeight();
}

QString dayKey(int year, int month, int day) {
    return QStringLiteral("%1-%2-%3")
        .arg(year)
        .arg(CommonFunc::add0Num(month), CommonFunc::add0Num(day));
}

// rows as the server sends it: a number, or sometimes a decimal text.
int absentCount(const QJsonValue &rows) {
    // QJsonValue::toInt() gives 0 for a text, so texts are converted separately. One that is no
    // whole number also counts as 0.
    if (rows.isString())
        return rows.toString().trimmed().toInt();
    return rows.toInt();
}
} // namespace

CalendarUI::CalendarUI(int type, QGraphicsItem *parent)
    : MiUI(1, 0.1, Palette::White, -1, 1, 0, 1, parent), _type(type) {
    buildHeader();
    buildGrid();
}

void CalendarUI::buildHeader() {
    m_strip = addChild(new DateStripUI(kHeaderH));
    m_strip->prevFunc = [this] {
        // January steps back into December of the year before: 2016, 1 becomes 2015, 12. Both
        // arguments are worked out before showMonth() changes _year and _month.
        showMonth(_month == 1 ? _year - 1 : _year, _month == 1 ? 12 : _month - 1);
    };
    m_strip->nextFunc = [this] {
        showMonth(_month == 12 ? _year + 1 : _year, _month == 12 ? 1 : _month + 1);
    };
    _titleText = m_strip->titleText();
    m_prev = m_strip->prevArrow();
    m_next = m_strip->nextArrow();
}

void CalendarUI::buildGrid() {
    const double r = rowFraction();
    m_grid = addUI(1, 7 * r, Palette::White, Palette::Border);
    m_grid->setLocationY(kHeaderH);

    QPainterPath lines;
    // Seven lines each way draw the left and top edges and the inner divisions; the right and
    // bottom edges are left to the grid's own border.
    for (int i = 0; i <= 6; ++i) {
        const qreal x = Global::calW(i * kColumn);
        const qreal y = Global::calH(i * r);
        lines.moveTo(x, 0);
        lines.lineTo(x, m_grid->height());
        lines.moveTo(0, y);
        lines.lineTo(m_grid->width(), y);
    }
    auto *path = new QGraphicsPathItem(lines, m_grid);
    path->setPen(QPen(QColor(0xCC, 0xCC, 0xCC), 1));

    for (int j = 0; j < 7; ++j) {
        MiUI *head = m_grid->addUI(kColumn, r);
        head->setLocationX(j * kColumn);
        MiText *label = head->addText(kWeek.at(j), 0.05, Palette::TextLight);
        label->setHorizontalCenter();
        label->setVerticalCenter();
    }

    for (int k = 0; k < 6; ++k) {
        for (int j = 0; j < 7; ++j) {
            MiUI *cell = Styles::hotZone(m_grid, kColumn, r);
            cell->setX(j * cell->width());
            // Row 0 holds the week header, so week k sits in row 1 + k.
            cell->setY((1 + k) * cell->height() + Global::calH(0.01));
            MiText *number = cell->addText(QString(), 0.05, Palette::TextMid);
            number->setAutoSize(false);
            number->setSize(kColumn, r / 2);
            number->setAlign(QStringLiteral("center"));
            number->setHorizontalCenter();
            MiText *tip = cell->addText(QString(), 0.03, Palette::Accent);
            tip->setAutoSize(false);
            tip->setSize(kColumn, r);
            tip->setAlign(QStringLiteral("center"));
            tip->setHorizontalCenter();
            tip->setY(cell->height() / 2);
            cell->clickFunc = [this](MiEvent &e) { onCellClick(e); };
            // The three lists grow in step, so index k * 7 + j means the same cell in each: the
            // Tuesday of the second week (k = 1, j = 2) is 9.
            _cellUis << cell;
            _cellTxts << number;
            _cellTipTxts << tip;
        }
    }
}

qreal CalendarUI::gridBottom() const {
    return m_grid->y() + m_grid->height();
}

void CalendarUI::init() {
    const QDate now = CommonFunc::today();
    showMonth(now.year(), now.month());
}

void CalendarUI::showMonth(int year, int month) {
    _year = year;
    _month = month;
    // Drawn before the request, because showCounts() relies on the _days filled here.
    drawMonth();
    if (_type == Attendance)
        load();
    else
        m_loads.invalidate(); // an answer still on its way belongs to another month
}

void CalendarUI::drawMonth() {
    const QDate first(_year, _month, 1);
    // The remainder turns Sunday's 7 into 0, matching the first column. 1 September 2015 is a
    // Tuesday, so 2 cells stay blank and day 1 lands in cell 2.
    const int blanks = first.dayOfWeek() % 7; // Qt counts Monday 1 ... Sunday 7
    const int count = first.daysInMonth();
    // fill() also resizes the list to the blanks, which drops the days of the month shown before.
    _days.fill(0, blanks);
    for (int d = 1; d <= count; ++d)
        _days << d;

    const QDate now = CommonFunc::today();
    // Every cell is reset first, since the new month may not use those the last one did. The empty
    // name also makes a tap on an unused cell count for nothing.
    for (int i = 0; i < Cells; ++i) {
        MiUI *cell = _cellUis.at(i);
        cell->setButtonMode(false);
        cell->setName(QString());
        _cellTxts.at(i)->setColor(Palette::TextMid);
        _cellTxts.at(i)->setText(QString());
        _cellTipTxts.at(i)->setText(QString());
    }
    // At most 6 blanks and 31 days make 37 entries, which fit the 42 cells.
    for (int i = 0; i < _days.size() && i < Cells; ++i) {
        const int day = _days.at(i);
        if (day <= 0)
            continue;
        MiUI *cell = _cellUis.at(i);
        _cellTxts.at(i)->setText(QString::number(day));
        cell->setButtonMode(true);
        // onCellClick() reads the day back from this name, so the two must keep the same format.
        cell->setName(QStringLiteral("cell_%1").arg(day));
        if (QDate(_year, _month, day) == now)
            _cellTxts.at(i)->setColor(Palette::Accent);
    }
    _titleText->setText(QStringLiteral("%1年%2月").arg(_year).arg(_month));
}

void CalendarUI::load() {
    // The answer comes later, so the callback gets its own copies of the month that was asked for.
    const int year = _year;
    const int month = _month;
    const QDate first(year, month, 1);
    // Only the month shown last may fill the cells.
    AttendanceApi::getDaistat(Global::v_selectedSchool(), Global::v_selectedClass(),
                              AttendanceApi::PerDay, dayKey(year, month, 1),
                              dayKey(year, month, first.daysInMonth()))
        .send(m_loads.next(this), [this, year, month](const ApiAnswer<ApiList<AbsenceStat>> &a) {
            // The day records are kept with each day's children as a list, in the order
            // the answer gives them.
            if (!a.failed())
                showCounts(AbsenceStat::toJson(a->items), year, month);
        });
}

void CalendarUI::showCounts(const QJsonArray &rows, int year, int month) {
    DataManager::attendanceData() = rows;
    for (int i = 0; i < _days.size() && i < Cells; ++i) {
        const int day = _days.at(i);
        if (day <= 0)
            continue;
        // drawMonth() has emptied the tips, so a day without a record, or with a count of 0, stays
        // without one.
        const auto record = DataManager::getAttendanceData(dayKey(year, month, day));
        if (!record)
            continue;
        const int absent = absentCount(record->value(QStringLiteral("rows")));
        if (absent > 0)
            _cellTipTxts.at(i)->setText(QString::number(absent) + QStringLiteral("人缺勤"));
    }
}

void CalendarUI::onCellClick(MiEvent &e) {
    bool ok = false;
    // "cell_12" yields "12"; the empty name of a blank cell yields no number, and ok stays false.
    const int day = e.currentName().section(QLatin1Char('_'), 1).toInt(&ok);
    if (ok && cellClickFunc) {
        // The call runs on a copy, so a handler that replaces cellClickFunc or deletes the
        // calendar does not destroy the function while it is running.
        auto func = cellClickFunc;
        func(day);
    }
}
