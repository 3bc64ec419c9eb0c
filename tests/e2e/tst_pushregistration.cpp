/*
 * Follows a push token to its two receivers, the push service and the gateway's device registry,
 * without a user interface. The login comes first and leaves the cards and names waiting; the
 * token delivered afterwards sets off both registrations. The test runs once without cards and
 * once with three.
 */
#include "NetClientFixture.h"
#include "RecordingPushService.h"
#include "ServerFixture.h"

#include "device/IOSPushNotifications.h"
#include "server/AmfGateway.h"
#include "server/Database.h"

#include <QtTest>

class TestPushRegistration : public QObject {
    Q_OBJECT

private slots:
    void tokenReachesThePushServiceAndTheGateway_data() {
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("teacher: no cards") << QStringList() << QStringList();
        // Cards and names are paired by position, so a child with two cards appears twice: C200
        // and C201 both belong to 小红.
        QTest::newRow("parent, two children, three cards")
            << QStringList{"C100", "C200", "C201"}
            << QStringList{QStringLiteral("小明"), QStringLiteral("小红"), QStringLiteral("小红")};
    }
    void tokenReachesThePushServiceAndTheGateway() {
        QFETCH(QStringList, cards);
        QFETCH(QStringList, names);
        ServerFixture server;
        QVERIFY(server.start());
        NetClientFixture app(server);
        QStringList calls;
        auto double_ = std::make_unique<RecordingPushService>(&calls);
        // The plain pointer has to be taken before the move: install() becomes the owner, and the
        // test still needs the object to deliver the token.
        RecordingPushService *service = double_.get();
        PushService::install(std::move(double_));

        IOSPushNotifications *push = IOSPushNotifications::startUp();
        // Login before the system has delivered a token: the registration waits for it.
        IOSPushNotifications::registerAfterLogin(cards, names);
        QSignalSpy put(push, &IOSPushNotifications::tokenPut);
        service->deliverToken(QStringLiteral("deviceToken42"));
        QVERIFY(put.wait(10000));
        QCOMPARE(put[0][0].toInt(), 201); // accepted with the configured key and secret
        QVERIFY(server.server().database()->hasPushToken(QStringLiteral("deviceToken42")));

        DeviceRegistry &registry = server.server().amfGateway()->registry();
        // The registry gives the test no signal to wait for, so it is polled; the answer to the
        // token upload does not say that the gateway has it too.
        QTRY_VERIFY(registry.hasToken(QStringLiteral("deviceToken42")));
        const QList<DeviceRegistry::Card> registered =
            registry.cards(QStringLiteral("deviceToken42"));
        QCOMPARE(registered.size(), cards.size());
        for (qsizetype i = 0; i < cards.size(); ++i) {
            // The order must survive as well as the content, since a number with the wrong name
            // would pass a mere count.
            QCOMPARE(registered[i].number, cards[i]);
            QCOMPARE(registered[i].name, names[i]);
        }
    }
};

QTEST_GUILESS_MAIN(TestPushRegistration)
#include "tst_pushregistration.moc"
