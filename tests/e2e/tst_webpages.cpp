/*
 * Checks the screens that show web pages and articles, from the choice of address to the pixels
 * drawn. Two tests load through the real web engine; the others that open a page install a
 * recording host, which notes attachments and loads and lets the test end a load by hand. Article
 * screens either hand over to the web page screen or show their text themselves. The native view
 * lies over the painted scene, so several tests check when it is attached, hidden or covered by a
 * message.
 */
#include "AppFixture.h"
#include "ScreenFixture.h"

#include "albums/ArticleActivity.h"
#include "device/RecordingWebViewHost.h"
#include "device/WebViewHost.h"
#include "dialogs/NewVersionDialog.h"
#include "shell/CommonFunc.h"
#include "shell/LoadingUI.h"
#include "shell/Metrics.h"
#include "web/WebViewActivity.h"

#include "toolkit/MiScrollView.h"
#include "toolkit/MiText.h"
#include "toolkit/Stage.h"

#include <QLabel>
#include <QTcpServer>
#include <QtTest>

namespace {

// The installed unique_ptr owns the host; the returned raw pointer is only for looking at its
// records and holds while that host stays installed. Install it before opening a page, or the
// attachment and load go to the previous host. Passing false plays a device without a web engine.
RecordingWebViewHost *installRecordingHost(bool available = true) {
    auto *host = new RecordingWebViewHost(available);
    WebViewHost::install(std::unique_ptr<WebViewHost>(host));
    return host;
}

WebViewActivity *openPage(ScreenFixture &f, const QString &title, const QString &url) {
    return f.open<WebViewActivity>(WebViewParam{title, url});
}

// A loopback address where nothing listens.
QString closedAddress() {
    // Listening without a port number lets the system pick a free one. The port must be read
    // before close(), since a closed server reports 0.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/Wap/index").arg(port);
}

// Compares each colour channel on its own with a tolerance of 7, so an expected red of 243 accepts
// 236 to 250. Alpha is ignored, which is why the expected colours can be written without it.
bool near(QRgb pixel, QRgb expected) {
    return qAbs(qRed(pixel) - qRed(expected)) < 8 && qAbs(qGreen(pixel) - qGreen(expected)) < 8 &&
           qAbs(qBlue(pixel) - qBlue(expected)) < 8;
}

} // namespace

class TestWebPages : public QObject {
    Q_OBJECT

private slots:
    void pageAddressChangesEverySecond() {
        // The single-digit hour, minute and second check the zero padding: 9:05:07 has to become
        // 090507.
        const QDateTime t(QDate(2015, 12, 14), QTime(9, 5, 7));
        QCOMPARE(ArticleActivity::pageAddress("http://h/Wap/notice_con/id/3", t),
                 QStringLiteral("http://h/Wap/notice_con/id/3?r=20151214090507"));
        QVERIFY(ArticleActivity::pageAddress("u", t) !=
                ArticleActivity::pageAddress("u", t.addSecs(1)));
    }

    void onlyWebAddressesAreLoaded_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("http") << "http://127.0.0.1:18080/Wap/index" << true;
        QTest::newRow("https") << "https://example.com/a?b=c" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        QTest::newRow("ftp") << "ftp://example.com/a" << false;
        // The scheme alone is not enough: three slashes leave the host empty, so this http address
        // is refused too.
        QTest::newRow("no host") << "http:///Wap/index" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyWebAddressesAreLoaded() {
        QFETCH(QString, url);
        QFETCH(bool, loaded);
        // Strict parsing keeps QUrl from repairing a malformed address before the check sees it.
        QCOMPARE(WebViewHost::isWebAddress(QUrl(url, QUrl::StrictMode)), loaded);
    }

    void viewSitsUnderTheTitleBar_data() {
        QTest::addColumn<QString>("os");
        QTest::addColumn<int>("offset");
        QTest::newRow("desktop") << "" << 0;
        QTest::newRow("iPhone 6") << "iPhone OS 8.1 iPhone7,2" << 40;
    }
    void viewSitsUnderTheTitleBar() {
        QFETCH(QString, os);
        QFETCH(int, offset);
        AppFixture app({.width = 640, .height = 1136, .osDescription = os});
        QVERIFY(app.startUp());
        RecordingWebViewHost *host = installRecordingHost();
        Global::openActivity<WebViewActivity>(
            WebViewParam{QStringLiteral("平台主页"), QStringLiteral("http://127.0.0.1:1/")}
                .toParam());
        // The usable screen starts under the status bar on the iPhone.
        QCOMPARE(Global::stageHeight(), 1136 - offset);
        const int bar = qRound(Global::stageHeight() * Metrics::TitleBarHeight);
        // The rectangle is in window coordinates, so the status bar offset is added to the top but
        // not to the height. On the iPhone the stage is 1136 - 40 = 1096 high; the top is bar + 40
        // and the height 1096 - bar, so the view ends exactly at 1136.
        QCOMPARE(host->attachments.last(),
                 QRect(0, bar + offset, 640, Global::stageHeight() - bar));
    }

