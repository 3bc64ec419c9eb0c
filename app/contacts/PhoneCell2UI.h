#pragma once

#include "toolkit/MiUI.h"

#include <QJsonObject>
#include <array>

class MiButton;
class MiCheckBox;
class MiText;

// One person's row: the name (with a check box in pickers) and up to three call buttons,
// from the right "父亲", "母亲", "其他" ("老师" in the first slot for a teacher).
class PhoneCell2UI : public MiUI {
    Q_OBJECT
public:
    // type 1: plain row; type 2: with a check box.
    explicit PhoneCell2UI(int type = 1, QGraphicsItem *parent = nullptr);

    void setName(const QString &name);
    QString nameText() const;
    void setData(const QJsonObject &record) { data = record; }
    // Hides all three call buttons.
    void resetTelButton();
    // Offers a number to slot 1-3; an empty number leaves the slot hidden.
    void setBtn(int slot, const QString &number, int isteach);

    // Slot 1-3; null until a number has been offered to it.
    MiButton *telButton(int slot) const;
    // Back to a fresh row (unticked, no record, no call buttons), for the next build.
    void reuse();
    MiCheckBox *checkBox() const { return _check; }

    QJsonObject data;
    bool selected = false;
    bool fragment = true;

private:
    void onTelClick(MiEvent &e);
    MiButton *makeTelButton(int slot);

    int _type;
    MiText *_name = nullptr;
    MiCheckBox *_check = nullptr;
    std::array<MiButton *, 3> _tel{};
};
