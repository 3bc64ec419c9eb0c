/*
 * Runs HttpRequest against a loopback HTTP server and checks both ends: the form that arrived, and
 * what the callbacks, session, message overlay and debug log make of the answer. A test sets up
 * the server first, then a Client whose INI file carries the server's address, so the order of the
 * two matters. It then posts, spies on handled and lets the event loop run until that signal
 * comes. The clock is fixed by the Client, which lets the tests compute the expected signature
 * themselves.
 */
#include "ClientConfig.h"
#include "DebugLogCapture.h"
#include "LoopbackHttpServer.h"
#include "net/HttpRequest.h"
#include "shell/AppContext.h"
#include "shell/CommonFunc.h"
#include "shell/Global.h"
#include "shell/LoadingUI.h"
#include "shell/Session.h"
#include "toolkit/MiText.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr qint64 Now = 1449849600; // a fixed clock, so that the signature is known
const QString Key = QStringLiteral("test-signing-key");

QString md5(const QString &text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// The application pointed at the loopback server through its INI file.
struct Client {
    explicit Client(const LoopbackHttpServer &server) : context(options(server)) {
        // The clock counts milliseconds while s_time counts seconds: 1449849600200 has to be sent
        // as 1449849600.
        CommonFunc::setClock([] { return Now * 1000 + 200; });
        Global::createStage(540, 960); // the message overlay lives on the display
    }
    AppContext::Options options(const LoopbackHttpServer &server) {
        const QString ini = ClientConfig::write(
            dir.path() + QStringLiteral("/kidlark.ini"),
            {{QStringLiteral("domain"), server.baseUrl()}, {QStringLiteral("api_key"), Key}});
        return AppContext::Options{dir.path(), ini};
    }
    // Declared before context because options() uses dir while context is being initialised, and
    // members are initialised in order of declaration. Destruction runs the other way round, so
    // the context is gone before its directory is removed.
    QTemporaryDir dir;
    AppContext context;
};

// Posts and waits until the request has been handled; true when the callback ran.
bool postAndWait(const QString &action, const QVariantMap &args, QJsonObject *result = nullptr,
                 bool showLoading = true) {
    bool called = false;
    HttpRequest *request = HttpRequest::post(
        action, args,
        [&](const QJsonObject &answer) {
            called = true;
            if (result)
                *result = answer;
        },
        showLoading);
    // Attaching the spy after the post is early enough: the outcome arrives through the event
    // loop, which does not run again until wait().
    QSignalSpy handled(request, &HttpRequest::handled);
    // QVERIFY leaves its function with a plain return, which a function returning bool does not
    // allow; the lambda gives it a void one. A timeout thus marks the test as failed, but
    // postAndWait still goes on to return called.
    [&] { QVERIFY(handled.wait(10000)); }();
    return called;
}

// The scene is checked before the text because a hidden overlay can still exist, off the display,
// with its last text in the label. No overlay at all counts as not showing.
bool overlayShows(const QString &text) {
    LoadingUI *overlay = Global::loadingUI();
    return overlay && overlay->scene() && overlay->label()->text() == text;
}

// Hiding takes the overlay off the display.
bool overlayHidden() {
    // An overlay that was never created counts as hidden too.
    return !Global::loadingUI() || !Global::loadingUI()->scene();
}

} // namespace

