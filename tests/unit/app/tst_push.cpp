/*
 * Follows a push registration from start-up to the HTTP request that stores the device token, and
 * shows what an incoming notification does. A recording service stands in for the platform's, so
 * the tests can deliver tokens and notifications by hand, while a loopback server takes the
 * request.
 */
#include "ClientConfig.h"
#include "DebugLogCapture.h"
#include "LoopbackHttpServer.h"
#include "RecordingPushService.h"
#include "device/IOSPushNotifications.h"
#include "shell/AppContext.h"
#include "shell/Global.h"
#include "shell/LoadingUI.h"
#include "toolkit/MiText.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray Secret = "push-secret-value";

// One configured run. The context must exist before the recording service is installed in it.
struct Device {
    explicit Device(const QString &pushUrl) {
        const QString ini = ClientConfig::write(dir.filePath(QStringLiteral("kidlark.ini")),
                                                {{"push_url", pushUrl},
                                                 {"push_key", "push-key"},
                                                 {"push_secret", QString::fromUtf8(Secret)}});
        context = std::make_unique<AppContext>(AppContext::Options{dir.path(), ini});
        auto double_ = std::make_unique<RecordingPushService>(&calls);
        // The plain pointer is taken before ownership moves to PushService; it serves only to
        // trigger deliveries.
        service = double_.get();
        PushService::install(std::move(double_));
    }
    // Declared before the context, so the folder is removed only after the context has ended.
    QTemporaryDir dir;
    std::unique_ptr<AppContext> context;
    QStringList calls;
    RecordingPushService *service = nullptr;
};

} // namespace

class TestPush : public QObject {
    Q_OBJECT

private slots:
    void tokenIsPutWithBasicAuthentication() {
        LoopbackHttpServer http;
        http.answer(201, R"({"ok":true})");
        Device device(http.baseUrl() + QStringLiteral("/api/device_tokens"));
        DebugLogCapture log;
        IOSPushNotifications *push = IOSPushNotifications::startUp();
        QCOMPARE(device.calls, (QStringList{"unsubscribe", "subscribe:alert|badge|sound"}));

        // The spy must be listening before the token is delivered, or the signal could be missed.
        QSignalSpy put(push, &IOSPushNotifications::tokenPut);
        device.service->deliverToken(QStringLiteral("ab12CD"));
        QVERIFY(put.wait(10000));
        QCOMPARE(put[0][0].toInt(), 201);
        QCOMPARE(IOSPushNotifications::deviceToken(), QStringLiteral("ab12CD"));
        const LoopbackHttpServer::Request &req = http.requests().first();
        QCOMPARE(req.method, QByteArray("PUT"));
        QCOMPARE(req.path, QByteArray("/api/device_tokens/ab12CD"));
        QCOMPARE(req.headers.value("authorization"),
                 "Basic " + QByteArray("push-key:" + Secret).toBase64());
        QVERIFY(req.body.isEmpty());
        QVERIFY(log.contains(QStringLiteral("ab12CD")));
        QVERIFY(!log.contains(QString::fromLatin1(Secret)));
        // Base64 is trivially reversed, so the encoded form must stay out of the log too.
        QVERIFY(!log.contains(QString::fromLatin1(QByteArray("push-key:" + Secret).toBase64())));
    }

    // Plain http is accepted for the loopback server above, but for another host the log must
    // report the refusal.
    void credentialsNeverGoOutInTheClear() {
        Device device(QStringLiteral("http://push.example.com/api/device_tokens/"));
        IOSPushNotifications::startUp();
        DebugLogCapture log;
        device.service->deliverToken(QStringLiteral("tok"));
        QVERIFY(log.contains(QStringLiteral("not https")));
    }

    void notificationShowsAMessage() {
        Device device(QStringLiteral("http://127.0.0.1:1/"));
        Global::createStage(540, 960);
        IOSPushNotifications::startUp();
        // The text sent with the notification is ignored; the user sees the fixed NoticeText.
        device.service->deliverNotification({{"aps", QVariantMap{{"alert", "whatever"}}}});
        QVERIFY(Global::loadingUI()->isVisible());
        QCOMPARE(Global::loadingUI()->label()->text(), IOSPushNotifications::NoticeText);
    }
};

QTEST_MAIN(TestPush)
#include "tst_push.moc"
