/*
 * Starts one server for the whole class, sends it plain HTTP requests and compares status codes,
 * JSON fields and raw bodies with the expected ones. As the fixture is started once, what one test
 * leaves behind, such as uploaded pictures and stored push tokens, is still there for the next.
 * Refusals are mostly described as tables: a _data function fills the rows, and the function of
 * the same name runs once for each. Uploads and SMS requests report a refusal as status 0 in the
 * JSON, while downloads, push tokens and web pages are judged by the HTTP status.
 */
#include "ServerFixture.h"
#include "server/Database.h"
#include "server/DemoPictures.h"
#include "server/PictureStore.h"
#include "server/SmsService.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QTest>
#include <QUrlQuery>

// The platform's endpoints beside the signed actions: picture upload and download, SMS codes,
// the push service's token endpoint, the version file and the web pages.
class tst_HttpEndpoints : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void uploadAndDownloadByteForByte();
    void uploadIsRefused_data();
    void uploadIsRefused();
    void onlyGeneratedNamesAreServed_data();
    void onlyGeneratedNamesAreServed();
    void uploadedPictureJoinsAnAlbum();

    void smsCodeDigest();
    void smsSignatureIsChecked_data();
    void smsSignatureIsChecked();

    void pushTokenNeedsBasicAuth_data();
    void pushTokenNeedsBasicAuth();

    void versionFileIsTheConfiguredText();
    void amfGatewayRefusesWhatIsNoAmf();
    void webPages_data();
    void webPages();

private:
    // Signed with the account's session; "-" signed without one, "" not signed at all.
    ServerFixture::Reply upload(const QByteArray &bytes, const QString &as = "teacher2");

    // Shared by all tests, so they compare against a state taken beforehand or use names of their
    // own rather than expect an empty server.
    ServerFixture m_fixture;
};

// Qt Test calls this once before the first test; if it fails, none of the tests run.
void tst_HttpEndpoints::initTestCase() {
    QVERIFY(m_fixture.start([](ServerOptions &o) {
        // These three values are repeated literally in the version and push token tests and must
        // be changed together with them. The line break is part of the text that is served.
        o.versionText = QStringLiteral("V1.0.2\n");
        o.pushKey = QStringLiteral("key_0123456789abcdefgh");
        o.pushSecret = QStringLiteral("secret_0123456789abcd");
    }));
}

// Returns the reply unchecked, so that the same helper serves the tests of accepted and of refused
// uploads.
ServerFixture::Reply tst_HttpEndpoints::upload(const QByteArray &bytes, const QString &as) {
    const QString path = QStringLiteral("/App/uploadImage");
    QUrl url = m_fixture.url(path);
    // This must be tested before the branch for account names, which would take "-" for an
    // account. With an empty name neither branch runs and the bare address is used.
    if (as == QLatin1String("-")) {
        QUrlQuery query;
        for (const auto &[name, value] : m_fixture.signature())
            query.addQueryItem(name, value);
        url.setQuery(query);
    } else if (!as.isEmpty()) {
        url = m_fixture.signedUrl(path, as);
    }
    // The picture is the whole body, not a form field. The content type is the same for every kind
    // of picture, so the kind expected later cannot come from this header.
    return m_fixture.send("POST", url, bytes, {{"Content-Type", "application/octet-stream"}});
}

void tst_HttpEndpoints::uploadAndDownloadByteForByte() {
    const QByteArray picture = DemoPictures::png(7, 64, 48);
    const QJsonObject answer = upload(picture).json();
    QCOMPARE(answer.value("status").toInt(), 1);
    const QString address = answer.value("data").toString();
    // The answer holds a complete address, which is why it can be fetched below without adding the
    // host.
    QVERIFY2(address.startsWith(m_fixture.baseUrl() + "/uploads/"), qPrintable(address));

    const ServerFixture::Reply fetched = m_fixture.send("GET", QUrl(address));
    QCOMPARE(fetched.status, 200);
    QCOMPARE(fetched.contentType, QByteArray("image/png"));
    // Comparing all the bytes would reveal a picture that was scaled or encoded again on its way.
    QCOMPARE(fetched.body, picture);

    // A JPEG keeps its kind; two uploads of the same bytes get two names.
    const QByteArray jpeg = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(1000, '\x11');
    // These bytes are no complete image, just a JPEG beginning and 1000 filler bytes, so the
    // upload must be accepted without decoding the picture.
    const QString first = upload(jpeg).json().value("data").toString();
    const QString second = upload(jpeg).json().value("data").toString();
    QVERIFY(first.endsWith(".jpg"));
    QVERIFY(first != second);
    QCOMPARE(m_fixture.send("GET", QUrl(second)).body, jpeg);

    // The cap itself is allowed.
    const QByteArray largest = picture + QByteArray(PictureStore::kMaxBytes - picture.size(), 0);
    // Zeros after the PNG bring the body to exactly kMaxBytes. The refused row in
    // uploadIsRefused_data is one byte longer, so the two tests pin the limit from both sides.
    const QJsonObject big = upload(largest).json();
    QCOMPARE(big.value("status").toInt(), 1);
    QCOMPARE(m_fixture.send("GET", QUrl(big.value("data").toString())).body, largest);
}

