#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Push registration: subscribes to the platform's remote notifications (PushService),
// registers each device token it delivers with the push service (PUT with basic
// authentication), and after login registers the token with the platform's servers through
// the AMF gateway, with the clock-in cards the notifications concern. Used on iOS only.
//
// Start-up:  IOSPushNotifications::startUp();
// Login:     IOSPushNotifications::registerAfterLogin(cardNumbers, childNames);  // teacher: {}, {}
class IOSPushNotifications : public QObject {
    Q_OBJECT

public:
    static inline const QString AmfService = QStringLiteral("Quarn.Engine.Game.AMF.AmfHandler");
    static inline const QString RegisterAction = QStringLiteral("1");
    static inline const QString NoticeText = QStringLiteral("您有一份新的打卡通知");

    explicit IOSPushNotifications(QObject *parent = nullptr);
    ~IOSPushNotifications() override;

    // The instance of the run, owned by the application object: made, unsubscribed and
    // subscribed afresh.
    static IOSPushNotifications *startUp();
    static IOSPushNotifications *instance();
    // Registers the token with the cards and the names (one name per card, joined by ",").
    // Before any token has arrived, the registration waits for the first one.
    static void registerAfterLogin(const QStringList &cards, const QStringList &names);

    void subsButtonHandler();
    void unSubsButtonHandler();
    void registerToken(const QString &mobile, const QString &name);

    const QStringList &options() const { return m_options; }
    // The last token the system delivered in this run; empty before the first.
    static QString deviceToken();

signals:
    // The push service answered the token's PUT (HTTP status, 0 when no answer came).
    void tokenPut(int status);

private:
    void onToken(const QString &token);
    void putToken(const QString &token);

    QStringList m_options;
};
