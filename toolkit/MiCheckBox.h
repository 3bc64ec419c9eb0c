#pragma once

#include "MiToggle.h"

class MiText;

// A check box with a label right of its picture.
class MiCheckBox : public MiToggle {
    Q_OBJECT
public:
    // A size x size box (width and height fractions); the label is size x 0.9 in 0x666666.
    MiCheckBox(double size, const QString &text, QGraphicsItem *parent = nullptr);
    MiText *label() const { return m_label; }

private:
    MiText *m_label = nullptr;
};
