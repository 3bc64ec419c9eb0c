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
    };

    Type type = MouseDown;
    MiUI *target = nullptr;
    MiUI *currentTarget = nullptr;
    QPointF stagePos; // display-root pixels
    int keyCode = 0;  // key events only

    // The name of the element the handler sits on ("" on the stage).
    QString currentName() const;
};
