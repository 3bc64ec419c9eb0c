/*
 * Reduces the number to a "tel:" address, hands it to the desktop and logs a refusal.
 */
#include "DesktopTelephone.h"

#include "shell/Debug.h"

#include <QDesktopServices>
#include <QUrl>

void DesktopTelephone::call(const QString &number) {
    const QString tel = address(number);
    if (!QDesktopServices::openUrl(QUrl(tel)))
        Debug::out("no handler for", tel);
}
