/*
 * Drives real SMS requests at a loopback HTTP server and checks the query they send, the callback
 * and what reaches the log. A test first scripts the server's answer, then builds a Client, which
 * writes a config pointing at that server and pins the clock, and then posts and waits for the
 * handled signal. The sign field depends on the time, so the pinned clock is what lets the tests
 * work out the expected sign for themselves.
 */
#include "ClientConfig.h"
#include "DebugLogCapture.h"
#include "LoopbackHttpServer.h"
#include "net/SmsRequest.h"
#include "shell/AppContext.h"
#include "shell/CommonFunc.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// In seconds. The clock set below returns milliseconds, 1449849600400, and the query must carry
// 1449849600, so the last 400 ms have to be dropped.
constexpr qint64 Now = 1449849600;

QString md5(const QString &text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

struct Client {
    // The server must already be listening, since its address is written into the ini here, and
    // the ini must exist before the context that is given its path.
    explicit Client(const LoopbackHttpServer &http) {
        const QString ini = ClientConfig::write(
            dir.filePath(QStringLiteral("kidlark.ini")),
            {{"api_sms", http.baseUrl() + "/apisms/index/send"}, {"api_sms_key", "sms-key"}});
        context = std::make_unique<AppContext>(AppContext::Options{dir.path(), ini});
        CommonFunc::setClock([] { return Now * 1000 + 400; });
    }
    // Posts and waits; true when the callback ran.
    bool post(const QString &phone, QJsonObject *answer = nullptr) {
        bool called = false;
        // The callback holds references to locals of post; the wait below keeps them in scope
        // while the answer is on its way.
        auto *sms = new SmsRequest([&](const QJsonObject &a) {
            called = true;
            if (answer)
                *answer = a;
        });
        QSignalSpy handled(sms, &SmsRequest::handled);
        sms->post(phone);
        // QVERIFY expands to a bare return, which a bool method can't contain, so it gets a void
        // lambda. After a timeout the test is marked failed and post still returns the flag.
        [&] { QVERIFY(handled.wait(10000)); }();
        return called;
    }
    // Declared before the context, so it is destroyed after it and the folder outlives the
    // context.
    QTemporaryDir dir;
    std::unique_ptr<AppContext> context;
};

} // namespace

class TestSmsRequest : public QObject {
    Q_OBJECT

private slots:
    void sendsTheSignedFields_data() {
        QTest::addColumn<QString>("phone");
        QTest::newRow("plain") << QStringLiteral("13800000001");
        // Sent unescaped, the ampersand would cut the phone short at "138" and start a second
        // field x, so this row shows that the value is escaped.
        QTest::newRow("as typed, spaces and plus kept") << QStringLiteral(" +86 138&x=1");
    }
    void sendsTheSignedFields() {
        QFETCH(QString, phone);
        LoopbackHttpServer http;
        http.answer(200, R"({"status":1,"data":"abc"})");
        Client client(http);
        QJsonObject answer;
        DebugLogCapture log;
        QVERIFY(client.post(phone, &answer));
        QCOMPARE(answer.value("data").toString(), QStringLiteral("abc"));
        // The code follows from the digest: neither it nor the signature reaches the log.
        QVERIFY(log.contains(QStringLiteral("sms request (ip,phone,time,sign)")));
        QVERIFY(log.contains(QStringLiteral("status 1")));
        for (const QString &hidden :
             {QStringLiteral("\"abc\""), phone,
              md5(QStringLiteral("127.0.0.1") + phone + QString::number(Now) + md5("sms-key"))})
            QVERIFY2(!log.contains(hidden), qPrintable(log.all()));
        QVERIFY(client.post(phone)); // the same second: the same time and sign

        QCOMPARE(http.requests().size(), 2);
        QCOMPARE(http.requests()[0].path, http.requests()[1].path);
        const LoopbackHttpServer::Request &req = http.requests().first();
        QCOMPARE(req.method, QByteArray("GET"));
        QVERIFY(req.path.startsWith("/apisms/index/send?"));
        const QUrlQuery query(QString::fromUtf8(req.path.mid(req.path.indexOf('?') + 1)));
        QCOMPARE(query.queryItemValue("ip", QUrl::FullyDecoded), QStringLiteral("127.0.0.1"));
        QCOMPARE(query.queryItemValue("phone", QUrl::FullyDecoded), phone);
        QCOMPARE(query.queryItemValue("time"), QString::number(Now));
        // The phone enters the digest as typed, not in its escaped form, and the key goes in as
        // its own MD5 rather than as plain text.
        QCOMPARE(query.queryItemValue("sign"),
                 md5(QStringLiteral("127.0.0.1") + phone + QString::number(Now) + md5("sms-key")));
    }

    // A failure still emits handled, which post waits for, but skips the callback. The first case
    // is status 200 with a body that isn't JSON, the second valid JSON under status 500, so
    // neither a good status nor a good body is enough alone.
    void failuresReachNoCallback() {
        LoopbackHttpServer http;
        http.answer(200, "not json", "text/plain");
        Client client(http);
        QVERIFY(!client.post(QStringLiteral("13800000001")));
        http.answer(500, R"({"status":0})");
        QVERIFY(!client.post(QStringLiteral("13800000001")));
    }
};

QTEST_GUILESS_MAIN(TestSmsRequest)
#include "tst_smsrequest.moc"
