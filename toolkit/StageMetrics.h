#pragma once

#include <QPointF>

// The usable screen and the pointer record every widget measures against. Sizes written by
// screen code are fractions of the screen: horizontal ones (and font sizes) of the width,
// vertical ones of the height.
struct StageMetrics {
    int stageWidth = 640;
    int stageHeight = 960;
    bool iphone = false;

    // Stage coordinates of the last pointer-down and the last pointer-up anywhere.
    QPointF pointerStart;
    QPointF pointerEnd;

    double calW(double f) const { return stageWidth * f; }
    double calH(double f) const { return stageHeight * f; }

    // A tap moves at most 10 pixels on each axis; 10 is still a tap.
    bool isMove() const {
        const QPointF d = pointerEnd - pointerStart;
        return qAbs(d.x()) > 10 || qAbs(d.y()) > 10;
    }
};
