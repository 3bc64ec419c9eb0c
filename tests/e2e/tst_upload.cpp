/*
 * Runs the picture upload against a server started by each test. The first test logs in, uploads a
 * generated PNG with a progress callback, then downloads the address from the answer and compares
 * the bytes. The second gives the server another key and checks that a refusal still counts as a
 * completed transport. In both, the callback fills locals that are read only after the handled
 * signal.
 */
#include "NetClientFixture.h"
#include "ServerFixture.h"

#include "net/ImageRequest.h"
#include "shell/AppConfig.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

class TestUpload : public QObject {
    Q_OBJECT

private slots:
    void pictureIsStoredAndServed() {
        ServerFixture server;
        QVERIFY(server.start());
        NetClientFixture app(server);
        app.login(QStringLiteral("teacher1")); // uploads need a session

        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");

        bool success = false;
        QJsonObject answer;
        QList<int> progress;
        // The chat screen's form: a full address and a progress callback.
        auto *upload = new ImageRequest([&](bool ok, const QJsonObject &a) {
            success = ok;
            answer = a;
        });
        upload->uploadFunc = [&](int p) { progress.append(p); };
        QSignalSpy handled(upload, &ImageRequest::handled);
        upload->doPost(AppConfig::current().apiUrl + QStringLiteral("uploadImage"), png);
        QVERIFY(handled.wait(20000));

        QVERIFY(success);
        QCOMPARE(answer.value("status").toInt(), 1);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 100);
        // Equal neighbours pass, so a repeated percentage is fine, but a step backwards is not.
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        const ServerFixture::Reply picture =
            server.send("GET", QUrl(answer.value("data").toString()));
        QCOMPARE(picture.status, 200);
        // Byte equality means the server must store the upload as it came, without re-encoding it.
        QCOMPARE(picture.body, png);
    }

    void badSignatureIsTheServersNoNotTransportFailure() {
        ServerFixture server;
        QVERIFY(server.start([](ServerOptions &o) { o.apiKey = QStringLiteral("other-key"); }));
        NetClientFixture app(server);
        bool success = false;
        QJsonObject answer;
        ImageRequest *r = ImageRequest::post(QStringLiteral("uploadImage"), "x",
                                             [&](bool ok, const QJsonObject &a) {
                                                 success = ok;
                                                 answer = a;
                                             });
        // The request is already under way here, so handled has to come later, from the event loop
        // that wait() runs.
        QSignalSpy handled(r, &ImageRequest::handled);
        QVERIFY(handled.wait(20000));
        // The flag only tells that an answer arrived; the refusal itself is status 0 in that
        // answer.
        QVERIFY(success);
        QCOMPARE(answer.value("status").toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestUpload)
#include "tst_upload.moc"