class TestHttpRequest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs the caller's fields with the texts expected on the wire: 3 becomes "3" and
    // true becomes "true". The title holds a plus, an ampersand and an equals sign, which have to
    // be escaped to arrive as one field.
    void signsEveryRequest_data() {
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<QVariantMap>("sent"); // besides s_time and s_sign
        QTest::newRow("no fields") << QVariantMap() << QVariantMap();
        QTest::newRow("typed fields")
            << QVariantMap{{"sid", 3}, {"flag", true}, {"title", "班级 a+b&c=d"}}
            << QVariantMap{{"sid", "3"}, {"flag", "true"}, {"title", "班级 a+b&c=d"}};
        // The caller's s_time and s_sign are missing from the second map because the request's own
        // values must take their place, while id passes through.
        QTest::newRow("caller's signature replaced")
            << QVariantMap{{"s_time", 1}, {"s_sign", "forged"}, {"id", 9}}
            << QVariantMap{{"id", "9"}};
    }
    void signsEveryRequest() {
        QFETCH(QVariantMap, args);
        QFETCH(QVariantMap, sent);
        LoopbackHttpServer server;
        server.answer(200, "{\"status\":1,\"msg\":\"ok\",\"data\":{\"n\":[1,2]}}");
        Client client(server);

        QJsonObject result;
        QVERIFY(postAndWait(QStringLiteral("getNoticeList"), args, &result));
        QCOMPARE(result.value("status").toInt(), 1);
        QCOMPARE(result.value("data").toObject().value("n").toArray().size(), 2);

        QCOMPARE(server.requests().size(), 1);
        const LoopbackHttpServer::Request &request = server.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/App/getNoticeList"));
        QVERIFY(
            request.headers.value("content-type").startsWith("application/x-www-form-urlencoded"));
        // The whole form is compared, not single fields, so an unexpected extra field fails the
        // test just as a missing one does.
        QHash<QString, QString> expected;
        for (auto it = sent.begin(); it != sent.end(); ++it)
            expected.insert(it.key(), it.value().toString());
        expected.insert("s_time", QString::number(Now));
        // The signature is the lower-case hex MD5 of key, time in seconds and key again, joined by
        // vertical bars.
        expected.insert("s_sign", md5(Key + "|" + QString::number(Now) + "|" + Key));
        QCOMPARE(request.form(), expected);
    }

    // The first check pins the exact text that is hashed, so that a change of separator or order
    // shows up here without any server. The others show that equal seconds give equal signatures
    // and that one second more gives a different one.
    void signatureDependsOnTheSecondOnly() {
        QCOMPARE(HttpRequest::signature(Now, Key), md5(Key + "|1449849600|" + Key));
        QCOMPARE(HttpRequest::signature(Now, Key), HttpRequest::signature(Now, Key));
        QVERIFY(HttpRequest::signature(Now, Key) != HttpRequest::signature(Now + 1, Key));
    }

    // The log may name fields and count bytes, but must not contain the values sent, the
    // signature, the session token or the content of the answer.
    void traceNamesTheActionStatusAndSizesOnly() {
        LoopbackHttpServer server;
        const QByteArray answer = "{\"status\":1,\"data\":{\"mobile\":\"13800000001\"}}";
        server.answer(200, answer);
        Client client(server);
        const QString token = QString(64, QLatin1Char('e'));
        Session::current().setToken(token);
        DebugLogCapture log;
        const QString secret = QStringLiteral("0c9669ec677a29edba9daea8a68227df");
        QVERIFY(postAndWait(
            QStringLiteral("login"),
            {{"pass", secret}, {"opass", secret}, {"code", "246810"}, {"user", "teacher1"}}));
        const QString sign = md5(Key + "|" + QString::number(Now) + "|" + Key);
        const QString sent = QString::fromUtf8(server.requests().first().body);
        // These cover both directions: the first four go out with the request, while the mobile
        // number comes back in the answer.
        for (const QString &hidden :
             {secret, sign, token, QStringLiteral("teacher1"), QStringLiteral("13800000001")})
            QVERIFY2(!log.contains(hidden), qPrintable(log.all()));
        // Field names are logged in alphabetical order and include the three that the request adds
        // itself: s_sign, s_time and s_token. The size is that of the encoded body, not of the
        // values.
        QVERIFY2(log.contains("http login (code,opass,pass,s_sign,s_time,s_token,user): " +
                              QString::number(sent.toUtf8().size()) + " bytes"),
                 qPrintable(log.all()));
        QVERIFY2(log.contains("http login answered: status 1, " + QString::number(answer.size()) +
                              " bytes"),
                 qPrintable(log.all()));
        const QHash<QString, QString> form = server.requests().first().form();
        QCOMPARE(form.value("pass"), secret); // still sent
        QCOMPARE(form.value("s_token"), token);
    }

    // A new context has no session token, so the s_token given by the caller must be dropped
    // rather than passed on.
    void noTokenWithoutASession() {
        LoopbackHttpServer server;
        server.answer(200, "{\"status\":1}");
        Client client(server);
        QVERIFY(postAndWait(QStringLiteral("login"), {{"s_token", "forged"}}));
        QVERIFY(!server.requests().first().form().contains("s_token"));
    }

    // The client finds out once, for every screen; a late answer for an earlier session
    // ends nothing.
    void answerThatTheSessionEndedEndsIt_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("newLoginMeanwhile");
        QTest::addColumn<bool>("ends");
        const QByteArray ended = "{\"status\":0,\"msg\":\"请重新登录\"}";
        // Only status 0 together with this message ends the session. The last two rows each change
        // one half of that condition, and neither may end it.
        QTest::newRow("ended") << ended << false << true;
        QTest::newRow("ended, but logged in again meanwhile") << ended << true << false;
        QTest::newRow("other refusal")
            << QByteArray("{\"status\":0,\"msg\":\"密码错误\"}") << false << false;
        QTest::newRow("success with that text")
            << QByteArray("{\"status\":1,\"msg\":\"请重新登录\"}") << false << false;
    }
    void answerThatTheSessionEndedEndsIt() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, newLoginMeanwhile);
        QFETCH(bool, ends);
        LoopbackHttpServer server;
        server.answer(200, answer);
        Client client(server);
        Session::current().setToken(QStringLiteral("first"));
        QSignalSpy expired(&Session::current(), &Session::expired);
        bool called = false;
        HttpRequest *request = HttpRequest::post(QStringLiteral("getPushList"), {},
                                                 [&](const QJsonObject &) { called = true; });
        // The request has already been made under "first". Changing the token before the event
        // loop runs makes its answer belong to an earlier session, so "second" has to survive.
        if (newLoginMeanwhile)
            Session::current().setToken(QStringLiteral("second"));
        QSignalSpy handled(request, &HttpRequest::handled);
        QVERIFY(handled.wait(10000));
        QVERIFY(called); // the screen still hears its answer
        // Both effects go together: when the session ends, expired is emitted once and the token
        // is cleared; otherwise neither happens.
        QCOMPARE(expired.size(), ends ? 1 : 0);
        QCOMPARE(Session::current().token().isEmpty(), ends);
    }

    // Several screens' requests may be on their way when the session ends: the ones answered
    // after the first leave its message on display.
    void lateAnswerLeavesTheSessionEndedMessage_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("ended as well") << QByteArray("{\"status\":0,\"msg\":\"请重新登录\"}");
        QTest::newRow("answered before it ended") << QByteArray("{\"status\":1}");
    }
    void lateAnswerLeavesTheSessionEndedMessage() {
        QFETCH(QByteArray, answer);
        LoopbackHttpServer server;
        server.answer(200, answer);
        Client client(server);
        Session::current().setToken(QStringLiteral("first"));
        // This request puts up the loading message by default. The session then ends and its
        // message replaces that text, all before the answer can be processed, so the answer finds
        // a newer message than its own.
        HttpRequest *late = HttpRequest::post(QStringLiteral("getPushList"), {}, {});
        Session::current().expire(QStringLiteral("first"));
        Global::showMsg(Session::SessionEndedMsg);
        QSignalSpy handled(late, &HttpRequest::handled);
        QVERIFY(handled.wait(10000));
        QVERIFY(overlayShows(Session::SessionEndedMsg));
    }

    // An answer hides what was on display when its request went out, never a message shown
    // since, such as another screen's refusal.
    void answerHidesOnlyWhatWasShownBeforeItWentOut_data() {
        QTest::addColumn<bool>("shownAfter");
        QTest::newRow("shown before it went out") << false;
        QTest::newRow("shown while it was out") << true;
    }
    // Both rows use the same text and the same answer; only the moment of showMsg differs. Shown
    // first, the refusal is replaced by the loading message and then hidden with it. Shown second,
    // it is newer than the request and stays, so the expected result equals shownAfter.
    void answerHidesOnlyWhatWasShownBeforeItWentOut() {
        QFETCH(bool, shownAfter);
        LoopbackHttpServer server;
        server.answer(200, "{\"status\":1}");
        Client client(server);
        const QString refusal = QStringLiteral("验证码已失效，请重新获取");
        if (!shownAfter)
            Global::showMsg(refusal);
        HttpRequest *request = HttpRequest::post(QStringLiteral("getPushList"), {}, {});
        if (shownAfter)
            Global::showMsg(refusal);
        QSignalSpy handled(request, &HttpRequest::handled);
        QVERIFY(handled.wait(10000));
        QCOMPARE(overlayShows(refusal), shownAfter);
    }

    // Logging out must not wipe the message that the password was changed, neither by a loading
    // text when the request starts nor by hiding the overlay at the end.
    void untouchedOverlayStaysAsItIs() {
        LoopbackHttpServer server;
        server.answer(200, "{\"status\":1}");
        Client client(server);
        Global::showMsg(QStringLiteral("密码修改成功"));
        // The fourth argument, an empty initialiser, means false for the loading flag; Untouched
        // covers the hiding that would otherwise follow even without a loading message.
        HttpRequest *request = HttpRequest::post(QStringLiteral("logout"), {}, {}, {},
                                                 HttpRequest::Overlay::Untouched);
        QSignalSpy handled(request, &HttpRequest::handled);
        QVERIFY(handled.wait(10000));
        QVERIFY(overlayShows(QStringLiteral("密码修改成功")));
    }

    // A refusal with status 0 is still an answer: the callback runs, and the loading message goes
    // away as it would after a success.
    void loadingMessageAndAnswer() {
        LoopbackHttpServer server;
        server.answer(200, "{\"status\":0,\"msg\":\"密码错误\"}");
        Client client(server);
        bool called = false;
        HttpRequest *request = HttpRequest::post(QStringLiteral("login"), {},
                                                 [&](const QJsonObject &) { called = true; });
        // The loading message is up as soon as post() returns, before the event loop has run.
        QVERIFY(overlayShows(QStringLiteral("加载中...")));
        QSignalSpy handled(request, &HttpRequest::handled);
        QVERIFY(handled.wait(10000));
        QVERIFY(called);
        QVERIFY(overlayHidden());
    }

    // Turning the loading message off affects only the start of the request. The older message
    // stays readable while the request is out, and the answer still hides it.
    void withoutLoadingStillHidesTheOverlay() {
        LoopbackHttpServer server;
        server.answer(200, "{\"status\":1}");
        Client client(server);
        Global::showMsg(QStringLiteral("其他消息"));
        bool called = false;
        HttpRequest *request = HttpRequest::post(
            QStringLiteral("getPushList"), {}, [&](const QJsonObject &) { called = true; }, false);
        QVERIFY(overlayShows(QStringLiteral("其他消息")));
        QSignalSpy handled(request, &HttpRequest::handled);
        QVERIFY(handled.wait(10000));
        QVERIFY(called);
        QVERIFY(overlayHidden());
    }

    // Each row names a way to fail and a piece of the log line that tells it apart. The body of
    // the "500" row would be a valid success, so the HTTP status alone has to make it a failure.
    void failuresReachNoCallback_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("logged");
        QTest::newRow("not JSON") << "html"
                                  << "not a JSON object";
        QTest::newRow("JSON but not an object") << "array"
                                                << "not a JSON object";
        QTest::newRow("server error") << "500"
                                      << "http failed";
        QTest::newRow("never answers") << "silent"
                                       << "http timed out";
        QTest::newRow("nobody listening") << "closed"
                                          << "http failed";
    }
    void failuresReachNoCallback() {
        QFETCH(QString, kind);
        QFETCH(QString, logged);
        // Held by pointer so that the "closed" row can destroy the server after the Client has
        // taken over its address.
        auto server = std::make_unique<LoopbackHttpServer>();
        if (kind == "html")
            server->answer(200, "<html>Service Unavailable</html>", "text/html");
        else if (kind == "array")
            server->answer(200, "[1,2]");
        else if (kind == "500")
            server->answer(500, "{\"status\":1}");
        else if (kind == "silent")
            server->neverAnswer();
        Client client(*server);
        if (kind == "closed")
            server.reset(); // the port is free again: the connection is refused
        // 200 ms keeps the silent row short and well inside the 10 seconds that postAndWait
        // allows, so that the request's own timeout ends it.
        HttpRequest::setTimeout(200);
        DebugLogCapture log;
        QVERIFY(!postAndWait(QStringLiteral("getSduteList"), {{"sid", 1}}));
        QVERIFY2(log.contains(logged), qPrintable(log.all()));
    }

    // A plain text file: the body as sent, unsigned, no loading message; failures are failures.
    void getFetchesText_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("text") << "text" << true;
        QTest::newRow("not found") << "404" << false;
        QTest::newRow("never answers") << "silent" << false;
    }
    // Unlike post(), get() takes a second callback that receives the reason for a failure.
    void getFetchesText() {
        QFETCH(QString, kind);
        QFETCH(bool, delivered);
        LoopbackHttpServer server;
        if (kind == "text")
            server.answer(200, "V1.0.2\n版本", "text/plain; charset=utf-8");
        else if (kind == "404")
            server.answer(404, "not here", "text/plain");
        else
            server.neverAnswer();
        Client client(server);
        HttpRequest::setTimeout(200);
        QString text;
        bool called = false;
        QString failure;
        HttpRequest *request = HttpRequest::get(
            QUrl(server.baseUrl() + "/version.txt"),
            [&](const QString &t) {
                called = true;
                text = t;
            },
            [&](const QString &reason) { failure = reason; });
        // Checked before waiting, when a loading message would still be on display.
        QVERIFY(overlayHidden());
        QSignalSpy handled(request, &HttpRequest::handled);
        QVERIFY(handled.wait(10000));
        QCOMPARE(called, delivered);
        // Exactly one side hears of the outcome: either the text is delivered and no reason is
        // given, or a reason is given and no text.
        QCOMPARE(failure.isEmpty(), delivered);
        if (delivered) {
            QCOMPARE(text, QStringLiteral("V1.0.2\n版本"));
            QCOMPARE(server.requests().first().method, QByteArray("GET"));
            QCOMPARE(server.requests().first().path, QByteArray("/version.txt"));
        }
        if (kind == "silent")
            QCOMPARE(failure, QStringLiteral("timed out"));
    }

    // The server and the flag live outside the inner block, so they outlast the Client and can
    // show whether anything still reaches the callback.
    void applicationGoneBeforeTheAnswer() {
        LoopbackHttpServer server;
        server.neverAnswer();
        QSignalSpy received(&server, &LoopbackHttpServer::requestReceived);
        bool called = false;
        {
            Client client(server);
            HttpRequest::post(QStringLiteral("getPushList"), {},
                              [&](const QJsonObject &) { called = true; });
            // Waiting until the server has the request makes sure that it is really under way when
            // the Client is destroyed, not merely queued.
            QVERIFY(received.wait(10000));
        }
        // The request went with the application object: nothing may call back now.
        server.answer(200, "{}");
        QCoreApplication::processEvents();
        QVERIFY(!called);
    }
};

// The stage and its overlay need a GUI application object, which the guiless variant would not
// create.
QTEST_MAIN(TestHttpRequest)
#include "tst_httprequest.moc"