    // The web view of the local server's home page, drawn by the engine, under the title bar.
    void homePageIsRendered() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        WebViewHost &host = WebViewHost::current();
        QVERIFY(host.available());
        // Both spies exist before the page is opened, so no signal of the load is lost.
        QSignalSpy started(&host, &WebViewHost::loadStarted);
        QSignalSpy finished(&host, &WebViewHost::loadFinished);
        auto *s = openPage(f, QStringLiteral("平台主页"),
                           Global::DOMAIN() + QStringLiteral("/Wap/index"));
        QCOMPARE(s->title(), QStringLiteral("平台主页"));
        QVERIFY(host.attached());
        QCOMPARE(host.view()->geometry(), WebViewActivity::viewRect());
        QCOMPARE(WebViewActivity::viewRect().top(), qRound(Global::calH(Metrics::TitleBarHeight)));
        QCOMPARE(Global::curNativeView(), host.view());
        QVERIFY(started.wait(20000));
        QVERIFY(s->loadingText()->isVisible());
        // wait() only notices a new signal, and the load may have ended while the test was still
        // waiting for its start. The count is therefore looked at first.
        QVERIFY(finished.count() > 0 || finished.wait(20000));
        QVERIFY(finished.last().at(0).toBool());
        QVERIFY(!s->loadingText()->isVisible());
        QVERIFY(!s->statusText()->isVisible());

        // Pixels of the page itself: its orange header right under the title bar, then its
        // white text box, where the screen alone would show its grey background.
        const int top = WebViewActivity::viewRect().top();
        QImage shot;
        // The comma expression takes a fresh picture on every retry, because the engine may paint
        // some time after it reports the load as finished. Both points must match in the same
        // picture.
        QTRY_VERIFY_WITH_TIMEOUT(
            (shot = f.app().grab(), near(shot.pixel(270, top + 15), 0xF36C4F) &&
                                        near(shot.pixel(270, top + 90), 0xFFFFFF)),
            10000);
        f.screenshot("web_page");

        // A message over the page is seen: dark where the page is grey.
        Global::showMsg(QStringLiteral("网络不太好，请稍后再试"));
        // A point just inside the message's corner, turned into scene coordinates, which serve
        // here as pixel positions in the grabbed picture.
        const QPoint inMessage = Global::loadingUI()->mapToScene(QPointF(4, 4)).toPoint();
        QVERIFY(qGray(f.app().grab().pixel(inMessage)) < 100);
        f.screenshot("web_page_message");
        Global::hideMsg();

