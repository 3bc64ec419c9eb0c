#include "MiScrollView.h"

#include "FrameSource.h"
#include "MiScrollBar.h"
#include "Stage.h"
#include "ToolkitContext.h"
#include "ToolkitLog.h"

MiScrollView::MiScrollView(double w, double h, QGraphicsItem *parent)
    : MiUI(w, h, Palette::HotZone, -1, 1, 0, 0, parent) {
    // The invisible fill makes the whole window take presses and is also the clip.
    setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    _mask = QRectF(0, 0, width(), height());
    _pane = addChild(new MiUI(w, h));
    markPart(_pane);
    _scrollBar = addChild(new MiScrollBar());
    markPart(_scrollBar);
    resetHeight();
    addEvent(MiEvent::MouseDown, this, &MiScrollView::onPress);
}

MiScrollView::~MiScrollView() {
    stopFrames();
}

void MiScrollView::add(QGraphicsItem *content) {
    if (!content)
        return;
    _pane->addChildItem(content);
    content->setY(_contentHeight);
    _contentHeight += heightOf(content);
    resetHeight();
}

void MiScrollView::clear() {
    _pane->clear();
    _contentHeight = 0;
    resetHeight();
}

void MiScrollView::removeContent(QGraphicsItem *content) {
    _pane->removeChild(content);
}

void MiScrollView::resetContentHeight(qreal h) {
    _contentHeight = h;
    resetHeight();
}

void MiScrollView::resetHeight() {
    _scrollBar->contentWidth = width();
    _scrollBar->contentHeight = _contentHeight;
    _scrollBar->parentWidth = width();
    _scrollBar->parentHeight = height();
}

qreal MiScrollView::scrollY() const {
    return _pane->y();
}

void MiScrollView::setOrginY() {
    _speedY = 0;
    _pane->setY(0);
}

void MiScrollView::setToBottom() {
    _speedY = 0;
    _pane->setY(_contentHeight > height() ? height() - _contentHeight : 0);
}

qreal MiScrollView::pointerY() const {
    Stage *stage = Mi::stage();
    return stage ? stage->pointerPos().y() : _startY;
}

void MiScrollView::onPress(MiEvent &e) {
    _startY = e.stagePos.y();
    _startTime = ToolkitContext::require().now();
    _offsetY = _startY - _pane->y();
    _fllowMouse = true;
    _speedY = 0;
    _reload = false;
    if (Stage *stage = Mi::stage())
        stage->addEvent(MiEvent::MouseUp, this, &MiScrollView::onRelease);
    startFrames();
}

void MiScrollView::onRelease(MiEvent &e) {
    if (Stage *stage = Mi::stage())
        stage->removeEvent(MiEvent::MouseUp, this, &MiScrollView::onRelease);
    _endY = e.stagePos.y();
    _endTime = ToolkitContext::require().now();
    const double duration = double(_endTime - _startTime);
    _directionY = _endY <= _startY ? QStringLiteral("up") : QStringLiteral("down");
    // The distance moved per 20 ms of the drag becomes pixels per frame.
    _speedY = duration > 0 ? (_endY - _startY) / (duration / 20.0) : 0;
    _offsetY = 0;
    _fllowMouse = false;
    keepInBounds();
    updateBar();
    if (_reload) {
        _reload = false;
        qCDebug(lcToolkit).noquote() << "重新加载了";
        if (reloadFunc) {
            auto func = reloadFunc; // the owner may replace it or rebuild the list
            func();
        }
    }
}

void MiScrollView::onFrame() {
    if (_fllowMouse) {
        // The content follows the finger without limit, past either end.
        _pane->setY(pointerY() - _offsetY);
        updateBar();
        if (_pane->y() >= height() * ReloadShare)
            _reload = true;
        return;
    }
    if (qAbs(_speedY) < MinSpeed)
        _speedY = 0;
    if (_speedY == 0) {
        _scrollBar->clear();
        stopFrames();
        return;
    }
    _pane->setY(_pane->y() + _speedY);
    _speedY += _directionY == QLatin1String("up") ? 1 : -1;
    keepInBounds();
    updateBar();
}

void MiScrollView::keepInBounds() {
    const qreal H = height();
    const qreal y = _pane->y();
    if (_contentHeight <= H) {
        _speedY = 0;
        _pane->setY(0);
    } else if (y + _contentHeight <= H) {
        _speedY = 0;
        _pane->setY(H - _contentHeight);
    } else if (y >= 0) {
        _speedY = 0;
        _pane->setY(0);
    }
}

void MiScrollView::updateBar() {
    _scrollBar->update(_pane->y());
}

void MiScrollView::startFrames() {
    if (m_listening)
        return;
    m_listening = true;
    connect(ToolkitContext::require().frames(), &FrameSource::frame, this, &MiScrollView::onFrame);
}

void MiScrollView::stopFrames() {
    if (!m_listening)
        return;
    m_listening = false;
    if (ToolkitContext *ctx = ToolkitContext::current())
        disconnect(ctx->frames(), &FrameSource::frame, this, &MiScrollView::onFrame);
}
