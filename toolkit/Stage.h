#pragma once

#include "MiEventTarget.h"

#include <QEvent>
#include <QGraphicsView>
#include <QImage>
#include <QPointer>

class FrameSource;
class MiUI;
class QGraphicsScene;

// The display: one scene and one view the size of the usable screen, one scene unit per
// pixel. root() is the display surface; screens, the mask, dialogs and the message overlay
// are its children.
//
// Pointer routing (left button):
//  1. stage listeners (addEvent on the Stage) see every press and release first;
//  2. the target is the topmost visible element whose own painting holds the point; labels
//     and embedded inputs are never targets;
//  3. press and release go to the target, then to each ancestor element;
//  4. a click goes to every element that holds both the press and the release target,
//     deepest first;
//  5. then Qt delivers the event as usual, so embedded line edits keep working.
class Stage : public QGraphicsView, public MiEventTarget {
    Q_OBJECT
public:
    // Sized from the current ToolkitContext's metrics, and registered in it.
    explicit Stage(QWidget *parent = nullptr);
    ~Stage() override;

    QGraphicsItem *root() const { return m_root; }
    QGraphicsScene *stageScene() const { return m_scene; }

    // Fixes the usable screen size (the shell does this on the first resize).
    void setStageSize(int width, int height);

    // Adds an item to the display surface on top of everything, or moves it there.
    void putOnTop(QGraphicsItem *item);
    // Takes an item off the display; the caller owns it afterwards.
    static void removeFromDisplay(QGraphicsItem *item);
    // Whether the item is on the display surface (under root()).
    bool isOnDisplay(const QGraphicsItem *item) const;

    // The element a press at this stage position would target, or null.
    MiUI *targetAt(const QPointF &stagePos) const;
    // The last pointer position seen (press, move or release).
    QPointF pointerPos() const { return m_pointer; }
    bool isPointerDown() const { return m_pointerDown; }

    FrameSource *frames() const;
    qint64 now() const;

    // Test helpers: real mouse events sent to the viewport at stage coordinates, so they
    // take the same path as a finger.
    void press(const QPointF &stagePos);
    void move(const QPointF &stagePos);
    void release(const QPointF &stagePos);
    void tap(const QPointF &stagePos);
    // Press at from, move in steps to to, release at to.
    void drag(const QPointF &from, const QPointF &to, int steps = 4);
    // One wheel event at the position: notches of a mouse wheel (120 each, positive away
    // from the user), or, with pixels, a touchpad's movement.
    void wheel(const QPointF &stagePos, int angleDelta, int pixelDelta = 0);

    // Wheel and touchpad movement per notch, as a share of the scrolled window's height.
    static constexpr double WheelNotchShare = 0.15;

    // What the user sees now, native fields included.
    QImage grabImage();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    // White, but only where no opaque box will be painted over it.
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    void routePress(const QPointF &pos);
    void routeRelease(const QPointF &pos);
    void bubble(MiUI *target, MiEvent &e);
    void sendMouse(QEvent::Type type, const QPointF &stagePos, Qt::MouseButton button,
                   Qt::MouseButtons buttons);

    QGraphicsScene *m_scene = nullptr;
    QGraphicsItem *m_root = nullptr;
    QPointer<MiUI> m_pressTarget;
    QPointF m_pointer;
    bool m_pointerDown = false;
};
