#pragma once

#include "MiUI.h"

class MiImage;

// A two-state element showing one of two fixed pictures; a tap inverts it and reports the
// new state to checkedFunc. The base of MiCheckBox and MiSwitch.
class MiToggle : public MiUI {
    Q_OBJECT
public:
    bool isChecked() const { return _checked; }
    // Calls checkedFunc only when callback is true.
    void setChecked(bool b, bool callback = false);

    std::function<void(bool)> checkedFunc;
    MiImage *image() const { return _img; }

protected:
    // A w x h box holding a picture of width w (fit width), centred vertically.
    MiToggle(double w, double h, QString offPicture, QString onPicture, QGraphicsItem *parent);

private:
    void onTap(MiEvent &e);
    void showState();

    MiImage *_img = nullptr;
    bool _checked = false;
    QString m_off;
    QString m_on;
};
