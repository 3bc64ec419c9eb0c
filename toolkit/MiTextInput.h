#pragma once

#include "MiPlaceable.h"

#include <QGraphicsProxyWidget>

class QLineEdit;

// A single-line input drawn in the display list: a frameless, transparent QLineEdit in a
// proxy. The box it sits in draws the frame. Qt delivers its own mouse and key events.
class MiTextInput : public QGraphicsProxyWidget, public MiPlaceable {
    Q_OBJECT
public:
    struct TextFormat {
        qreal size = 0; // pixels
        int color = 0;
    };

    // numOnly: only the digits 0 to 9 can be typed.
    MiTextInput(const QString &t, double size, int color, bool numOnly = false,
                QGraphicsItem *parent = nullptr);

    QString text() const;
    void setText(const QString &t);
    bool displayAsPassword() const;
    void setDisplayAsPassword(bool b);
    bool isEmpty() const;
    // Length in UTF-16 code units.
    int textLen() const;

    // Inner padding of calH(f) pixels between the frame and the text.
    void setPadding(double f);
    void changeSize(double wf, double hf);
    QLineEdit *lineEdit() const { return m_edit; }
    const TextFormat &textFormat() const { return _textFormat; }

    qreal width() const override { return size().width(); }
    qreal height() const override { return size().height(); }
    // Inputs have no right-edge helper.
    void setToParentRight(double f) = delete;

protected:
    QGraphicsItem *placedItem() override { return this; }

private:
    TextFormat _textFormat;
    QLineEdit *m_edit = nullptr;
};
