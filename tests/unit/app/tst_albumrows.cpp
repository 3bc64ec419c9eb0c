// The pure parts of the notice and album screens: notice rows, album rows, the thumbnail
// grid and the viewer's swipe.
#include "albums/ArticleActivity.h"
#include "albums/ClassNoticeActivity.h"
#include "albums/ClassPhotoBrowserActivity.h"
#include "albums/ClassPhotoViewAdapter.h"
#include "albums/PhotoSwipe.h"
#include "messages/MessageViewAdapter.h"
#include "net/api/ClassNewsApi.h"

#include <QtTest>

// The tests pass plain values to static functions of the screens and to PhotoSwipe, so no stage
// and no server are involved.
class TestAlbumRows : public QObject {
    Q_OBJECT

private slots:
    void noticeRows_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("secondLine");
        // One character outside ASCII, repeated, shows that the limit counts characters and not
        // encoded bytes.
        const QString n26 = QString(26, QChar(0x901A));
        QTest::newRow("26 characters whole") << n26 << n26;
        // The dots are added after the 26 characters kept, so 27 characters come out as 29.
        // Exactly 26 stay as they are, without dots.
        QTest::newRow("27 cut to 26 and dots") << n26 + "x" << n26 + "...";
        QTest::newRow("2000 characters") << QString(2000, 'a') << QString(26, 'a') + "...";
        QTest::newRow("absent") << QString() << QString();
    }
    void noticeRows() {
        QFETCH(QString, content);
        QFETCH(QString, secondLine);
        // The row goes on to MessageViewAdapter, so the keys written by buildRows must be the ones
        // the adapter reads.
        const QJsonArray rows =
            ClassNoticeActivity::buildRows({Notice{7, "<b>运动会</b>", 1700000000, content}});
        QCOMPARE(rows.size(), 1);
        const QJsonObject row = rows.first().toObject();
        QCOMPARE(row.value("type").toString(), QString("classnotice"));
        QCOMPARE(row.value("id").toInt(), 7);
        // Markup in a title is text.
        QCOMPARE(MessageViewAdapter::titleLine(row), QString("<b>运动会</b>"));
        QCOMPARE(MessageViewAdapter::secondLine(row), secondLine);
        // The expected date goes through the same local time conversion, so the test holds in any
        // time zone. This moment is 22:13 UTC on 14 November 2023, which is already the 15th
        // further east.
        QCOMPARE(MessageViewAdapter::dateText(row),
                 QDateTime::fromSecsSinceEpoch(1700000000).date().toString("yyyy-MM-dd"));
    }

    void albumIntro() {
        QCOMPARE(ClassPhotoViewAdapter::introLine(QString(25, 'x')), QString(25, 'x'));
        // An introduction is cut at 25 characters with no dots, unlike the second line of a
        // notice.
        QCOMPARE(ClassPhotoViewAdapter::introLine(QString(40, 'y')), QString(25, 'y'));
        QCOMPARE(ClassPhotoViewAdapter::introLine(QString()), QString());
    }

    void thumbnailGrid_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("rows");
        // No pictures give no rows at all, not one empty row. Otherwise rows hold three pictures
        // and the last takes the rest: 4 becomes 3 and 1.
        QTest::newRow("empty") << 0 << QList<int>{};
        QTest::newRow("1") << 1 << QList<int>{1};
        QTest::newRow("3: one full row") << 3 << QList<int>{3};
        QTest::newRow("4: a full row and one") << 4 << QList<int>{3, 1};
        QTest::newRow("6") << 6 << QList<int>{3, 3};
        QTest::newRow("9") << 9 << QList<int>{3, 3, 3};
    }
    void thumbnailGrid() {
        QFETCH(int, count);
        QFETCH(QList<int>, rows);
        QStringList images;
        for (int i = 0; i < count; ++i)
            images << QString("http://h/p/%1.png").arg(i);
        const QJsonArray grid = ClassPhotoBrowserActivity::gridRows(images);
        QList<int> sizes;
        // Runs on across the rows, because the stored index is the place in the whole album: with
        // 4 pictures, the single one in the second row has index 3.
        int index = 0;
        for (const QJsonValue &row : grid) {
            sizes << int(row.toArray().size());
            for (const QJsonValue &picture : row.toArray()) {
                QCOMPARE(picture.toObject().value("index").toInt(), index);
                QCOMPARE(picture.toObject().value("url").toString(), images.at(index));
                ++index;
            }
        }
        QCOMPARE(sizes, rows);
    }

    void swipe_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<qreal>("from");
        QTest::addColumn<qreal>("to");
        QTest::addColumn<int>("after");
        // Panes 540 wide: a third is 180.
        QTest::newRow("left past a third steps on") << 4 << 0 << 400.0 << 200.0 << 1;
        QTest::newRow("right past a third steps back") << 4 << 2 << 100.0 << 300.0 << 1;
        // 400 - 220 is exactly 180, which is not enough; the next row moves 181 and steps on. The
        // distance has to be more than a third of the pane.
        QTest::newRow("exactly a third snaps back") << 4 << 1 << 400.0 << 220.0 << 1;
        QTest::newRow("a little more steps") << 4 << 1 << 400.0 << 219.0 << 2;
        QTest::newRow("right on the first snaps back") << 4 << 0 << 100.0 << 500.0 << 0;
        QTest::newRow("left on the last snaps back") << 4 << 3 << 500.0 << 0.0 << 3;
        QTest::newRow("a tap changes nothing") << 4 << 2 << 300.0 << 300.0 << 2;
        QTest::newRow("one picture: nowhere to go") << 1 << 0 << 500.0 << 0.0 << 0;
        QTest::newRow("no pictures") << 0 << 0 << 500.0 << 0.0 << 0;
        // The start index is brought into range first: 9 of 4 becomes 3, the last picture, from
        // which a swipe to the left cannot go on.
        QTest::newRow("an index past the end is the last") << 4 << 9 << 500.0 << 0.0 << 3;
        QTest::newRow("a negative index is the first") << 4 << -2 << 100.0 << 500.0 << 0;
    }
    void swipe() {
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(qreal, from);
        QFETCH(qreal, to);
        QFETCH(int, after);
        PhotoSwipe s(count, index, 540);
        // With no pictures the index is 0, although there is nothing it could point to.
        QVERIFY(s.index() >= 0 && (count == 0 || s.index() < count));
        s.press(from, 0);
        QVERIFY(s.following());
        QCOMPARE(s.paneAt(to), to - from); // the pane follows the finger
        // The pane offset is read before the release takes effect, because afterwards paneAt()
        // gives 0.
        QCOMPARE(s.release(to, s.paneAt(to)), after);
        QCOMPARE(s.index(), after);
        QVERIFY(!s.following());
        QCOMPARE(s.paneAt(to), 0.0);
        // The counter starts at 1 for the user, so index 2 of 4 reads "3/4"; an empty album reads
        // "0/0".
        QCOMPARE(s.counter(), QString("%1/%2").arg(count ? after + 1 : 0).arg(count));
    }

    void pageAddressTakesTheStampAsOneMoreField_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("address");
        // The stamp is the time as year, month, day, hour, minute and second with leading zeros:
        // 09:05:07 gives 090507.
        const QString r = "r=20151214090507";
        QTest::newRow("plain") << "http://h/Wap/notice_con/id/3"
                               << "http://h/Wap/notice_con/id/3?" + r;
        QTest::newRow("with a query") << "http://h/page?id=3"
                                      << "http://h/page?id=3&" + r;
        // An address that already ends in "&" or "?" gets no second separator.
        QTest::newRow("query ends open") << "http://h/page?id=3&"
                                         << "http://h/page?id=3&" + r;
        QTest::newRow("empty query") << "http://h/page?"
                                     << "http://h/page?" + r;
        // The stamp goes before the "#", since what follows it is the fragment, which a browser
        // does not send to the server.
        QTest::newRow("with a fragment") << "http://h/page?id=3#top"
                                         << "http://h/page?id=3&" + r + "#top";
        QTest::newRow("fragment, no query") << "http://h/page#top"
                                            << "http://h/page?" + r + "#top";
    }
    void pageAddressTakesTheStampAsOneMoreField() {
        QFETCH(QString, url);
        QFETCH(QString, address);
        const QDateTime t(QDate(2015, 12, 14), QTime(9, 5, 7));
        QCOMPARE(ArticleActivity::pageAddress(url, t), address);
        // One second is enough to change the address, so a page opened again later is asked for
        // under a new one.
        QVERIFY(ArticleActivity::pageAddress(url, t) !=
                ArticleActivity::pageAddress(url, t.addSecs(1)));
    }

    void swipeThroughEveryPictureAndBack() {
        PhotoSwipe s(4, 0, 540);
        QStringList seen{s.counter()};
        for (int i = 0; i < 5; ++i) { // one more than there is
            s.press(500, 0);
            // The pane offset is given by hand here and matches the finger: 100 - 500 = -400.
            s.release(100, -400);
            seen << s.counter();
        }
        QCOMPARE(seen, QStringList({"1/4", "2/4", "3/4", "4/4", "4/4", "4/4"}));
        // Three swipes lead from the last picture back to the first; the two left over must stay
        // at index 0.
        for (int i = 0; i < 5; ++i) {
            s.press(100, 0);
            s.release(500, 400);
        }
        QCOMPARE(s.index(), 0);
    }
};

// Creates a core application without a GUI, so tests added here must not create widgets or
// pixmaps.
QTEST_GUILESS_MAIN(TestAlbumRows)
#include "tst_albumrows.moc"
