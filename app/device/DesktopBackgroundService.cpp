/*
 * Logs the name of the dropped call and keeps no state, so start, stop and send may come in any
 * order and any number of times.
 */
#include "DesktopBackgroundService.h"

#include "shell/Debug.h"

void DesktopBackgroundService::startService() {
    Debug::out(QStringLiteral("background service not available"), QStringLiteral("start"));
}

void DesktopBackgroundService::stopService() {
    Debug::out(QStringLiteral("background service not available"), QStringLiteral("stop"));
}

void DesktopBackgroundService::sendMsg(const QString &) {
    // The account name stays out of the log.
    Debug::out(QStringLiteral("background service not available"), QStringLiteral("send"));
}
