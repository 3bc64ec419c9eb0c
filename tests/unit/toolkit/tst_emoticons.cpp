#include <QMovie>
#include <QtTest>

// The chat box and the chat cells load emoticons 1..85 from the resources; the box stops
// some of them at their 21st frame, so each must be a real animation with enough frames.
class TestEmoticons : public QObject {
    Q_OBJECT

private slots:
    void everyEmoticonAnimates();
};

void TestEmoticons::everyEmoticonAnimates() {
    for (int n = 1; n <= 85; ++n) {
        const QString path = QStringLiteral(":/emoticons/F%1.gif").arg(n, 3, 10, QLatin1Char('0'));
        const QByteArray nameBytes = path.toUtf8();
        const char *name = nameBytes.constData();
        QMovie movie(path);
        QVERIFY2(movie.isValid(), name);
        QVERIFY2(movie.frameCount() >= 21, name);

        QVERIFY2(movie.jumpToFrame(0), name);
        const QImage first = movie.currentImage();
        QCOMPARE(first.size(), QSize(64, 64));
        // transparent corners, so the face sits on any bubble colour
        QVERIFY2(first.hasAlphaChannel() && qAlpha(first.pixel(0, 0)) == 0, name);
        QVERIFY2(qAlpha(first.pixel(32, 34)) == 255, name);

        // GIF frames cannot be sought, only played forward
        bool moved = false;
        for (int i = 1; i < movie.frameCount(); ++i) {
            QVERIFY2(movie.jumpToNextFrame(), name);
            moved = moved || movie.currentImage() != first;
        }
        QCOMPARE(movie.currentFrameNumber(), movie.frameCount() - 1);
        QVERIFY2(moved, name);
    }
    QVERIFY(!QMovie(QStringLiteral(":/emoticons/F086.gif")).isValid());
}

QTEST_MAIN(TestEmoticons)
#include "tst_emoticons.moc"
