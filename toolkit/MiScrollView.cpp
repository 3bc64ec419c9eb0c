#include "MiScrollView.h"

#include "FrameSource.h"
#include "MiScrollBar.h"
#include "Stage.h"
#include "ToolkitContext.h"
#include "ToolkitLog.h"

#include <algorithm>
#include <limits>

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
    addEvent(MiEvent::Wheel, this, &MiScrollView::onWheel);
}

MiScrollView::~MiScrollView() {
    stopFrames();
}

void MiScrollView::add(QGraphicsItem *content) {
    if (!content)
        return;
    invalidateOrder();
    _pane->addChildItem(content);
    content->setY(_contentHeight);
    _contentHeight += heightOf(content);
    resetHeight();
}

void MiScrollView::clear() {
    invalidateOrder();
    uncullAll(); // kept elements leave the pane as visible as they came
    _pane->clear();
    _contentHeight = 0;
    resetHeight();
}

void MiScrollView::removeContent(QGraphicsItem *content) {
    invalidateOrder();
    if (m_culled.remove(content))
        content->setVisible(true);
    _pane->removeChild(content);
}

void MiScrollView::setContentVisible(QGraphicsItem *content, bool visible) {
    if (!content)
        return;
    // A hidden element stays hidden when it scrolls back in; a shown one is culled as usual.
    m_culled.remove(content);
    content->setVisible(visible);
}

void MiScrollView::resetContentHeight(qreal h) {
    invalidateOrder(); // owners call this after laying their content out again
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
    cullContent();
}

void MiScrollView::setToBottom() {
    _speedY = 0;
    _pane->setY(_contentHeight > height() ? height() - _contentHeight : 0);
    cullContent();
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

void MiScrollView::onWheel(MiEvent &e) {
    // Content that fits has nowhere to go: an outer view may scroll instead.
    if (_fllowMouse || _contentHeight <= height())
        return;
    const qreal step =
        e.wheelPixels != 0 ? e.wheelPixels : e.wheelNotches * height() * Stage::WheelNotchShare;
    _speedY = 0;
    _pane->setY(_pane->y() + step);
    keepInBounds();
    updateBar();
    _scrollBar->clear(); // the thumb shows, then fades as after a drag
    e.handled = true;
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
    cullContent();
    _scrollBar->update(_pane->y());
}

void MiScrollView::invalidateOrder() {
    // The next culling sorts the content again and shows or hides only what changes side:
    // showing everything first and hiding most of it again cost a whole list per redraw.
    m_orderValid = false;
    m_order.clear();
}

void MiScrollView::uncullAll() {
    // Only items still on the pane are touched: an owner may have deleted one meanwhile.
    const QList<QGraphicsItem *> children = _pane->childItems();
    for (QGraphicsItem *item : children)
        if (m_culled.remove(item))
            item->setVisible(true);
    m_culled.clear();
}

void MiScrollView::cullContent() {
    const QList<QGraphicsItem *> children = _pane->childItems(); // shared, not copied
    if (m_orderValid && children.size() != m_childCount)
        invalidateOrder();
    if (!m_orderValid) {
        // Elements culled earlier and since taken off (or deleted) are forgotten.
        QSet<QGraphicsItem *> present;
        for (QGraphicsItem *item : children)
            if (m_culled.contains(item))
                present.insert(item);
        m_culled = std::move(present);
        m_order.clear();
        m_order.reserve(size_t(children.size()));
        for (QGraphicsItem *item : children)
            m_order.push_back({item, item->y(), item->y() + heightOf(item), 0});
        std::stable_sort(m_order.begin(), m_order.end(),
                         [](const Placed &a, const Placed &b) { return a.y < b.y; });
        qreal running = -std::numeric_limits<qreal>::infinity();
        for (Placed &p : m_order)
            p.maxBottom = running = qMax(running, p.bottom);
        m_childCount = children.size();
        m_shownFrom = 0;
        m_shownTo = m_order.size();
        m_orderValid = true;
    }
    const qreal top = -_pane->y();
    const qreal bottom = top + height();
    // Before from every element ends above the window; from to on every one starts below.
    const auto from =
        size_t(std::partition_point(m_order.begin(), m_order.end(),
                                    [top](const Placed &p) { return p.maxBottom <= top; }) -
               m_order.begin());
    const auto to =
        size_t(std::partition_point(m_order.begin(), m_order.end(),
                                    [bottom](const Placed &p) { return p.y < bottom; }) -
               m_order.begin());
    auto show = [this](const Placed &p, bool in) {
        if (in) {
            if (m_culled.remove(p.item))
                p.item->setVisible(true);
        } else if (p.item->isVisible()) {
            m_culled.insert(p.item);
            p.item->setVisible(false);
        }
    };
    // What was shown last time and now lies outside goes; what is inside is checked.
    for (size_t i = m_shownFrom; i < m_shownTo; ++i)
        if (i < from || i >= to)
            show(m_order[i], false);
    for (size_t i = from; i < qMax(from, to); ++i)
        show(m_order[i], m_order[i].bottom > top);
    m_shownFrom = from;
    m_shownTo = qMax(from, to);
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
