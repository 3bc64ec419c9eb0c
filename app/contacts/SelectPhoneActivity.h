#pragma once

#include "SelectPhoneParam.h"

#include "shell/BaseActivity.h"

#include <QJsonArray>
#include <vector>

class PhoneCell2UI;
class PhoneUI;

// The child picker, "选择学生": the class members with check boxes. With Several the tick
// button hands the ticked children to the daily attendance screen; with One a tap on a child
// opens the leave request form for that child. Either way the picker then closes.
class SelectPhoneActivity : public BaseActivity {
    Q_OBJECT
public:
    SelectPhoneActivity();
    void init() override;

    // The ticked rows' children in the order shown, each {id, realname, nid}.
    static QJsonArray chosen(const std::vector<PhoneCell2UI *> &cells);

    int type() const { return m_type; }
    PhoneUI *phoneUI() const { return _phone; }
    MiUI *tickButton() const { return _tick; }

private:
    void confirm();
    void onCellClick(MiEvent &e);

    PhoneUI *_phone = nullptr;
    MiUI *_tick = nullptr;
    int m_type = SelectPhoneParam::Several;
};
