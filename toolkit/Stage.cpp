#include "Stage.h"

#include "FrameSource.h"
#include "MiText.h"
#include "MiUI.h"
#include "ToolkitContext.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
// Items that never take a tap themselves, nor through their children.
bool passesPointer(const QGraphicsItem *item) {
    return dynamic_cast<const MiText *>(item) != nullptr ||
           item->type() == QGraphicsProxyWidget::Type;
}

// The topmost item under scenePos whose own painting holds it.
QGraphicsItem *hitItem(QGraphicsItem *item, const QPointF &scenePos, bool isRoot) {
    if (!item->isVisible() || passesPointer(item))
        return nullptr;
    const QPointF local = item->mapFromScene(scenePos);
    if ((item->flags() & QGraphicsItem::ItemClipsChildrenToShape) && !item->shape().contains(local))
        return nullptr;
    const QList<QGraphicsItem *> children = item->childItems(); // in stacking order
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        if (QGraphicsItem *hit = hitItem(*it, scenePos, false))
            return hit;
    if (isRoot)
        return nullptr;
    if (auto *ui = dynamic_cast<MiUI *>(item))
        return ui->shape().contains(local) ? item : nullptr;
    return item->contains(local) ? item : nullptr;
}

MiUI *nearestElement(QGraphicsItem *item) {
    for (; item; item = item->parentItem())
        if (auto *ui = dynamic_cast<MiUI *>(item))
            return ui;
    return nullptr;
}
} // namespace

Stage::Stage(QWidget *parent) : QGraphicsView(parent) {
    m_scene = new QGraphicsScene(this);
    // Scrolling moves whole panes of items every frame; keeping a spatial index of them up to
    // date costs more than the lookups it would save.
    m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    m_root = new QGraphicsRectItem();
    static_cast<QGraphicsRectItem *>(m_root)->setPen(Qt::NoPen);
    m_scene->addItem(m_root);
    m_scene->setBackgroundBrush(Qt::white);
    setScene(m_scene);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                   QPainter::TextAntialiasing);
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    // The scene's white background covers every pixel it repaints: the viewport need not fill
    // the region first, nor the backing store clear it.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    ToolkitContext &ctx = ToolkitContext::require();
    ctx.setStage(this);
    setStageSize(ctx.metrics().stageWidth, ctx.metrics().stageHeight);
}

Stage::~Stage() {
    if (auto *ctx = ToolkitContext::current(); ctx && ctx->stage() == this)
        ctx->setStage(nullptr);
    // Elements unregister from the stage as they go; let them find it gone first.
    setScene(nullptr);
    delete m_scene;
    m_scene = nullptr;
}

void Stage::setStageSize(int width, int height) {
    StageMetrics &m = ToolkitContext::require().metrics();
    m.stageWidth = width;
    m.stageHeight = height;
    m_scene->setSceneRect(0, 0, width, height);
    setSceneRect(0, 0, width, height);
    resize(width, height);
}

void Stage::putOnTop(QGraphicsItem *item) {
    if (!item || item == m_root)
        return;
    if (item->parentItem() == m_root)
        item->setParentItem(nullptr); // stays in the scene; re-adding restacks it last
    item->setParentItem(m_root);
}

void Stage::removeFromDisplay(QGraphicsItem *item) {
    if (!item)
        return;
    if (item->scene())
        item->scene()->removeItem(item);
    else
        item->setParentItem(nullptr);
}

bool Stage::isOnDisplay(const QGraphicsItem *item) const {
    for (; item; item = item->parentItem())
        if (item == m_root)
            return true;
    return false;
}

MiUI *Stage::targetAt(const QPointF &stagePos) const {
    return nearestElement(hitItem(m_root, stagePos, true));
}

FrameSource *Stage::frames() const {
    return ToolkitContext::require().frames();
}

qint64 Stage::now() const {
    return ToolkitContext::require().now();
}

void Stage::bubble(MiUI *target, MiEvent &e) {
    std::vector<QPointer<MiUI>> chain;
    for (QGraphicsItem *i = target; i; i = i->parentItem())
        if (auto *ui = dynamic_cast<MiUI *>(i))
            chain.emplace_back(ui);
    for (const QPointer<MiUI> &ui : chain) {
        if (!ui)
            continue;
        e.currentTarget = ui;
        dispatch(ui, e, ui);
        if (e.handled)
            break;
    }
}

void Stage::routePress(const QPointF &pos) {
    m_pointer = pos;
    m_pointerDown = true;
    ToolkitContext::require().metrics().pointerStart = pos;
    MiUI *target = targetAt(pos);
    m_pressTarget = target;
    QPointer<MiUI> guard(target);
    MiEvent e{MiEvent::MouseDown, target, nullptr, pos};
    dispatch(this, e);
    if (guard)
        bubble(guard, e);
}

