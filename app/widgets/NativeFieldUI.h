#pragma once

#include "toolkit/MiUI.h"
#include "toolkit/NativeText.h"

#include <QPointer>

// A white bordered box with a native multi-line text field in it (memo, notice, album and
// leave texts). A native field cannot return once taken off the display, so its screen opens
// a fresh one at every opening and closes it when it leaves:
//
//     _content = addChild(new NativeFieldUI(0.92, 0.5, 10));
//     init():      _content->open();      // empty, and the screen's curNativeText
//     submit:      _content->text();
//     onDispose(): _content->close();     // gone, curNativeText cleared, keyboard closed
class NativeFieldUI : public MiUI {
    Q_OBJECT
public:
    NativeFieldUI(double w, double h, unsigned lines, QGraphicsItem *parent = nullptr);
    // As tall as the lines need (notice and album texts).
    NativeFieldUI(double w, unsigned lines, QGraphicsItem *parent = nullptr);

    void open();
    void close();

    // The field's text ("" while none is open).
    QString text() const;
    NativeText *field() const { return m_field; }

private:
    unsigned m_lines;
    QPointer<NativeText> m_field;
};
