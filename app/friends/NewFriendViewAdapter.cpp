/*
 * Turns one request record into a row whose right side holds either a state text or a button. The
 * constructor makes both, and setView() asks rightOf() which one to show. A tap leaves through
 * innerClick(), and the list's owner finds the row by the button's name, so each refill must
 * rename the button.
 */
#include "NewFriendViewAdapter.h"

#include "FriendRequestRow.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiText.h"

NewFriendViewAdapter::NewFriendViewAdapter() : StripViewAdapter(1, 0.1) {
    m_name = addText(QString(), 0.045, Palette::Text);
    m_name->setLocation(0.04, 0.018);
    // The request's message may be long: a fixed box clips it short of the right side.
    m_msg = addText(QString(), 0.035, Palette::TextLight);
    m_msg->setAutoSize(false);
    m_msg->setSize(0.66, 0.035);
    m_msg->setLocation(0.04, 0.057);

    m_state = addText(QString(), 0.038, Palette::TextLight);
    m_state->setAutoSize(false);
    // The state ends at 0.72 + 0.24 = 0.96 of the width and the button at 0.78 + 0.18 = 0.96, so
    // the two share a right edge.
    m_state->setSize(0.24, 0.04);
    m_state->setAlign(QStringLiteral("right"));
    m_state->setLocationX(0.72);
    m_state->setVerticalCenter();

    m_button = addButton(QString(), 0.18, 0.055, Palette::Accent, -1, 1, 0.01);
    m_button->setLocationX(0.78);
    m_button->setVerticalCenter();
    m_button->clickFunc = [this](MiEvent &e) { innerClick(e); };
}

QString NewFriendViewAdapter::stateText(int state) {
    switch (state) {
    case FriendRequestRow::Accepted:
        return QStringLiteral("通过");
    case FriendRequestRow::Refused:
        return QStringLiteral("拒绝");
    // A waiting request and a state with no case here read the same.
    default:
        return QStringLiteral("等待验证");
    }
}

NewFriendViewAdapter::Right NewFriendViewAdapter::rightOf(const QJsonObject &json) {
    const FriendRequestRow row = FriendRequestRow::fromJson(json);
    if (row.type == FriendRequestRow::Found)
        return Right::Add;
    // Both conditions are needed: a waiting request that was not received shows its state, and so
    // does a received one already answered.
    if (row.type == FriendRequestRow::Received && row.state == FriendRequestRow::Waiting)
        return Right::Accept;
    return Right::State;
}

void NewFriendViewAdapter::setView(int position) {
    const QJsonObject json = getData().at(position).toObject();
    const FriendRequestRow row = FriendRequestRow::fromJson(json);
    m_name->setText(row.name);
    m_msg->setText(row.msg);
    const Right right = rightOf(json);
    m_state->setVisible(right == Right::State);
    m_state->setText(right == Right::State ? stateText(row.state) : QString());
    m_button->setVisible(right != Right::State);
    m_button->changeText(right == Right::Add ? QStringLiteral("添加") : QStringLiteral("接受"));
    // Must match what NewFriendActivity::onButton() parses, which is the number after the
    // underscore.
    m_button->setName(QStringLiteral("btn_") + QString::number(position));
}
