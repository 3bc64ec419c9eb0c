#pragma once

#include <QEvent>
#include <QObject>

// Counts the view's paints, so that a frame is known to have painted what it changed.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
