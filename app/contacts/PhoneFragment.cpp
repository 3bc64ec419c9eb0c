/*
 * Runs the contacts tab by turning taps in the directory into screen links for openFunc. A row tap
 * first looks up the friend record by the id in the row's name; without a record nothing opens.
 */
#include "PhoneFragment.h"

#include "PhoneUI.h"
#include "friends/FriendInfoParam.h"
#include "shell/AppContext.h"
#include "shell/DataManager.h"

#include <QPointer>

namespace {
struct ContactsState {
    // QPointer becomes null by itself when the fragment is destroyed, so the destructor has
    // nothing to reset.
    QPointer<PhoneFragment> instance;
};
} // namespace

PhoneFragment::PhoneFragment() {
    AppContext::get<ContactsState>().instance = this;
    openFunc = &ScreenLink::open;

    _phone = addChild(new PhoneUI(true, 1, true));
    _phone->cellClickFunc = [this](MiEvent &e) {
        // A row named "s_free7" gives "free7", the form of id that PhoneUI::friendRecords assigns.
        const QString id = e.currentTarget ? e.currentTarget->name().section('_', 1) : QString();
        const auto record = DataManager::getfriendDataData(id);
        if (record && openFunc)
            openFunc(ScreenLink::to(FriendInfoParam{*record}));
    };
    _phone->newFriendFunc = [this] {
        if (openFunc)
            openFunc(ScreenLink::plain("NewFriendActivity"));
    };
    _phone->groupChatFunc = [this] {
        if (openFunc)
            openFunc(ScreenLink::plain("GroupActivity"));
    };
}

PhoneFragment::~PhoneFragment() = default;

PhoneFragment *PhoneFragment::getInstance() {
    if (!AppContext::current())
        return nullptr;
    return AppContext::get<ContactsState>().instance.data();
}

void PhoneFragment::init() {
    _phone->init();
}