void Stage::routeRelease(const QPointF &pos) {
    m_pointer = pos;
    m_pointerDown = false;
    ToolkitContext::require().metrics().pointerEnd = pos;
    QPointer<MiUI> target = targetAt(pos);
    MiEvent up{MiEvent::MouseUp, target, nullptr, pos};
    dispatch(this, up);
    if (target)
        bubble(target, up);

    // Elements holding both ends of the gesture get the click, deepest first.
    QPointer<MiUI> pressed = m_pressTarget;
    m_pressTarget.clear();
    if (!pressed || !target)
        return;
    std::vector<QGraphicsItem *> pressChain;
    for (QGraphicsItem *i = pressed; i; i = i->parentItem())
        pressChain.push_back(i);
    std::vector<QPointer<MiUI>> receivers;
    for (QGraphicsItem *i = target; i; i = i->parentItem())
        if (auto *ui = dynamic_cast<MiUI *>(i);
            ui && std::find(pressChain.begin(), pressChain.end(), i) != pressChain.end())
            receivers.emplace_back(ui);
    MiEvent click{MiEvent::Click, target, nullptr, pos};
    for (const QPointer<MiUI> &ui : receivers) {
        if (!ui)
            continue;
        click.target = target;
        click.currentTarget = ui;
        dispatch(ui, click, ui);
    }
}

void Stage::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        routePress(event->position());
    QGraphicsView::mousePressEvent(event);
}

void Stage::mouseDoubleClickEvent(QMouseEvent *event) {
    // A quick second tap is just another press to the routing.
    if (event->button() == Qt::LeftButton)
        routePress(event->position());
    QGraphicsView::mouseDoubleClickEvent(event);
}

void Stage::mouseMoveEvent(QMouseEvent *event) {
    m_pointer = event->position();
    QGraphicsView::mouseMoveEvent(event);
}

void Stage::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        routeRelease(event->position());
    QGraphicsView::mouseReleaseEvent(event);
}

namespace {
// Takes from uncovered what the opaque boxes of visible, fully opaque elements under item
// (within clip, scene coordinates) will paint over.
void takeOpaque(const QGraphicsItem *item, const QRectF &clip, QRegion &uncovered) {
    for (const QGraphicsItem *child : item->childItems()) {
        if (!child->isVisible() || child->opacity() < 1)
            continue;
        const QTransform toScene = child->sceneTransform();
        if (toScene.type() > QTransform::TxTranslate)
            continue;
        QRectF childClip = clip;
        if (child->flags() & QGraphicsItem::ItemClipsChildrenToShape)
            childClip &= toScene.mapRect(child->boundingRect());
        if (childClip.isEmpty())
            continue;
        if (child->type() == MiUI::Type) {
            const QRectF box =
                toScene.mapRect(static_cast<const MiUI *>(child)->opaqueBox()) & childClip;
            // Whole pixels inside the box only.
            const QPoint from(int(std::ceil(box.left())), int(std::ceil(box.top())));
            const QPoint to(int(std::floor(box.right())) - 1, int(std::floor(box.bottom())) - 1);
            if (!box.isEmpty() && to.x() >= from.x() && to.y() >= from.y())
                uncovered -= QRect(from, to);
            if (uncovered.isEmpty())
                return;
        }
        takeOpaque(child, childClip, uncovered);
        if (uncovered.isEmpty())
            return;
    }
}
} // namespace

void Stage::drawBackground(QPainter *painter, const QRectF &rect) {
    // Screens and list rows are opaque boxes: filling the background under them first would
    // write every pixel of a frame twice.
    QRegion uncovered(rect.toAlignedRect());
    takeOpaque(m_root, rect, uncovered);
    for (const QRect &r : uncovered)
        painter->fillRect(r, m_scene->backgroundBrush());
}

void Stage::wheelEvent(QWheelEvent *event) {
    // Content moves with the fingers on a touchpad; a mouse wheel moves it by notches, which
    // the scroll view turns into pixels (it knows its height).
    const QPoint pixels = event->pixelDelta();
    const QPointF pos = event->position();
    MiEvent e{MiEvent::Wheel, targetAt(pos), nullptr, pos};
    if (pixels.y() != 0)
        e.wheelPixels = pixels.y();
    else
        e.wheelNotches = event->angleDelta().y() / 120.0;
    if (e.target) {
        QPointer<MiUI> guard(e.target);
        bubble(guard, e);
    }
    event->accept();
}

void Stage::wheel(const QPointF &stagePos, int angleDelta, int pixelDelta) {
    const QPointF global = viewport()->mapToGlobal(stagePos);
    QWheelEvent event(stagePos, global, QPoint(0, pixelDelta), QPoint(0, angleDelta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport(), &event);
}

void Stage::sendMouse(QEvent::Type type, const QPointF &stagePos, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
    // The view shows the scene unscaled from (0, 0), so stage and viewport coordinates agree.
    const QPointF global = viewport()->mapToGlobal(stagePos);
    QMouseEvent event(type, stagePos, stagePos, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &event);
}

void Stage::press(const QPointF &stagePos) {
    sendMouse(QEvent::MouseButtonPress, stagePos, Qt::LeftButton, Qt::LeftButton);
}

void Stage::move(const QPointF &stagePos) {
    sendMouse(QEvent::MouseMove, stagePos, Qt::NoButton,
              m_pointerDown ? Qt::LeftButton : Qt::NoButton);
}

void Stage::release(const QPointF &stagePos) {
    sendMouse(QEvent::MouseButtonRelease, stagePos, Qt::LeftButton, Qt::NoButton);
}

void Stage::tap(const QPointF &stagePos) {
    press(stagePos);
    release(stagePos);
}

void Stage::drag(const QPointF &from, const QPointF &to, int steps) {
    press(from);
    steps = qMax(1, steps);
    for (int i = 1; i <= steps; ++i)
        move(from + (to - from) * (double(i) / steps));
    release(to);
}

QImage Stage::grabImage() {
    return grab().toImage();
}
