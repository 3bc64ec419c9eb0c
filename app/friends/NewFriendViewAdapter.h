#pragma once

#include "widgets/StripViewAdapter.h"

#include <QJsonObject>

class MiButton;
class MiText;

// One row of the friend requests: the name, the second line, and at the right the request's
// state or one button ("接受" for a received request still waiting, "添加" for a search
// result). The button is named "btn_" + the row's position.
class NewFriendViewAdapter : public StripViewAdapter {
    Q_OBJECT
public:
    enum class Right { State, Accept, Add };

    NewFriendViewAdapter();
    void setView(int position) override;

    // "等待验证", "通过" or "拒绝".
    static QString stateText(int state);
    // What the row shows at its right.
    static Right rightOf(const QJsonObject &row);

    MiText *nameText() const { return m_name; }
    MiText *msgText() const { return m_msg; }
    MiText *stateLabel() const { return m_state; }
    MiButton *button() const { return m_button; }

private:
    MiText *m_name = nullptr;
    MiText *m_msg = nullptr;
    MiText *m_state = nullptr;
    MiButton *m_button = nullptr;
};
