/*
 * Both calls only write a debug line and emit no signal, so listeners never get a token from here.
 */
#include "DesktopPushService.h"

#include "shell/Debug.h"

void DesktopPushService::subscribe(const QStringList &styles) {
    Debug::out(QStringLiteral("push notifications not available"), styles.join(QLatin1Char('|')));
}

void DesktopPushService::unsubscribe() {
    Debug::out(QStringLiteral("push notifications not available"));
}
