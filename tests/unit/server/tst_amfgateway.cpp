/*
 * Sends encoded AMF packets to AmfGateway::handle and checks the decoded reply together with what
 * the device registry holds afterwards. The helpers build a body from the inside out: list packs
 * texts, request puts such lists into a call, and registration fills in the call that records a
 * device. The answer method does the reverse for the reply. Each data row runs against its own
 * gateway on an empty in-memory database, so nothing recorded by one row can reach the next.
 */
#include "server/AmfGateway.h"

#include "protocol/Amf3.h"
#include "protocol/AmfPacket.h"
#include "protocol/Zlib.h"

#include <QSqlDatabase>
#include <QTest>

#include <memory>

namespace {

// A compressed list of Base64 texts, as the remoting client writes both arguments of Say.
QByteArray list(const QStringList &texts) {
    // Each text becomes UTF-8, then Base64, and goes into the list as a string: "1" is sent as
    // "MQ==". The list is AMF3 encoded before it is compressed, so the gateway has to undo the
    // layers in the opposite order.
    QVariantList items;
    for (const QString &t : texts)
        items.append(QString::fromLatin1(t.toUtf8().toBase64()));
    return protocol::zlib::compress(protocol::amf3::encode(items));
}

QByteArray request(const QVariantList &arguments,
                   const QString &target = QStringLiteral("Quarn.Engine.Game.AMF.AmfHandler.Say")) {
    protocol::AmfPacket packet;
    packet.version = 3;
    // "/1" is the response address of the call; the gateway answers to it with /onResult or
    // /onStatus added.
    packet.messages.append({target, QStringLiteral("/1"), arguments});
    return protocol::encodeAmfPacket(packet);
}

// The first argument is an empty list. The second holds the action "1", the token, and the cards
// and names as two comma-separated texts matched by position.
QByteArray registration(const QString &token, const QString &cards, const QString &names) {
    return request({list({}), list({"1", token, cards, names})});
}

} // namespace

class TestAmfGateway : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordsTokenRegistrations_data();
    void recordsTokenRegistrations();
    void answersBadCalls_data();
    void answersBadCalls();

private:
    protocol::AmfMessage answer(const QByteArray &body);

    std::unique_ptr<AmfGateway> m_gateway;
};

// QtTest calls init and cleanup around each data row. A SQLite :memory: database lives only as
// long as its connection, so opening a new one gives empty tables.
void TestAmfGateway::init() {
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("amf"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    m_gateway = std::make_unique<AmfGateway>(db);
    QVERIFY(m_gateway->registry().isReady());
}

// The gateway was built on this connection, so it goes first: removeDatabase expects nothing to be
// using the connection any more. The handle used for close is a temporary and is gone by the end
// of its statement.
void TestAmfGateway::cleanup() {
    m_gateway.reset();
    QSqlDatabase::database(QStringLiteral("amf")).close();
    QSqlDatabase::removeDatabase(QStringLiteral("amf"));
}

protocol::AmfMessage TestAmfGateway::answer(const QByteArray &body) {
    const auto packet = protocol::decodeAmfPacket(m_gateway->handle(body));
    // A reply that does not decode, or has other than one message, comes back as a default
    // message. Its empty target then fails the caller's comparison.
    if (!packet || packet->messages.size() != 1)
        return {};
    return packet->messages.first();
}

void TestAmfGateway::recordsTokenRegistrations_data() {
    QTest::addColumn<QString>("cards");
    QTest::addColumn<QString>("names");
    QTest::addColumn<QStringList>("expected"); // card=name

    // One child with one card and one with two: the second child's name twice.
    QTest::newRow("parent") << "1001,2001,2002"
                            << "小明,小红,小红"
                            << QStringList{"1001=小明", "2001=小红", "2002=小红"};
    // No cards at all: the empty text must give no entry, not one card with an empty number.
    QTest::newRow("teacher") << ""
                             << "" << QStringList{};
    // A card without a name at its position is still kept, with an empty name.
    QTest::newRow("fewer names than cards") << "1001,1002"
                                            << "小明" << QStringList{"1001=小明", "1002="};
}

void TestAmfGateway::recordsTokenRegistrations() {
    QFETCH(QString, cards);
    QFETCH(QString, names);
    QFETCH(QStringList, expected);

    // An earlier registration of the same device is replaced, not added to.
    answer(registration("device-token-1", "9999", "旧"));
    const protocol::AmfMessage reply = answer(registration("device-token-1", cards, names));

    QCOMPARE(reply.targetUri, QStringLiteral("/1/onResult"));
    QCOMPARE(reply.body.toMap().value("Success").toBool(), true);
    // For the teacher row this is the only sign in the registry that the device was recorded.
    QVERIFY(m_gateway->registry().hasToken("device-token-1"));
    QStringList stored;
    for (const DeviceRegistry::Card &c : m_gateway->registry().cards("device-token-1"))
        stored.append(c.number + '=' + c.name);
    QCOMPARE(stored, expected);
    QVERIFY(m_gateway->registry().tokensForCard("9999").isEmpty());
}

// Calls that cannot be routed or unpacked get /onStatus with a description. Those unpacked but
// refused get an ordinary /onResult whose Success is false.
void TestAmfGateway::answersBadCalls_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("target"); // "" when nothing can be answered
    QTest::addColumn<bool>("success");

    const QByteArray headers = list({});
    QTest::newRow("not an AMF packet") << QByteArray("POST nonsense") << "" << false;
    QTest::newRow("unknown service")
        << request({headers, list({"1", "t", "", ""})}, "Other.Say") << "/1/onStatus" << false;
    QTest::newRow("one argument") << request({headers}) << "/1/onStatus" << false;
    QTest::newRow("argument not bytes") << request({headers, "1"}) << "/1/onStatus" << false;
    QTest::newRow("not zlib") << request({headers, QByteArray("abc")}) << "/1/onStatus" << false;
    // The outer layers are sound here, so the call gets as far as the element, where * is outside
    // the Base64 alphabet.
    QTest::newRow("element not Base64")
        << request(
               {headers, protocol::zlib::compress(protocol::amf3::encode(QVariantList{"*not*"}))})
        << "/1/onStatus" << false;
    QTest::newRow("unknown action") << request({headers, list({"7"})}) << "/1/onResult" << false;
    QTest::newRow("no token yet") << registration("", "1001", "小明") << "/1/onResult" << false;
}

void TestAmfGateway::answersBadCalls() {
    QFETCH(QByteArray, body);
    QFETCH(QString, target);
    QFETCH(bool, success);

    if (target.isEmpty()) {
        // Called directly, since answer would turn an empty reply into a default message and hide
        // the difference.
        QVERIFY(m_gateway->handle(body).isEmpty());
        return;
    }
    const protocol::AmfMessage reply = answer(body);
    QCOMPARE(reply.targetUri, target);
    const QVariantMap value = reply.body.toMap();
    if (target.endsWith("/onStatus"))
        QVERIFY(!value.value("description").toString().isEmpty());
    else
        QCOMPARE(value.value("Success").toBool(), success);
    // Checked for each row that gets a reply, though it matters most for the registration with an
    // empty token.
    QVERIFY(!m_gateway->registry().hasToken(""));
}

QTEST_GUILESS_MAIN(TestAmfGateway)
#include "tst_amfgateway.moc"
