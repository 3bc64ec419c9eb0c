/*
 * Exercises an image widget that loads its picture over HTTP, with a small server on the local
 * host as the other end. Tests that need the network create their own server, give a loader one of
 * its addresses and, where the outcome matters, wait up to five seconds for finished, whose first
 * argument tells success from failure. They then compare the picture, the percent label, the cache
 * in the shared context and the number of requests served. Server and loader run in one thread, so
 * no download advances until a test enters the event loop.
 */
#include "ToolkitFixture.h"
#include "toolkit/Drawable.h"
#include "toolkit/MiImage.h"
#include "toolkit/MiLoaderImage.h"
#include "toolkit/MiText.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// A tiny HTTP server: "/pic.png" answers a 200 x 100 PNG in two parts, anything else 404.
class PictureServer : public QTcpServer {
public:
    // Counts 404 answers too, so an unchanged count proves that a picture came from the cache.
    int requests = 0;
    QByteArray png;

    PictureServer() {
        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(Qt::green);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the loop runs
            // until the queue returns null.
            while (QTcpSocket *s = nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, s, [this, s] { answer(s); });
        });
        // Without a port argument the system picks a free one, which url() reads back through
        // serverPort().
        listen(QHostAddress::LocalHost);
    }
    QString url(const QString &path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }

private:
    void answer(QTcpSocket *s) {
        const QByteArray request = s->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        ++requests;
        // "GET /pic.png HTTP/1.1" split at spaces has the path at index 1. A missing part gives an
        // empty array, which ends in the 404 branch.
        const QByteArray path = request.split(' ').value(1);
        if (path != "/pic.png") {
            s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else {
            s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n"
                     "Content-Length: " +
                     QByteArray::number(png.size()) + "\r\n\r\n");
            s->write(png.left(png.size() / 2));
            s->flush();
            s->write(png.mid(png.size() / 2));
        }
        // Closes only after the queued bytes are written, so the second half of the picture is not
        // cut off.
        s->disconnectFromHost();
    }
};

class TestLoaderImage : public QObject, ToolkitFixture {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void emptyAddressShowsFallbackAtOnce() {
        MiLoaderImage loader(0.5, 0.5, "");
        QVERIFY(!loader.isLoading());
        QVERIFY(!loader.progressLabel()->isVisible());
        QCOMPARE(loader.image()->hasImage(), Drawable::exists("drawable_default"));
    }

    void downloadsOnceThenServesFromCache() {
        PictureServer server;
        const QString url = server.url("/pic.png");
        auto *first = new MiLoaderImage(0.5, 0.5, url);
        stage->putOnTop(first);
        QVERIFY(first->isLoading());
        QVERIFY(first->progressLabel()->isVisible());
        QCOMPARE(first->progressLabel()->text(), QString("0%"));
        // Attaching the spy after the download began misses nothing: the reply needs the event
        // loop, which first runs in wait().
        QSignalSpy done(first, &MiLoaderImage::finished);
        QVERIFY(done.wait(5000));
        QCOMPARE(done.first().first().toBool(), true);
        QCOMPARE(first->progressLabel()->text(), QString("100%"));
        QVERIFY(!first->progressLabel()->isVisible());
        // Fit width into 320 pixels, centred both ways in the 320 x 480 widget.
        MiImage *image = first->image();
        // The 200 x 100 picture is scaled by 320 / 200 = 1.6 to a height of 160, and (480 - 160) /
        // 2 puts it at y = 160.
        QCOMPARE(image->image().size(), QSize(320, 160));
        QCOMPARE(image->pos(), QPointF(0, 160));
        QCOMPARE(image->image().pixelColor(10, 10), QColor(Qt::green));
        QVERIFY(ctx->pictureCache().contains(url));
        QCOMPARE(server.requests, 1);

        MiLoaderImage second(0.25, 0.5, url);
        QVERIFY(!second.isLoading());
        QVERIFY(!second.progressLabel()->isVisible());
        // This widget is 160 pixels wide, so the cached picture is fitted anew to 160 x 80.
        QCOMPARE(second.image()->image().size(), QSize(160, 80));
        QCOMPARE(server.requests, 1);
    }

    void failureShowsFallbackAndRetriesLater() {
        PictureServer server;
        const QString url = server.url("/gone.png");
        MiLoaderImage loader(0.5, 0.5, url);
        QSignalSpy done(&loader, &MiLoaderImage::finished);
        QVERIFY(done.wait(5000));
        QCOMPARE(done.first().first().toBool(), false);
        QVERIFY(!loader.progressLabel()->isVisible());
        QCOMPARE(loader.image()->hasImage(), Drawable::exists("drawable_default"));
        QVERIFY(!ctx->pictureCache().contains(url));
        // The failed address was not cached, so loading it again sends a second request.
        loader.load(url);
        QVERIFY(loader.isLoading());
        QVERIFY(done.wait(5000));
        QCOMPARE(server.requests, 2);
    }

    void newLoadReplacesRunningDownload() {
        PictureServer server;
        MiLoaderImage loader(0.5, 0.5, server.url("/gone.png"));
        QSignalSpy done(&loader, &MiLoaderImage::finished);
        loader.load(server.url("/pic.png"));
        QVERIFY(done.wait(5000));
        // Exactly one signal, and a successful one: the replaced download has not reported its own
        // end.
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.first().first().toBool(), true);
        QCOMPARE(loader.url(), server.url("/pic.png"));
    }

    // A reused row whose record has no picture: the download it replaces leaves no "0%" behind.
    void emptyAddressReplacesRunningDownload() {
        PictureServer server;
        MiLoaderImage loader(0.5, 0.5, server.url("/pic.png"));
        QVERIFY(loader.progressLabel()->isVisible());
        QSignalSpy done(&loader, &MiLoaderImage::finished);
        loader.load(QString());
        QVERIFY(!loader.progressLabel()->isVisible());
        QVERIFY(!loader.image()->image().isNull()); // the fallback
        QCOMPARE(loader.url(), QString());
        // Neither the dropped download nor the switch to the fallback emits finished during
        // load().
        QCOMPARE(done.size(), 0);
    }
};

QTEST_MAIN(TestLoaderImage)
#include "tst_loaderimage.moc"
