/*
 * Stacks a letter heading over a pane of rows, with the pane's current height doubling as the
 * position of the next row.
 */
#include "PhoneCell1UI.h"

#include "PhoneCell2UI.h"
#include "toolkit/MiText.h"
#include "toolkit/Palette.h"
#include "toolkit/ToolkitContext.h"

namespace {
constexpr double TitleHeight = 0.04;
}

PhoneCell1UI::PhoneCell1UI(QGraphicsItem *parent) : MiUI(1, TitleHeight, -1, -1, 1, 0, 1, parent) {
    _title = addText("", 0.036, Palette::TextMid);
    _title->setLocationX(0.04);
    _title->setVerticalCenter();
    _pane = addUI(1, 0);
    _pane->setLocationY(TitleHeight);
    markPart(_title);
    markPart(_pane);
}

void PhoneCell1UI::changeTitle(const QString &key) {
    _title->setText(key);
    _title->setVerticalCenter();
}

QString PhoneCell1UI::title() const {
    return _title->text();
}

void PhoneCell1UI::addList(PhoneCell2UI *row) {
    // The row is placed before the pane grows: after two rows of height h the third lands at y =
    // 2h.
    row->setPos(0, _pane->height());
    _pane->addChild(row);
    _pane->setSize(_pane->width(), _pane->height() + row->height());
    setSize(width(), height() + row->height());
    _rows.push_back(row);
}

void PhoneCell1UI::clear() {
    _pane->clear();
    // The heights must shrink as well, or the next addList would place its row below the space of
    // the old ones.
    _pane->setSize(_pane->width(), 0);
    setSize(width(), Mi::calH(TitleHeight));
    _rows.clear();
}
