#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <memory>

// The platform's remote notifications: subscribing with notification styles, and the device
// token and notifications the system delivers. Only iOS has them; on the desktop the
// service reports "not available" and delivers nothing.
class PushService : public QObject {
    Q_OBJECT

public:
    // The styles ("alert", "badge", "sound") the user allows; empty when there are none.
    virtual QStringList supportedStyles() const = 0;
    virtual void subscribe(const QStringList &styles) = 0;
    virtual void unsubscribe() = 0;

    // The service of the live application object: the installed one, else the desktop's.
    static PushService &current();
    static void install(std::unique_ptr<PushService> service);

signals:
    void tokenReceived(const QString &token);
    // A remote notification arrived while the application runs.
    void notificationReceived(const QVariantMap &payload);
    void statusChanged(const QString &code);
};