// Each row breaks one condition and expects the message for that condition, which shows that the
// upload was refused for the intended reason.
void tst_HttpEndpoints::uploadIsRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("as");
    QTest::addColumn<QString>("msg");
    const QByteArray png = DemoPictures::png(1, 8, 8);
    // The account column goes to upload() as it is: "" sends no signature and "-" a signature
    // without a session, hence two different messages for the same valid picture.
    QTest::newRow("unsigned") << png << ""
                              << "签名错误，请求被拒绝";
    QTest::newRow("no session") << png << "-"
                                << "请重新登录";
    QTest::newRow("empty") << QByteArray() << "teacher2"
                           << "图片内容为空";
    // The session is valid here, so only the content can be the reason for the refusal.
    QTest::newRow("not a picture") << QByteArray("<html><script>alert(1)</script>") << "parent4"
                                   << "不支持的图片格式";
    // The filler makes the total kMaxBytes + 1, the smallest size over the limit. The body still
    // begins as a PNG, so the format is not what is refused.
    QTest::newRow("over 10 MiB") << png + QByteArray(PictureStore::kMaxBytes - png.size() + 1, 0)
                                 << "teacher2"
                                 << "图片不能超过10MB";
}

void tst_HttpEndpoints::uploadIsRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, as);
    QFETCH(QString, msg);
    const QDir pictures(QDir(m_fixture.dataDir()).filePath("pictures"));
    // Counted before the upload because earlier tests may have left pictures in the folder; only
    // the difference matters.
    const qsizetype before = pictures.entryList(QDir::Files).size();
    const QJsonObject answer = upload(bytes, as).json();
    QCOMPARE(answer.value("status").toInt(), 0);
    QCOMPARE(answer.value("msg").toString(), msg);
    // A refused upload must leave no file behind, not even a partial one.
    QCOMPARE(pictures.entryList(QDir::Files).size(), before);
}

// The first three rows try to leave the picture folder, the next two name pictures that were never
// uploaded, and the last names none.
void tst_HttpEndpoints::onlyGeneratedNamesAreServed_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("database file") << "/uploads/../kidlark.sqlite";
    // Decoded, this is "../kidlark.sqlite" again, so a check made only on the encoded text would
    // miss it.
    QTest::newRow("encoded climb") << "/uploads/%2e%2e%2fkidlark.sqlite";
    QTest::newRow("absolute path") << "/uploads//etc/passwd";
    QTest::newRow("made-up name") << "/uploads/0123456789abcdef0123456789abcdef.png";
    // The file of this name exists, since the test puts it there before each request. The row
    // above has an equally well-formed name but no file.
    QTest::newRow("file copied in") << "/uploads/ffffffffffffffffffffffffffffffff.png";
    QTest::newRow("folder") << "/uploads/";
}

void tst_HttpEndpoints::onlyGeneratedNamesAreServed() {
    QFETCH(QString, path);
    // A file that sits in the folder but was never handed out stays private.
    QFile planted(
        QDir(m_fixture.dataDir()).filePath("pictures/ffffffffffffffffffffffffffffffff.png"));
    // Opening for writing truncates the file, so repeating this for every row does no harm. It
    // does not create folders: the server must already have made "pictures".
    QVERIFY(planted.open(QIODevice::WriteOnly));
    planted.write(DemoPictures::png(3, 8, 8));
    // Closing writes out the buffered bytes, so the file is complete before the request is made.
    planted.close();

    QUrl url(m_fixture.baseUrl());
    // The tolerant mode keeps "%2e" as an encoded sequence. The default mode would encode the
    // percent sign itself, and the server would get a different path.
    url.setPath(path, QUrl::TolerantMode);
    const ServerFixture::Reply reply = m_fixture.send("GET", url);
    QCOMPARE(reply.status, 404);
    // An SQLite database begins with its format name, so this word in the body would mean that the
    // database file had been sent.
    QVERIFY(!reply.body.contains("SQLite"));
}

