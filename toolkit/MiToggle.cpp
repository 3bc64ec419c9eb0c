/*
 * Shows one of two pictures for _checked and inverts it on a tap, with onTap and outside callers
 * both going through setChecked.
 */
#include "MiToggle.h"

#include "MiImage.h"
#include "ToolkitContext.h"

MiToggle::MiToggle(double w, double h, QString offPicture, QString onPicture, QGraphicsItem *parent)
    : MiUI(w, h, -1, -1, 1, 0, 1, parent), m_off(std::move(offPicture)),
      m_on(std::move(onPicture)) {
    _img = addImage(w, h, MiImage::FitWidth);
    // Marked so that clear() leaves it in place and _img stays valid.
    markPart(_img);
    showState();
    setButtonMode(true);
    // Its own listener, so clickFunc stays free for the owner.
    addEvent(MiEvent::Click, this, &MiToggle::onTap);
}

void MiToggle::setChecked(bool b, bool callback) {
    _checked = b;
    showState();
    if (callback && checkedFunc) {
        // A copy, since the callback may replace checkedFunc or destroy this element.
        auto func = checkedFunc;
        func(b);
    }
}

void MiToggle::onTap(MiEvent &) {
    if (!Mi::isMove())
        setChecked(!_checked, true);
}

void MiToggle::showState() {
    _img->setDrawable(_checked ? m_on : m_off);
    _img->setVerticalCenter();
}