        // Back: the native view goes at once.
        f.tapOn(s->backBox());
        QVERIFY(!s->opened());
        QVERIFY(!host.attached());
        QVERIFY(!host.view());
        QVERIFY(!Global::curNativeView());
    }

    void aPageThatFailsSaysSo() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        WebViewHost &host = WebViewHost::current();
        QSignalSpy finished(&host, &WebViewHost::loadFinished);
        auto *s = openPage(f, QStringLiteral("平台主页"), closedAddress());
        QVERIFY(finished.wait(20000));
        QVERIFY(!finished.last().at(0).toBool());
        QVERIFY(!s->loadingText()->isVisible());
        QVERIFY(s->statusText()->isVisible());
        QCOMPARE(s->statusText()->text(), WebViewActivity::LoadFailedText);
        // The view has to be detached on failure, or it would cover the status text painted in the
        // scene below it.
        QVERIFY(!host.attached());
        f.screenshot("web_page_failed");
    }

    void anAddressThatIsNoWebPageLoadsNothing() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        RecordingWebViewHost *host = installRecordingHost();
        // The null string is the case of a page opened with no address at all.
        for (const QString &url : {QStringLiteral("file:///etc/passwd"),
                                   QStringLiteral("javascript:alert(1)"), QString()}) {
            auto *s = openPage(f, QStringLiteral("课表内容"), url);
            QCOMPARE(s->statusText()->text(), WebViewActivity::BadAddressText);
            QVERIFY(s->statusText()->isVisible());
            QVERIFY(!host->attached());
        }
        QVERIFY(host->loads.isEmpty());

        // A good address after a bad one shows the page again, not the text.
        auto *s = openPage(f, QStringLiteral("课表内容"), Global::DOMAIN() + "/Wap/less_con/id/1");
        QVERIFY(!s->statusText()->isVisible());
        QCOMPARE(host->loads, QList<QUrl>{QUrl(Global::DOMAIN() + "/Wap/less_con/id/1")});
        QVERIFY(s->loadingText()->isVisible());
        // The recording host ends a load only when told to, so the loading text can be checked
        // both before and after.
        host->finish(true);
        QVERIFY(!s->loadingText()->isVisible());
    }

    void withoutAWebEngineThePlainScreen() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        RecordingWebViewHost *host = installRecordingHost(false);
        // The address is a good one, so the text shown can only come from the lack of an engine,
        // not from the address check.
        auto *s = openPage(f, QStringLiteral("平台主页"), Global::DOMAIN() + "/Wap/index");
        QCOMPARE(s->statusText()->text(), WebViewActivity::NoEngineText);
        QVERIFY(host->loads.isEmpty());
        f.screenshot("web_page_unavailable");
    }

    // Dialogs and messages stay visible over the native view.
    void dialogsHideTheViewAndMessagesStayAbove() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        RecordingWebViewHost *host = installRecordingHost();
        openPage(f, QStringLiteral("平台主页"), Global::DOMAIN() + "/Wap/index");
        QWidget *view = host->view();
        QVERIFY(view && view->isVisible());

        Global::showMsg(QStringLiteral("网络不太好"));
        // A native child widget covers everything the scene paints, the message included. While
        // the view is visible, the message therefore gets a label of its own among the native
        // widgets, at the same position.
        QLabel *copy = Global::loadingUI()->nativeCopy();
        QVERIFY(copy);
        QCOMPARE(copy->geometry().topLeft(), Global::loadingUI()->pos().toPoint());
        // Stacked above the view among the viewport's widgets.
        const QObjectList order = f.app().stage().viewport()->children();
        // Qt keeps sibling widgets in stacking order, the topmost last, so a higher index means
        // nearer to the user.
        QVERIFY(order.indexOf(copy) > order.indexOf(view));
        Global::hideMsg();
        QVERIFY(!Global::loadingUI()->nativeCopy());

        Global::showDialog<NewVersionDialog>({}, NewVersionDialog::paramFor("V9"));
        // The dialog is painted in the scene, so the view is hidden for as long as the dialog is
        // open.
        QVERIFY(!view->isVisible());
        Global::showMsg(QStringLiteral("检查新版本中"));
        QVERIFY(!Global::loadingUI()->nativeCopy()); // nothing to stand above
        Global::closeDialog();
        QVERIFY(view->isVisible());
        // The message was shown while the view was hidden and had no copy then. Closing the dialog
        // brings back the view, and the copy must appear with it, without another showMsg().
        QVERIFY(Global::loadingUI()->nativeCopy());
    }

    void noticesAndArticlesOpenTheirPages_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("path");
        QTest::newRow("notice") << int(ArticleParam::Notice) << "/Wap/notice_con/id/1";
        QTest::newRow("article") << int(ArticleParam::Article) << "/Wap/artic_con/id/1";
    }
    void noticesAndArticlesOpenTheirPages() {
        QFETCH(int, type);
        QFETCH(QString, path);
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        RecordingWebViewHost *host = installRecordingHost();
        // A device clock of its own, within the ten minutes the server's signatures allow.
        qint64 now = QDateTime::currentSecsSinceEpoch() * 1000 + 7;
        // The clock reads the local variable by reference, so changing it later in the test moves
        // the device time.
        CommonFunc::setClock([&now] { return now; });
        const ArticleParam p = type == ArticleParam::Notice
                                   ? ArticleParam::notice(QStringLiteral("通知详情"), 1)
                                   : ArticleParam::article(QStringLiteral("消息浏览"), 1);
        auto *article = Global::activity<ArticleActivity>();
        auto *web = Global::activity<WebViewActivity>();
        f.open<ArticleActivity>(p);
        QCOMPARE(article->title(), p.title);
        // The page opens only after the server has answered for the article, hence the retry. The
        // article screen then closes itself, leaving the web screen alone.
        QTRY_VERIFY(web->opened());
        QVERIFY(!article->opened());
        // The web screen has this title for both kinds, even when the notice was opened under a
        // different one.
        QCOMPARE(web->title(), QStringLiteral("消息浏览"));
        // The clock counts milliseconds; the division drops the extra 7, as the stamp goes down to
        // seconds only.
        const QString stamp =
            QDateTime::fromSecsSinceEpoch(now / 1000).toString(QStringLiteral("yyyyMMddHHmmss"));
        QCOMPARE(web->url().toString(), Global::DOMAIN() + path + "?r=" + stamp);
        // Closing the page matters for the next round: otherwise opened() would still be true from
        // this one and the wait would pass at once.
        web->finish();

        // A second later the address is another.
        now += 1000;
        f.open<ArticleActivity>(p);
        QTRY_VERIFY(web->opened());
        // Exactly two loads also shows that each opening loads its page once.
        QCOMPARE(host->loads.size(), 2);
        QVERIFY(host->loads.at(0) != host->loads.at(1));
        web->finish();

        // One that does not exist: the detail stays, empty, with the server's word.
        QSignalSpy unavailable(article, &ArticleActivity::pageUnavailable);
        f.open<ArticleActivity>(type == ArticleParam::Notice
                                    ? ArticleParam::notice(QStringLiteral("通知详情"), 999)
                                    : ArticleParam::article(QStringLiteral("消息浏览"), 999));
        // With no page to hand over to, the article screen stays open and the web screen must not
        // appear.
        QVERIFY(unavailable.wait(10000));
        QVERIFY(article->opened());
        QVERIFY(!web->opened());
        QVERIFY(article->titleLine()->text().isEmpty());
        QVERIFY(ScreenFixture::shownMessage().contains(QStringLiteral("不存在")));
    }

    void memosAndLessonEntriesAreText() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        auto *s = f.open<ArticleActivity>(ArticleParam::memo(
            QStringLiteral("备忘录"),
            {{"title", "家长会准备"},
             {"dateline", QDateTime(QDate(2015, 12, 14), QTime(9, 0)).toSecsSinceEpoch()},
             {"content", "周五下午三点家长会。\n准备签到表、教学计划和孩子们的作品展示。"}}));
        QCOMPARE(s->title(), QStringLiteral("备忘录"));
        QCOMPARE(s->titleLine()->text(), QStringLiteral("家长会准备"));
        QCOMPARE(s->dateLine()->text(), QStringLiteral("2015-12-14"));
        QVERIFY(s->bodyText()->text().startsWith(QStringLiteral("周五下午三点家长会。")));
        QVERIFY(s->dateLine()->y() > s->titleLine()->y());
        QVERIFY(s->bodyText()->y() >= s->dateLine()->y() + s->dateLine()->height());
        f.screenshot("article_memo");

        // Without content: an empty text, no placeholder.
        f.open<ArticleActivity>(ArticleParam::memo(QStringLiteral("备忘录"), {{"title", "空"}}));
        // The same screen object is used again, so this also proves that the previous memo's text
        // is cleared.
        QCOMPARE(s->bodyText()->text(), QString());

        f.open<ArticleActivity>(
            ArticleParam::lesson(QStringLiteral("课表内容"), QStringLiteral("晨间活动"),
                                 QStringLiteral("晨间活动：老师带领孩子们一起参加。")));
        QCOMPARE(s->titleLine()->text(), QStringLiteral("晨间活动"));
        // A lesson entry has no date, and the line stays empty instead of showing a default one.
        QCOMPARE(s->dateLine()->text(), QString());
        QCOMPARE(s->bodyText()->text(), QStringLiteral("晨间活动：老师带领孩子们一起参加。"));
        f.screenshot("article_lesson");

        // A long text scrolls instead of running off the screen.
        f.open<ArticleActivity>(
            ArticleParam::lesson(QStringLiteral("课表内容"), "长", QString(3000, QChar(0x5B57))));
        QVERIFY(s->scrollView()->contentHeight() > s->scrollView()->height());
        QVERIFY(s->bodyText()->width() <= Global::calW(0.92) + 1);
    }
};

// These tests create widgets and need a full QApplication, so the guiless main would not do.
QTEST_MAIN(TestWebPages)
#include "tst_webpages.moc"
