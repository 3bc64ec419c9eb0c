/*
 * Draws a box with optional fill and border, and gives it child management and button behaviour.
 * Setters change the working fields, and update() copies them into m_painted, the snapshot that
 * bounds, hit shape and painting read, so these three agree with each other. Children are ordinary
 * graphics items; clear() decides by two marks whether each stays, is detached or is deleted. In
 * button mode, a press dims the element and waits on the stage for the release, while a click runs
 * clickFunc.
 */
#include "MiUI.h"

#include "MiButton.h"
#include "MiCheckBox.h"
#include "MiImage.h"
#include "MiText.h"
#include "MiTextInput.h"
#include "Stage.h"
#include "ToolkitContext.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPainterPathStroker>

namespace {
// QGraphicsItem::data keys of the "kept" and "part" marks.
constexpr int kKeptKey = 0x4D694B;
constexpr int kPartKey = 0x4D6950;

QColor rgb(int color, qreal alpha = 1) {
    QColor c = QColor::fromRgb(QRgb(0xFF000000u | unsigned(color & 0xFFFFFF)));
    c.setAlphaF(float(qBound(0.0, alpha, 1.0)));
    return c;
}
} // namespace

// Sizes and ellipse are fractions here and become pixels through calW and calH; setSize and
// setBorder take pixels directly.
MiUI::MiUI(double w, double h, int bgColor, int borderColor, int borderThickness, double ellipse,
           double bgAlpha, QGraphicsItem *parent)
    : QGraphicsObject(parent), wf(w), hf(h), _w(Mi::calW(w)), _h(Mi::calH(h)),
      _bgColor(bgColor < 0 ? -1 : bgColor), _borderColor(borderColor < 0 ? -1 : borderColor),
      _borderThickness(borderThickness), _ellipse(Mi::calW(ellipse)), _bgAlpha(bgAlpha) {
    // Qt's own mouse delivery is left to embedded inputs; taps are routed by the Stage.
    setAcceptedMouseButtons(Qt::NoButton);
    update();
}

MiUI::~MiUI() {
    // At shutdown the context or its stage may already be gone, and there is then nothing to
    // unregister from.
    if (auto *ctx = ToolkitContext::current(); ctx && ctx->stage())
        ctx->stage()->removeEventsOf(this);
}

void MiUI::update() {
    // Must come before m_painted changes, because boundingRect() reads it and the scene needs the
    // old bounds to erase.
    prepareGeometryChange();
    m_painted = {_w, _h, _bgColor, _borderColor, _borderThickness, _ellipse, _bgAlpha};
    QGraphicsObject::update();
}

// Changes nothing on screen until update() runs: a 100 wide box set to 200 keeps bounds, hits and
// drawing at 100 until then.
void MiUI::setSize(qreal w, qreal h) {
    _w = w;
    _h = h;
}

void MiUI::setBackground(int color) {
    _bgColor = color < 0 ? -1 : color;
    update();
}

void MiUI::setBorderColor(int color) {
    _borderColor = color < 0 ? -1 : color;
    update();
}

void MiUI::setBorder(int color, int thickness, qreal ellipse) {
    _borderColor = color < 0 ? -1 : color;
    _borderThickness = thickness;
    _ellipse = ellipse;
    update();
}

QRectF MiUI::paintedRect() const {
    return QRectF(0, 0, m_painted.w, m_painted.h);
}

// Empty unless the fill covers each pixel of the box: a missing fill, an alpha of 0.99 or a
// rounded corner is enough to rule it out.
QRectF MiUI::opaqueBox() const {
    if (m_painted.bg < 0 || m_painted.alpha < 1 || m_painted.ellipse > 0)
        return {};
    return paintedRect();
}

QRectF MiUI::boundingRect() const {
    if (!paintsSomething())
        return {};
    // A rounded border is centred on the edge, so half of it lies outside: thickness 4 turns a 100
    // x 50 box into 104 x 54 from (-2, -2).
    const qreal half = m_painted.border >= 0 ? qMax(1, m_painted.thickness) / 2.0 : 0;
    return paintedRect().adjusted(-half, -half, half, half);
}

QPainterPath MiUI::shape() const {
    QPainterPath path;
    if (!paintsSomething())
        return path;
    if (m_painted.ellipse > 0)
        path.addRoundedRect(paintedRect(), m_painted.ellipse / 2, m_painted.ellipse / 2);
    else
        path.addRect(paintedRect());
    if (m_painted.border < 0)
        return path;
    QPainterPathStroker stroker;
    stroker.setWidth(qMax(1, m_painted.thickness));
    QPainterPath line = stroker.createStroke(path);
    // Without a fill only the border line takes hits; the area inside it is not part of the shape.
    return m_painted.bg >= 0 ? path.united(line) : line;
}