void tst_HttpEndpoints::uploadedPictureJoinsAnAlbum() {
    const QString address = upload(DemoPictures::png(9, 32, 32)).json().value("data").toString();
    // The action takes a JSON list of percent-encoded addresses as text, of the form
    // ["http%3A%2F%2F..."]. The answers below are expected to hold the address decoded.
    const QString image = "[\"" + QString::fromUtf8(QUrl::toPercentEncoding(address)) + "\"]";
    m_fixture.actAs("teacher2");
    const QJsonObject created = m_fixture.post("addAlbumCon", {{"cid", "2"},
                                                               {"title", "画展"},
                                                               {"intro", "作品"},
                                                               {"image", image},
                                                               {"userline", "王芳"}});
    QCOMPARE(created.value("status").toInt(), 1);
    // The id arrives as a JSON number, while the parameters of the next request are strings.
    const QString id = QString::number(created.value("data").toObject().value("id").toInt());
    const QJsonObject album = m_fixture.post("getAlbumCon", {{"id", id}, {"cid", "2"}});
    QCOMPARE(album.value("data").toObject().value("image").toArray(), QJsonArray({address}));
    const QJsonArray albums =
        m_fixture.post("getAlbumList", {{"cid", "2"}, {"p", "1"}, {"rows", "10"}})
            .value("data")
            .toArray();
    // Relies on the newest album coming first in the list. Its only picture is also expected as
    // its cover.
    QCOMPARE(albums.first().toObject().value("cover").toString(), address);
}

void tst_HttpEndpoints::smsCodeDigest() {
    const QString key = m_fixture.options().smsKey;
    // The signature covers the time, so the same string has to go into the query and into
    // signatureFor().
    const QString time = QString::number(QDateTime::currentSecsSinceEpoch());
    QUrlQuery query;
    query.addQueryItem("ip", "127.0.0.1");
    query.addQueryItem("phone", "13800000001");
    query.addQueryItem("time", time);
    query.addQueryItem("sign", SmsService::signatureFor(key, "127.0.0.1", "13800000001", time));
    QUrl url = m_fixture.url("/apisms/index/send");
    url.setQuery(query);

    // Has to be announced before the request. It also acts as a check: Qt Test fails the test if
    // the message never appears.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("SMS verification code for 13800000001"));
    const QJsonObject answer = m_fixture.send("GET", url).json();
    QCOMPARE(answer.value("status").toInt(), 1);
    const QString digest = answer.value("data").toString();
    QCOMPARE(digest.size(), 32);
    // The digest is of a six-digit code: exactly one of the million matches.
    int matches = 0;
    // Runs through all codes without stopping at a hit, so that a second match would be counted.
    // Codes are padded with zeros, 42 becoming "000042"; no match at all would mean that the
    // digest is formed differently.
    for (int code = 0; code < 1000000; ++code) {
        if (SmsService::codeDigest(key, QStringLiteral("%1").arg(code, 6, 10, QLatin1Char('0')),
                                   "13800000001") == digest)
            ++matches;
    }
    QCOMPARE(matches, 1);
}

void tst_HttpEndpoints::smsSignatureIsChecked_data() {
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("signedPhone");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("msg");
    // initTestCase() leaves the SMS key alone, so the default is also the key the server uses.
    const QString key = ServerOptions().smsKey;
    QTest::newRow("other key") << "138"
                               << "138"
                               << "guess"
                               << "签名错误，请求被拒绝";
    // The signature is genuine but made for 138, while 139 is sent.
    QTest::newRow("phone changed") << "139"
                                   << "138" << key << "签名错误，请求被拒绝";
    // The phone is signed exactly as sent, so the signature holds and the refusal has to come from
    // the check of the number.
    QTest::newRow("not a number") << "138 or 1"
                                  << "138 or 1" << key << "手机号格式不正确";
}

void tst_HttpEndpoints::smsSignatureIsChecked() {
    QFETCH(QString, phone);
    QFETCH(QString, signedPhone);
    QFETCH(QString, key);
    QFETCH(QString, msg);
    QUrlQuery query;
    query.addQueryItem("ip", "127.0.0.1");
    // Encoded for the query only, "138 or 1" becoming "138%20or%201". The signature below is made
    // over the plain text, so the server has to check the decoded value.
    query.addQueryItem("phone", QString::fromUtf8(QUrl::toPercentEncoding(phone)));
    const QString time = QString::number(QDateTime::currentSecsSinceEpoch());
    query.addQueryItem("time", time);
    query.addQueryItem("sign", SmsService::signatureFor(key, "127.0.0.1", signedPhone, time));
    QUrl url = m_fixture.url("/apisms/index/send");
    url.setQuery(query);
    const QJsonObject answer = m_fixture.send("GET", url).json();
    QCOMPARE(answer.value("status").toInt(), 0);
    QCOMPARE(answer.value("msg").toString(), msg);
    // A refused request must not hand out a digest.
    QVERIFY(!answer.contains("data"));
}

