#pragma once

#include <QPointF>
#include <QString>

class MiUI;

// A pointer or field event as handlers see it. target is the deepest element the pointer hit
// (null over empty stage); currentTarget is the element the handler was registered on (null
// for listeners on the stage itself).
struct MiEvent {
    enum Type {
        MouseDown,
        MouseUp,
        Click,
        // Events of a native text field (forwarded by NativeText).
        Change,
        FocusIn,
        FocusOut,
        KeyDown,
        KeyUp,
        SoftKeyboardActivating,
        SoftKeyboardActivate,
        SoftKeyboardDeactivate,
        // The mouse wheel or a touchpad over the element (bubbles like a press).
        Wheel,
    };

    Type type = MouseDown;
    MiUI *target = nullptr;
    MiUI *currentTarget = nullptr;
    QPointF stagePos; // display-root pixels
    int keyCode = 0;  // key events only
    // Wheel events: how far the content should move down (towards its top): a touchpad's
    // pixels, or else a mouse wheel's notches.
    qreal wheelPixels = 0;
    qreal wheelNotches = 0;
    // A handler that has used the event sets this; it then goes to no further ancestor.
    bool handled = false;

    // The name of the element the handler sits on ("" on the stage).
    QString currentName() const;
};
