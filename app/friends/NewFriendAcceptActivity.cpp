/*
 * Answers a received friend request. accept() marks the request accepted and then befriend() makes
 * the friendship, while refuse() needs one call. Both buttons are disabled while a call runs,
 * settled() judges each answer, and success ends in done(), which goes back to the request list.
 * m_accepted remembers that the first step is through, so a retry resumes at the second.
 */
#include "NewFriendAcceptActivity.h"

#include "NewFriendActivity.h"

#include "contacts/PhoneFragment.h"
#include "net/api/SocialApi.h"
#include "shell/Global.h"
#include "shell/Styles.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiText.h"

namespace {
constexpr double kBoxHeight = 0.14;
} // namespace

NewFriendAcceptActivity::NewFriendAcceptActivity() {
    _name = Styles::text(this, QString(), {0.05, Palette::Text});
    _name->setLocation(0.04, Metrics::TitleBarHeight + 0.03);

    _box = addUI(Metrics::FormWidth, kBoxHeight, Palette::White, Palette::Border, 1, 0.01);
    _box->setHorizontalCenter();
    _box->setLocationY(Metrics::TitleBarHeight + 0.09);
    _message = _box->addText(QString(), 0.04, Palette::TextMid);
    _message->setWordWrap(true);
    _message->setWidth(Metrics::FormWidth - 0.06);
    _message->setLocation(0.03, 0.015);

    _accept = Styles::button(this, QStringLiteral("通过验证"));
    _accept->setBelow(_box, 0.04);
    _accept->clickFunc = [this](MiEvent &) { accept(); };
    _refuse = Styles::button(this, QStringLiteral("拒绝"), Styles::PlainButton);
    _refuse->setBelow(_accept, 0.025);
    _refuse->clickFunc = [this](MiEvent &) { refuse(); };
}

void NewFriendAcceptActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("新的朋友验证"));
    m_row = FriendRequestRow::fromParam(param);
    // Cleared before setBusy(false), which reads it: a value left from an earlier request would
    // keep "拒绝" disabled for this one.
    m_accepted = false;
    _name->setText(m_row.name);
    _message->setText(m_row.msg);
    setBusy(false);
}

void NewFriendAcceptActivity::setBusy(bool busy) {
    _accept->setEnabled(!busy);
    // Once accepted, refusing is no longer a choice.
    _refuse->setEnabled(!busy && !m_accepted);
}

// Shared by the three calls. A refusal shows the platform's message or the fallback text; an
// answer that is neither ok nor refused shows nothing here, and just gives the buttons back.
bool NewFriendAcceptActivity::settled(const ApiAnswer<ApiDone> &answer) {
    if (answer.ok())
        return true;
    if (answer.refused())
        Global::showMsg(answer.msgOr(QStringLiteral("操作失败")));
    setBusy(false); // the user may try again
    return false;
}

void NewFriendAcceptActivity::accept() {
    // The button's state doubles as the mark of a running call, so a second accept() before the
    // answer does nothing.
    if (!_accept->isEnabled())
        return;
    if (m_accepted) {
        befriend(); // trying again after the friendship failed
        return;
    }
    setBusy(true);
    SocialApi::setIsfdCon(m_row.mid, m_row.fid, SocialApi::Accept)
        .send(openingGuard(), [this](const ApiAnswer<ApiDone> &answer) {
            if (!settled(answer))
                return;
            // Set before befriend(): if the friendship then fails, only "通过验证" is enabled again,
            // and the next tap skips the call that has already succeeded.
            m_accepted = true;
            befriend();
        });
}

void NewFriendAcceptActivity::befriend() {
    setBusy(true);
    SocialApi::addFirendsCon(m_row.mid, m_row.fid)
        .send(openingGuard(), [this](const ApiAnswer<ApiDone> &answer) {
            if (!settled(answer))
                return;
            // Starts the contacts page over, if there is one, so that it can pick up the new
            // friend.
            if (PhoneFragment *contacts = PhoneFragment::getInstance())
                contacts->init();
            done();
        });
}

void NewFriendAcceptActivity::refuse() {
    if (!_refuse->isEnabled())
        return;
    setBusy(true);
    SocialApi::setIsfdCon(m_row.mid, m_row.fid, SocialApi::Refuse)
        .send(openingGuard(), [this](const ApiAnswer<ApiDone> &answer) {
            if (settled(answer))
                done();
        });
}

void NewFriendAcceptActivity::done() {
    finish();
    Global::openActivity<NewFriendActivity>();
}
