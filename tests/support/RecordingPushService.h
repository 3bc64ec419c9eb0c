#pragma once

#include "device/PushService.h"

#include <QStringList>

// Test double of the platform's remote notifications: records subscriptions as
// "subscribe:alert|badge|sound" and "unsubscribe", and delivers what the test hands it.
class RecordingPushService : public PushService {
    Q_OBJECT

public:
    explicit RecordingPushService(QStringList *calls,
                                  QStringList styles = {"alert", "badge", "sound"})
        : m_calls(calls), m_styles(std::move(styles)) {}

    QStringList supportedStyles() const override { return m_styles; }
    void subscribe(const QStringList &styles) override {
        m_calls->append(QStringLiteral("subscribe:") + styles.join(QLatin1Char('|')));
    }
    void unsubscribe() override { m_calls->append(QStringLiteral("unsubscribe")); }

    void deliverToken(const QString &token) { emit tokenReceived(token); }
    void deliverNotification(const QVariantMap &payload) { emit notificationReceived(payload); }

private:
    QStringList *m_calls;
    QStringList m_styles;
};
