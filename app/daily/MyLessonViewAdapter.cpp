/*
 * Draws one timetable row as two bordered cells that are built once in the constructor. setView()
 * then fills them from the row object at the given position, taking the slot's title from the row
 * itself and the lesson's title from its nested content.
 */
#include "MyLessonViewAdapter.h"

#include "shell/JsonFields.h"

#include "toolkit/MiText.h"

#include <QRandomGenerator>

namespace {
constexpr double kRowHeight = 0.09;
constexpr double kCellHeight = 0.075;
constexpr double kMargin = 0.03;
constexpr double kTextSize = 0.038;
} // namespace

MyLessonViewAdapter::MyLessonViewAdapter() : MiViewAdapter(1, kRowHeight) {
    _left = addUI(0.3, kCellHeight, Palette::None, Palette::Border);
    _left->setLocationX(kMargin);
    _left->setVerticalCenter();
    _title = _left->addText(QString(), kTextSize, Palette::TextMid);
    _title->setAutoSize(false);
    _title->setSize(0.3, kTextSize * 1.4);
    _title->setAlign(Qt::AlignHCenter);
    _title->setVerticalCenter();

    // The left cell ends at 0.03 + 0.3 = 0.33 and this one runs from 0.37 to 0.97, which leaves a
    // gap of 0.04. Inside it the text is 0.56 wide with 0.02 free on both sides.
    _right = addUI(0.6, kCellHeight, Palette::None, Palette::Border);
    _right->setToParentRight(-kMargin);
    _right->setVerticalCenter();
    _lesson = _right->addText(QString(), kTextSize, Palette::TextMid);
    _lesson->setAutoSize(false);
    _lesson->setSize(0.56, kTextSize * 1.4);
    _lesson->setLocationX(0.02);
    _lesson->setVerticalCenter();
}

// Sets the background in both cases, so a cell coloured for an earlier row does not keep its
// colour when it is filled with a text entry.
void MyLessonViewAdapter::setView(int position) {
    const QJsonObject row = getData().at(position).toObject();
    const QJsonObject content = row.value(QStringLiteral("content")).toObject();
    _title->setText(JsonFields::text(row, "title"));
    _lesson->setText(JsonFields::text(content, "title"));
    // A linked lesson stands out in one of the colours, each as likely, drawn again at every
    // drawing.
    if (JsonFields::integer(content, "id") > 0)
        _right->setBackground(
            FillColours[QRandomGenerator::global()->bounded(int(FillColours.size()))]);
    else
        _right->setBackground(Palette::None);
}
