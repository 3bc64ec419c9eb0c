#pragma once

#include "MiUI.h"

class MiText;

// A painted rectangle with a centred white label; taps call clickFunc while enabled.
class MiButton : public MiUI {
    Q_OBJECT
public:
    MiButton(const QString &text, double w, double h, int bgColor = 0xFF0000, int borderColor = -1,
             int borderThickness = 1, double ellipse = 0.02, QGraphicsItem *parent = nullptr);

    void setTextColor(int color);
    // Disabled: grey background, no pressed look, no clickFunc. Enabling restores the
    // colour given at construction.
    void setEnabled(bool b);
    bool isEnabled() const { return m_enabled; }
    void changeText(const QString &t);
    QString text() const;
    MiText *label() const { return _miText; }

private:
    void centreLabel();

    MiText *_miText = nullptr;
    int _bgColor; // the colour given at construction
    bool m_enabled = true;
};
