/*
 * Forwards each call to a temporary ANEHelper, whose extension context is destroyed when the
 * statement ends.
 */
#include "ANEHelperBackgroundService.h"

#include "ANEHelper.h"

void ANEHelperBackgroundService::startService() {
    ANEHelper().startService();
}

void ANEHelperBackgroundService::stopService() {
    ANEHelper().stopService();
}

void ANEHelperBackgroundService::sendMsg(const QString &account) {
    ANEHelper().sendMsg(account);
}
