#pragma once

#include "toolkit/MiUI.h"

class CircleNumUI;
class MiImage;
class MiText;

// One button of the main frame's bottom menu: an icon over a caption, a quarter of the
// screen wide, with an optional red number badge at the icon's top right.
class BottomMenuUI : public MiUI {
    Q_OBJECT
public:
    static constexpr int CaptionGrey = 0x999999;
    static constexpr int CaptionOrange = 0xF16A4D;

    // normal: the picture when not selected; over: the picture when selected.
    BottomMenuUI(const QString &normal, const QString &over, const QString &text,
                 QGraphicsItem *parent = nullptr);

    void setNormal();
    void setActive();
    bool isActive() const { return m_active; }

    // Creates the badge once (hidden until displayNum(true)).
    void showNum();
    void changeNum(int n);
    void displayNum(bool b);
    // Whether the badge is shown, and its text.
    bool numShown() const;
    QString numText() const;

    MiImage *icon() const { return _icon; }
    MiText *caption() const { return _caption; }
    QString picture() const { return m_active ? m_over : m_normal; }
    MiUI *badge() const { return _badge; }

private:
    QString m_normal;
    QString m_over;
    bool m_active = false;
    MiImage *_icon = nullptr;
    MiText *_caption = nullptr;
    MiUI *_badge = nullptr;
    MiText *_num = nullptr;
};
