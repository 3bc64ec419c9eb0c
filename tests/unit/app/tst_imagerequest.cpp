/*
 * Uploads byte arrays through ImageRequest to a loopback server and checks the request as received
 * and the outcome as reported. The picture is the raw body, so the signature, session token and
 * extra fields travel in the query string instead. Client prepares the INI file, context and
 * clock, and its upload() blocks until handled and returns what the callback was given. The
 * percentage calculation is tested on its own, without a server.
 */
#include "ClientConfig.h"
#include "LoopbackHttpServer.h"
#include "net/HttpRequest.h"
#include "net/ImageRequest.h"
#include "shell/AppContext.h"
#include "shell/CommonFunc.h"
#include "shell/Session.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr qint64 Now = 1449849600;

struct Client {
    explicit Client(const LoopbackHttpServer &http) {
        const QString ini = ClientConfig::write(dir.filePath(QStringLiteral("kidlark.ini")),
                                                {{"domain", http.baseUrl()}, {"api_key", "k"}});
        context = std::make_unique<AppContext>(AppContext::Options{dir.path(), ini});
        // At 600 ms past the second the expected s_time is Now + 1, so cutting off the
        // milliseconds would fail the test.
        CommonFunc::setClock([] { return Now * 1000 + 600; });
    }
    // A separate called flag tells a reported failure from a callback that never ran; success is
    // false in both cases.
    struct Outcome {
        bool called = false;
        bool success = false;
        QJsonObject answer;
    };
    Outcome upload(const QByteArray &bytes, const QVariantMap &fields = {}) {
        Outcome out;
        ImageRequest *r = ImageRequest::post(
            QStringLiteral("uploadImage"), bytes,
            [&](bool ok, const QJsonObject &a) {
                out = {true, ok, a};
            },
            fields);
        QSignalSpy handled(r, &ImageRequest::handled);
        // The lambda gives QVERIFY a void function to return from, since upload() itself returns a
        // value.
        [&] { QVERIFY(handled.wait(10000)); }();
        return out;
    }
    QTemporaryDir dir;
    // Created in the constructor body because the INI file must be written first. Declared after
    // dir, it is destroyed before the directory is removed.
    std::unique_ptr<AppContext> context;
};

// Takes what follows the first question mark. Without one, indexOf gives -1 and the whole text is
// parsed.
QUrlQuery queryOf(const QByteArray &path) {
    return QUrlQuery(QString::fromUtf8(path.mid(path.indexOf('?') + 1)));
}

} // namespace

class TestImageRequest : public QObject {
    Q_OBJECT

private slots:
    void postsTheBytesWithASignedQuery_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QString>("token");
        QTest::newRow("picture, no extra fields")
            << QByteArray::fromHex("89504e470d0a1a0a0001") << QVariantMap() << QString();
        QTest::newRow("empty picture") << QByteArray() << QVariantMap() << QString();
        // Unescaped, the ampersand in this value would start a second s_sign field.
        QTest::newRow("extra field cannot add fields")
            << QByteArray("x") << QVariantMap{{"tag", "a&s_sign=0"}} << QString();
        QTest::newRow("the session rides along")
            << QByteArray("x") << QVariantMap{{"s_token", "forged"}} << QString(64, 'c');
    }
    void postsTheBytesWithASignedQuery() {
        QFETCH(QByteArray, bytes);
        QFETCH(QVariantMap, fields);
        QFETCH(QString, token);
        LoopbackHttpServer http;
        http.answer(200, "{\"status\":1,\"data\":\"http://x/p.png\"}");
        Client client(http);
        Session::current().setToken(token);
        // Replaces the forged token in the expectation, so that the count and the loop below cover
        // the session's token as well.
        if (!token.isEmpty())
            fields.insert("s_token", token); // what the session makes of the caller's field
        const Client::Outcome out = client.upload(bytes, fields);
        QVERIFY(out.success);
        QCOMPARE(out.answer.value("data").toString(), QStringLiteral("http://x/p.png"));

        const LoopbackHttpServer::Request &req = http.requests().first();
        QCOMPARE(req.method, QByteArray("POST"));
        QCOMPARE(req.path.left(req.path.indexOf('?')), QByteArray("/App/uploadImage"));
        QCOMPARE(req.headers.value("content-type"), QByteArray("application/octet-stream"));
        QCOMPARE(req.body, bytes);
        const QUrlQuery query = queryOf(req.path);
        // The 2 stands for s_time and s_sign. With one extra field the total must be 3, which
        // rules out injected or repeated fields.
        QCOMPARE(query.queryItems().size(), 2 + fields.size());
        QCOMPARE(query.hasQueryItem("s_token"), !token.isEmpty());
        QCOMPARE(query.queryItemValue("s_time"), QString::number(Now + 1));
        QCOMPARE(query.queryItemValue("s_sign"), HttpRequest::signature(Now + 1, "k"));
        for (auto it = fields.begin(); it != fields.end(); ++it)
            QCOMPARE(query.queryItemValue(it.key(), QUrl::FullyDecoded), it.value().toString());
    }

    // Unlike HttpRequest::post, a failed upload does run its callback, with ok set to false, so a
    // waiting caller can go on. One row of trouble is a body that is not JSON, the other an HTTP
    // error with a JSON body.
    void everyFailureReleasesTheCaller() {
        LoopbackHttpServer http;
        Client client(http);
        http.answer(200, "<html>", "text/html");
        Client::Outcome out = client.upload("x");
        QVERIFY(out.called && !out.success);
        http.answer(500, R"({"status":0})");
        out = client.upload("x");
        QVERIFY(out.called && !out.success);
    }

    void percentages_data() {
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        // A total of -1 or 0 must give 0 instead of a negative result or a division by zero. 2 of
        // 3 is 66.67 percent, cut down to 66.
        QTest::newRow("unknown total") << qint64(500) << qint64(-1) << 0;
        QTest::newRow("nothing to send") << qint64(0) << qint64(0) << 0;
        QTest::newRow("truncated") << qint64(2) << qint64(3) << 66;
        QTest::newRow("done") << qint64(3) << qint64(3) << 100;
    }
    void percentages() {
        QFETCH(qint64, sent);
        QFETCH(qint64, total);
        QFETCH(int, percent);
        QCOMPARE(ImageRequest::percent(sent, total), percent);
    }
};

QTEST_GUILESS_MAIN(TestImageRequest)
#include "tst_imagerequest.moc"