// The order of the rows matters: "again" gets 200 only because "first time" has stored the token,
// and the refused rows must run while AB12 is still unknown.
void tst_HttpEndpoints::pushTokenNeedsBasicAuth_data() {
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("status");
    // Builds the standard header value, the Base64 form of "user:password" after the word Basic.
    const auto basic = [](const char *user, const char *pass) {
        return "Basic " + (QByteArray(user) + ':' + pass).toBase64();
    };
    QTest::newRow("no credentials") << QByteArray() << "AB12" << 401;
    QTest::newRow("wrong secret") << basic("key_0123456789abcdefgh", "secret") << "AB12" << 401;
    QTest::newRow("key swapped") << basic("secret_0123456789abcd", "key_0123456789abcdefgh")
                                 << "AB12" << 401;
    // The credentials are right, so 400 rather than 401 shows that the token itself is refused.
    QTest::newRow("bad token") << basic("key_0123456789abcdefgh", "secret_0123456789abcd")
                               << "AB%20'12" << 400;
    QTest::newRow("first time") << basic("key_0123456789abcdefgh", "secret_0123456789abcd")
                                << "AB12" << 201;
    QTest::newRow("again") << basic("key_0123456789abcdefgh", "secret_0123456789abcd") << "AB12"
                           << 200;
}

void tst_HttpEndpoints::pushTokenNeedsBasicAuth() {
    QFETCH(QByteArray, authorization);
    QFETCH(QString, token);
    QFETCH(int, status);
    QList<QPair<QByteArray, QByteArray>> headers;
    // An empty value stands for sending no header at all, not an empty one.
    if (!authorization.isEmpty())
        headers.append({"Authorization", authorization});
    const ServerFixture::Reply reply =
        m_fixture.send("PUT", m_fixture.url("/api/device_tokens/" + token), {}, headers);
    QCOMPARE(reply.status, status);
    // Asks the database directly, and for AB12 whatever token the row sent. After each refused row
    // it must still be missing.
    QCOMPARE(m_fixture.server().database()->hasPushToken("AB12"), status == 201 || status == 200);
}

void tst_HttpEndpoints::versionFileIsTheConfiguredText() {
    const ServerFixture::Reply reply = m_fixture.get("/version.txt");
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, QByteArray("V1.0.2\n"));
}

void tst_HttpEndpoints::amfGatewayRefusesWhatIsNoAmf() {
    const ServerFixture::Reply reply =
        m_fixture.send("POST", m_fixture.url("/AMF.aspx"), QByteArray("not amf at all"),
                       {{"Content-Type", "application/x-amf"}});
    QCOMPARE(reply.status, 400);
    // Other verbs and unknown paths are simply not there.
    QCOMPARE(m_fixture.get("/AMF.aspx").status, 404);
    QCOMPARE(m_fixture.get("/nothing/here").status, 404);
}

// No test here creates these lessons, notices and articles, so the expected texts depend on the
// data the server starts with.
void tst_HttpEndpoints::webPages_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("contains");
    QTest::newRow("home") << "/Wap/index" << 200 << QStringList{"平台主页", "晨星幼儿园"};
    QTest::newRow("lesson") << "/Wap/less_con/id/1" << 200 << QStringList{"认识数字1到10"};
    QTest::newRow("notice with pictures")
        << "/Wap/notice_con/id/1?r=2026-12-23%2010:00:00" << 200
        << QStringList{"家长会通知", "李静", "<img src=\"", "img{max-width:100%;"};
    QTest::newRow("article") << "/Wap/artic_con/id/2" << 200 << QStringList{"冬季幼儿保健小贴士"};
    QTest::newRow("no such lesson") << "/Wap/less_con/id/999" << 404 << QStringList{"页面不存在"};
    // The id decodes to "1 or 1". Lesson 1 exists, so reading only the leading digits would
    // wrongly answer 200.
    QTest::newRow("id not a number")
        << "/Wap/less_con/id/1%20or%201" << 404 << QStringList{"页面不存在"};
}

void tst_HttpEndpoints::webPages() {
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QStringList, contains);
    // Built from the whole text because some paths bring a query and encoded characters with them.
    const ServerFixture::Reply reply = m_fixture.send("GET", QUrl(m_fixture.baseUrl() + path));
    QCOMPARE(reply.status, status);
    // Holds for the 404 rows too: a missing page is answered with a readable page.
    QVERIFY(reply.contentType.startsWith("text/html"));
    const QString html = QString::fromUtf8(reply.body);
    for (const QString &text : contains)
        QVERIFY2(html.contains(text), qPrintable(text));
}

QTEST_GUILESS_MAIN(tst_HttpEndpoints)
#include "tst_httpendpoints.moc"
