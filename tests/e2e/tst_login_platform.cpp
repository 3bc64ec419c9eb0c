#include "LoginSession.h"

#include "device/ANEHelperBackgroundService.h"
#include "device/CallJavaContext.h"
#include "device/PushService.h"
#include "server/AmfGateway.h"
#include "server/PlatformServer.h"

#include <QTimer>
#include <QtTest>

namespace {

// The Android extension as the login meets it: every call is recorded with the account
// stored at that moment.
struct ExtensionLog {
    QStringList contexts; // "id|type" per context made
    QStringList calls;    // "function:argument@stored LoginUser"
};

class RecordingContext : public CallJavaContext {
public:
    explicit RecordingContext(ExtensionLog *log) : m_log(log) {}
    void call(const QString &function, const QVariant &argument) override {
        m_log->calls << function + QLatin1Char(':') + argument.toString() + QLatin1Char('@') +
                            ShareObjectManager::read(QStringLiteral("LoginUser")).toString();
    }

private:
    ExtensionLog *m_log;
};

// Remote notifications that hand out one token as soon as someone subscribes.
class TokenPushService : public PushService {
public:
    static inline const QString Token = QStringLiteral("e2e-device-token");
    QStringList supportedStyles() const override {
        return {QStringLiteral("alert"), QStringLiteral("badge"), QStringLiteral("sound")};
    }
    void subscribe(const QStringList &) override {
        QTimer::singleShot(0, this, [this] { emit tokenReceived(Token); });
    }
    void unsubscribe() override {}
};

const QString kIPhone = QStringLiteral("iPhone OS 8.1 iPhone7,2");

} // namespace

class TestLoginPlatform : public QObject {
    Q_OBJECT

    std::unique_ptr<LoginSession> s;

    QList<DeviceRegistry::Card> registeredCards() {
        return s->server.server().amfGateway()->registry().cards(TokenPushService::Token);
    }

private slots:
    void init() {
        s = std::make_unique<LoginSession>();
        QVERIFY(s->startServer());
    }
    void cleanup() { s.reset(); }

    void androidTellsTheBackgroundServiceTheAccountBeforeStoringIt() {
        ExtensionLog log;
        QVERIFY(s->startApp({}, [&log] {
            CallJavaContext::installFactory([&log](const QString &id, const QString &type) {
                log.contexts << id + QLatin1Char('|') + type;
                return std::make_unique<RecordingContext>(&log);
            });
            BackgroundService::install(std::make_unique<ANEHelperBackgroundService>());
        }));
        // Start-up with the notification switch absent switches the service on.
        QCOMPARE(log.calls, QStringList{QStringLiteral("service:true@")});
        // The account exactly as typed, sent before the settings are stored.
        QVERIFY(s->logIn(QStringLiteral("parent1")));
        QCOMPARE(log.calls.last(), QStringLiteral("send:parent1@"));
        QCOMPARE(ShareObjectManager::read(QStringLiteral("LoginUser")).toString(),
                 QStringLiteral("parent1"));
        // A fresh extension context for each call.
        QCOMPARE(log.contexts.size(), 2);
        QCOMPARE(log.contexts.first(),
                 QStringLiteral("com.nimbrel.aneextension.ServiceExtension|"));
        QVERIFY(registeredCards().isEmpty());
    }

    void iosRegistersTheChildrensCards() {
        QVERIFY(s->startApp(kIPhone,
                            [] { PushService::install(std::make_unique<TokenPushService>()); }));
        QVERIFY(s->logIn(QStringLiteral("parent1")));
        // One card for 张子涵, two for 张子轩: each card with its child's name.
        QTRY_COMPARE(registeredCards().size(), 3);
        const QList<DeviceRegistry::Card> cards = registeredCards();
        QStringList names;
        for (const DeviceRegistry::Card &card : cards)
            names << card.name;
        QCOMPARE(names, (QStringList{"张子涵", "张子轩", "张子轩"}));
        const auto expected = s->server.server().database()->select(
            QStringLiteral("SELECT c.card_no FROM cards c JOIN pupils p ON p.id = c.pupil_id"
                           " WHERE p.mobile1 = '13800000001' ORDER BY p.cid, p.id, c.id"));
        QCOMPARE(expected.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(cards.at(i).number, expected.at(i).value("card_no").toString());
        // Not Android: the background service hears nothing.
        QVERIFY(s->app->backgroundCalls().isEmpty());
    }

    void iosTeacherRegistersTheTokenAlone() {
        QVERIFY(s->startApp(kIPhone,
                            [] { PushService::install(std::make_unique<TokenPushService>()); }));
        QVERIFY(s->logIn(QStringLiteral("teacher1")));
        AmfGateway *gateway = s->server.server().amfGateway();
        QTRY_VERIFY(gateway->registry().hasToken(TokenPushService::Token));
        QVERIFY(registeredCards().isEmpty());
    }
};

QTEST_MAIN(TestLoginPlatform)
#include "tst_login_platform.moc"
