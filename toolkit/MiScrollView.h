#pragma once

#include "MiUI.h"

#include <QSet>
#include <functional>
#include <vector>

class MiScrollBar;

// A fixed window onto a taller vertical stack of content. The content follows the finger
// (past either end), coasts on release with the speed of the drag, slowing by 1 pixel per
// frame, and snaps back inside its ends. Pulling the top down by 15 % of the window and
// letting go calls reloadFunc once.
//
//     auto *scroll = page->addChild(new MiScrollView(1, 0.92));
//     scroll->add(box);                 // stacked under what was added before
//     scroll->reloadFunc = [this] { load(); };
//
// Frames come from the toolkit's FrameSource and times from its clock, and the frame
// listener exists only while a drag or a coast is in progress.
class MiScrollView : public MiUI {
    Q_OBJECT
public:
    // A pull of this share of the window height asks for a reload.
    static constexpr double ReloadShare = 0.15;
    // Coasting stops below this speed (pixels per frame).
    static constexpr double MinSpeed = 4;

    MiScrollView(double w, double h, QGraphicsItem *parent = nullptr);
    ~MiScrollView() override;

    // Puts the item on the pane at y = content height and adds its height to it.
    void add(QGraphicsItem *content);
    // Empties the pane and sets the content height to 0; the scroll position stays.
    void clear() override;
    // Takes the item off the pane (the caller owns it); nothing else moves.
    void removeContent(QGraphicsItem *content);
    // Owners that lay out their own content give its height here (pixels).
    void resetContentHeight(qreal h);
    // After setSize on the window: tells the bar the new heights.
    void resetHeight();
    // Stops any motion and shows the top of the content.
    void setOrginY();
    // Stops any motion and shows the end of the content.
    void setToBottom();

    // Content outside the window is hidden while the pane moves, so that drawing a frame
    // does not grow with the content. Owners that hide or show content elements
    // themselves do it here rather than with setVisible.
    void setContentVisible(QGraphicsItem *content, bool visible);

    // Pointer y (display-root pixels) of the last press and release inside this view.
    qreal getStartY() const { return _startY; }
    qreal getEndY() const { return _endY; }

    // The owner's reload request; may be empty.
    std::function<void()> reloadFunc;

    MiUI *pane() const { return _pane; }
    MiScrollBar *scrollBar() const { return _scrollBar; }
    qreal contentHeight() const { return _contentHeight; }
    qreal scrollY() const;
    qreal speedY() const { return _speedY; }
    bool isDragging() const { return _fllowMouse; }
    // True while the view listens to frames (dragging or coasting).
    bool isActive() const { return m_listening; }

protected:
    // Keeps the pane inside the content's ends and stops the motion there.
    void keepInBounds();

private:
    void onPress(MiEvent &e);
    void onRelease(MiEvent &e);
    void onWheel(MiEvent &e);
    void onFrame();
    void startFrames();
    void stopFrames();
    void updateBar();
    qreal pointerY() const;
    void cullContent();
    void uncullAll();
    void invalidateOrder();

    MiUI *_pane = nullptr;
    qreal _contentHeight = 0;
    QRectF _mask;
    qreal _startY = 0;
    qreal _endY = 0;
    qreal _speedY = 0;
    qreal _offsetY = 0;
    QString _directionY = QStringLiteral("down");
    qint64 _startTime = 0;
    qint64 _endTime = 0;
    bool _fllowMouse = false;
    MiScrollBar *_scrollBar = nullptr;
    bool _reload = false;
    bool m_listening = false;

    // Pane children by y with their bottom edges' running maximum, and the index range
    // left shown by the last culling; rebuilt after the content changes.
    struct Placed {
        QGraphicsItem *item;
        qreal y;
        qreal bottom;
        qreal maxBottom;
    };
    std::vector<Placed> m_order;
    bool m_orderValid = false;
    qsizetype m_childCount = 0;
    size_t m_shownFrom = 0;
    size_t m_shownTo = 0;
    QSet<QGraphicsItem *> m_culled;
};