void MiUI::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) {
    if (!paintsSomething())
        return;
    // An invisible fill (a tap target) still counts as painted for hits, but draws nothing:
    // blending a transparent colour over a whole scroll window each frame is pure cost.
    const bool fills = m_painted.bg >= 0 && m_painted.alpha > 0;
    if (!fills && m_painted.border < 0)
        return;
    const QRectF box = paintedRect();
    if (m_painted.ellipse <= 0) {
        // A square box: filled rectangles, the raster engine's fast path. A stroked,
        // smoothed rectangle costs several times as much, and boxes are most of a list's
        // pixels. The border lies just inside the box, so that a box as wide as its list
        // (or its clip) keeps all four sides.
        painter->setRenderHint(QPainter::Antialiasing, false);
        if (fills)
            painter->fillRect(box, rgb(m_painted.bg, m_painted.alpha));
        if (m_painted.border >= 0) {
            const qreal t = qMax(1, m_painted.thickness);
            const QRectF outer = box;
            // The side strips run only between the top and bottom ones: in a 100 x 40 box with
            // thickness 2, those are 100 x 2 and the sides 2 x 36.
            const QRectF inner = box.adjusted(t, t, -t, -t);
            const QColor line = rgb(m_painted.border);
            painter->fillRect(QRectF(outer.left(), outer.top(), outer.width(), t), line);
            painter->fillRect(QRectF(outer.left(), inner.bottom(), outer.width(), t), line);
            painter->fillRect(QRectF(outer.left(), inner.top(), t, inner.height()), line);
            painter->fillRect(QRectF(inner.right(), inner.top(), t, inner.height()), line);
        }
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_painted.border >= 0) {
        QPen pen(rgb(m_painted.border), m_painted.thickness);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
    } else {
        painter->setPen(Qt::NoPen);
    }
    painter->setBrush(fills ? QBrush(rgb(m_painted.bg, m_painted.alpha)) : QBrush(Qt::NoBrush));
    painter->drawRoundedRect(box, m_painted.ellipse / 2, m_painted.ellipse / 2);
}

MiUI *MiUI::addUI(double w, double h, int bgColor, int borderColor, int borderThickness,
                  double ellipse, double bgAlpha) {
    return addChild(new MiUI(w, h, bgColor, borderColor, borderThickness, ellipse, bgAlpha));
}

MiImage *MiUI::addImage(double w, double h, int scaleType) {
    return addChild(new MiImage(w, h, scaleType));
}

MiText *MiUI::addText(const QString &t, double size, int color) {
    return addChild(new MiText(t, size, color));
}

MiTextInput *MiUI::addTextInput(const QString &t, double size, int color, bool numOnly) {
    return addChild(new MiTextInput(t, size, color, numOnly));
}

MiButton *MiUI::addButton(const QString &text, double w, double h, int bgColor, int borderColor,
                          int borderThickness, double ellipse) {
    return addChild(new MiButton(text, w, h, bgColor, borderColor, borderThickness, ellipse));
}

MiCheckBox *MiUI::addCheckBox(double size, const QString &text) {
    return addChild(new MiCheckBox(size, text));
}

void MiUI::addChildItem(QGraphicsItem *child) {
    if (!child)
        return;
    if (child->parentItem() == this)
        child->setParentItem(nullptr); // re-adding moves it to the top of the stack
    child->setParentItem(this);
}

void MiUI::removeChild(QGraphicsItem *child) {
    if (!child || child->parentItem() != this)
        return;
    // Inside a scene, clearing the parent alone would leave the child visible as a top-level item,
    // so it leaves the scene as well. Either way, it is not deleted and belongs to the caller.
    if (child->scene())
        child->scene()->removeItem(child);
    else
        child->setParentItem(nullptr);
}

void MiUI::keep(QGraphicsItem *item, bool kept) {
    if (item)
        item->setData(kKeptKey, kept);
}

bool MiUI::isKept(const QGraphicsItem *item) {
    return item && item->data(kKeptKey).toBool();
}

void MiUI::markPart(QGraphicsItem *item) {
    if (item)
        item->setData(kPartKey, true);
}

bool MiUI::isPart(const QGraphicsItem *item) {
    return item && item->data(kPartKey).toBool();
}

void MiUI::clear() {
    const QList<QGraphicsItem *> children = childItems(); // bottom-most first
    for (QGraphicsItem *child : children) {
        // Parts stay, with all they contain, as their owner holds pointers to them.
        if (isPart(child))
            continue;
        if (isKept(child)) {
            removeChild(child);
            continue;
        }
        // Cleared before deletion so that kept items deeper down are detached first; deleting the
        // parent would destroy them with it.
        if (auto *ui = dynamic_cast<MiUI *>(child))
            ui->clear();
        removeChild(child);
        delete child;
    }
}

// Switching off does not remove a pending release listener on the stage, so an element still
// pressed regains its opacity.
void MiUI::setButtonMode(bool b) {
    m_buttonMode = b;
    if (b) {
        addEvent(MiEvent::MouseDown, this, &MiUI::onButtonDown);
        addEvent(MiEvent::Click, this, &MiUI::onButtonClick);
    } else {
        removeEvent(MiEvent::MouseDown, this, &MiUI::onButtonDown);
        removeEvent(MiEvent::Click, this, &MiUI::onButtonClick);
    }
}

void MiUI::onButtonDown(MiEvent &) {
    setOpacity(0.8);
    // The release can happen outside this element, so the stage is listened to.
    if (Stage *stage = Mi::stage())
        stage->addEvent(MiEvent::MouseUp, this, &MiUI::onButtonRelease);
}

void MiUI::onButtonRelease(MiEvent &) {
    // Returns to 1, not to an opacity set before the press.
    setOpacity(1);
    if (Stage *stage = Mi::stage())
        stage->removeEvent(MiEvent::MouseUp, this, &MiUI::onButtonRelease);
}

void MiUI::onButtonClick(MiEvent &e) {
    if (Mi::isMove() || !clickFunc)
        return;
    // The copy names this element as currentTarget and leaves the event seen by other listeners
    // unchanged.
    MiEvent click = e;
    click.currentTarget = this;
    auto func = clickFunc; // the callback may replace clickFunc or destroy this element
    func(click);
}
