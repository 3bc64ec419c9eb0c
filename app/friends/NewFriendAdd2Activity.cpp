/*
 * Sends one friend request with the message typed. The button and the Return key both lead to
 * send(), and the button's enabled state is the lock they share. Success closes the page and opens
 * the request list; otherwise the page stays with its text for another try.
 */
#include "NewFriendAdd2Activity.h"

#include "NewFriendActivity.h"

#include "net/api/SocialApi.h"
#include "shell/Global.h"
#include "shell/Session.h"
#include "shell/Styles.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiText.h"
#include "toolkit/MiTextInput.h"

#include <QLineEdit>

namespace {
// As many characters as the platform keeps of a request's message.
constexpr int kMaxMessage = 100;
} // namespace

NewFriendAdd2Activity::NewFriendAdd2Activity() {
    MiText *hint = Styles::text(this, QStringLiteral("你需要发送验证申请，等对方通过"),
                                {0.038, Palette::TextMid});
    hint->setLocation(0.04, Metrics::TitleBarHeight + 0.025);

    MiUI *box = addUI(Metrics::FormWidth, 0.07, Palette::White, Palette::Border, 1, 0.01);
    box->setHorizontalCenter();
    box->setBelow(hint, 0.015);
    _message = box->addTextInput(QString(), 0.045, Palette::Text);
    _message->changeSize(Metrics::FormWidth - 0.04, 0.06);
    _message->setLocationX(0.02);
    _message->setVerticalCenter();
    // Qt counts UTF-16 units here, so a character that needs two of them, as many emoji do, uses
    // up two of the 100.
    _message->lineEdit()->setMaxLength(kMaxMessage);

    _send = Styles::button(this, QStringLiteral("发送"));
    _send->setBelow(box, 0.04);
    _send->clickFunc = [this](MiEvent &) { send(); };
    connect(_message->lineEdit(), &QLineEdit::returnPressed, this, &NewFriendAdd2Activity::send);
}

void NewFriendAdd2Activity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("新的朋友"));
    m_row = FriendRequestRow::fromParam(param);
    _message->setText(QString());
    // Enabled here as well, so that a new opening does not wait for an earlier request's answer to
    // unlock it.
    _send->setEnabled(true);
}

void NewFriendAdd2Activity::send() {
    if (!_send->isEnabled())
        return; // the request is on its way
    _send->setEnabled(false);
    // The message is optional: blank text is trimmed to an empty string and sent as such.
    SocialApi::addIsfdCon(Session::current().user().mid, m_row.mid, _message->text().trimmed())
        .send(openingGuard(), [this](const ApiAnswer<ApiDone> &answer) {
            // Unlocked before the outcome is looked at, so that a failure and a refusal both allow
            // another try.
            _send->setEnabled(true);
            if (answer.failed())
                return;
            if (answer.refused()) {
                Global::showMsg(answer.msgOr(QStringLiteral("好友申请发送失败")));
                return;
            }
            finish();
            Global::openActivity<NewFriendActivity>();
        });
}
