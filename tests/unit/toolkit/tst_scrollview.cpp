#include "ToolkitFixture.h"

#include "toolkit/MiScrollBar.h"
#include "toolkit/MiScrollView.h"
#include "toolkit/Stage.h"

#include <QtTest>

// The content is one tall box, so its height is exactly what is scrolled.
class TestScrollView : public QObject {
    Q_OBJECT

    ToolkitFixture f;
    qint64 clock = 0;

    MiScrollView *makeView(qreal contentPx, double hf = 1) {
        auto *view = new MiScrollView(1, hf);
        f.stage->putOnTop(view);
        auto *content = new MiUI(1, contentPx / f.ctx->metrics().stageHeight, 0xDDEEFF);
        view->add(content);
        return view;
    }
    // Press, follow the finger over the given points (one frame each), release at the last
    // one after ms milliseconds.
    void drag(qreal x, const QList<qreal> &ys, qint64 ms) {
        f.stage->press({x, ys.first()});
        f.ctx->frames()->step();
        for (int i = 1; i < ys.size(); ++i) {
            f.stage->move({x, ys.at(i)});
            f.ctx->frames()->step();
        }
        clock += ms;
        f.stage->release({x, ys.last()});
    }

private slots:
    void init() {
        f.setUp();
        clock = 1000;
        f.ctx->setClock([this] { return clock; });
    }
    void cleanup() { f.tearDown(); }

    void flingCoastsSlowingByOnePerFrame() {
        MiScrollView *view = makeView(3000);
        QCOMPARE(f.ctx->frames()->listenerCount(), 0); // idle views cost no frames
        drag(320, {800, 650, 500}, 200);               // 300 px up in 200 ms
        QCOMPARE(view->scrollY(), -300.0);
        QCOMPARE(view->speedY(), -30.0);

        QList<qreal> speeds;
        while (view->isActive() && speeds.size() < 100) {
            speeds << view->speedY();
            f.ctx->frames()->step();
        }
        // -3 is below the stop speed: the frame that sees it ends the coast without moving.
        QList<qreal> expected;
        for (int s = -30; s <= -3; ++s)
            expected << s;
        QCOMPARE(speeds, expected);
        QCOMPARE(view->speedY(), 0.0);
        QCOMPARE(view->scrollY(), -300.0 - (30 + 4) * 27 / 2); // sum of -30 .. -4
        // The content itself never moved inside the pane.
        QCOMPARE(view->pane()->childItems().first()->y(), 0.0);

        // The coast is over; only the bar's fade still listens, for half a second.
        MiScrollBar *bar = view->scrollBar();
        QVERIFY(bar->isFading());
        QCOMPARE(f.ctx->frames()->listenerCount(), 1);
        clock += 250;
        f.ctx->frames()->step();
        QCOMPARE(bar->opacity(), 0.5);
        clock += 250;
        f.ctx->frames()->step();
        QVERIFY(!bar->isDrawn());
        QCOMPARE(bar->opacity(), 1.0);
        QCOMPARE(f.ctx->frames()->listenerCount(), 0);
    }

    void coastStopsAtTheEnd() {
        MiScrollView *view = makeView(1200); // only 240 px to scroll in a 960 px window
        drag(320, {800, 700}, 100);          // -100 px in 100 ms: speed -20
        f.ctx->frames()->step();             // -120
        f.ctx->frames()->step();             // -139
        f.ctx->frames()->step();             // -157
        f.ctx->frames()->step();             // -174
        f.ctx->frames()->step();             // -190
        f.ctx->frames()->step();             // -205
        f.ctx->frames()->step();             // -219
        f.ctx->frames()->step();             // -232
        f.ctx->frames()->step();             // -244 -> end
        QCOMPARE(view->scrollY(), -240.0);
        QCOMPARE(view->speedY(), 0.0);
        f.ctx->frames()->step();
        QVERIFY(!view->isActive());
    }

    void releaseSnapsInsideTheEnds_data() {
        QTest::addColumn<qreal>("content");
        QTest::addColumn<QList<qreal>>("path");
        QTest::addColumn<qreal>("expectedY");
        QTest::addColumn<bool>("barDrawn");
        QTest::newRow("short content pulled down")
            << 400.0 << QList<qreal>{300, 500} << 0.0 << false;
        QTest::newRow("short content pushed up") << 400.0 << QList<qreal>{500, 100} << 0.0 << false;
        QTest::newRow("pulled past the start") << 2000.0 << QList<qreal>{300, 450} << 0.0 << true;
        QTest::newRow("pushed past the end")
            << 2000.0 << QList<qreal>{900, 400, -300} << 960.0 - 2000.0 << true;
    }
    void releaseSnapsInsideTheEnds() {
        QFETCH(qreal, content);
        QFETCH(QList<qreal>, path);
        QFETCH(qreal, expectedY);
        QFETCH(bool, barDrawn);
        MiScrollView *view = makeView(content);
        view->setOrginY();
        drag(320, path, 1000); // slow: no coast after the snap
        QCOMPARE(view->scrollY(), expectedY);
        QCOMPARE(view->speedY(), 0.0);
        QCOMPARE(view->scrollBar()->isDrawn(), barDrawn);
    }

    void pullToReload_data() {
        QTest::addColumn<QList<qreal>>("path");
        QTest::addColumn<int>("reloads");
        QTest::newRow("20 % down") << QList<qreal>{100, 200, 292} << 1; // 192 px
        QTest::newRow("exactly 15 %") << QList<qreal>{100, 244} << 1;   // 144 px
        QTest::newRow("past 15 % and back") << QList<qreal>{100, 300, 110} << 1;
        QTest::newRow("10 % only") << QList<qreal>{100, 196} << 0;
        QTest::newRow("drag up") << QList<qreal>{500, 100} << 0;
    }
    void pullToReload() {
        QFETCH(QList<qreal>, path);
        QFETCH(int, reloads);
        MiScrollView *view = makeView(3000);
        int calls = 0;
        view->reloadFunc = [&] { ++calls; };
        drag(320, path, 1000);
        QCOMPARE(calls, reloads);
        if (path.last() > path.first())
            QCOMPARE(view->scrollY(), 0.0); // snapped back to the top
        // The next drag starts without the mark.
        drag(320, {500, 480}, 1000);
        QCOMPARE(calls, reloads);
    }

    void zeroDurationAndNewPressWhileCoasting() {
        MiScrollView *view = makeView(5000);
        drag(320, {800, 500}, 0);
        QCOMPARE(view->speedY(), 0.0);

        drag(320, {800, 600}, 100); // speed -40
        f.ctx->frames()->step();
        QVERIFY(view->speedY() < 0);
        const qreal at = view->scrollY();
        f.stage->press({320, 400}); // catches the content
        f.ctx->frames()->step();
        QVERIFY(view->isDragging());
        QCOMPARE(view->scrollY(), at);
        f.stage->release({320, 400});
    }

    void pressOutsideLeavesTheViewAlone() {
        MiScrollView *view = makeView(3000, 0.5); // top half only
        f.stage->press({320, 800});
        QVERIFY(!view->isActive());
        f.stage->release({320, 800});
    }

    // The wheel and the touchpad move the content through the stage's routing, within the
    // same ends as a drag, with the thumb shown and then faded; nested views scroll the
    // inner one first.
    void wheelScrollsWithinTheEnds() {
        MiScrollView *view = makeView(3000); // window 960 px high
        const QPointF at(100, 500);
        const qreal notch = 960 * Stage::WheelNotchShare;
        f.stage->wheel(at, -120); // towards the user: the content moves up
        QCOMPARE(view->pane()->y(), -notch);
        QVERIFY(view->scrollBar()->isDrawn());
        QVERIFY(view->scrollBar()->isFading());
        f.stage->wheel(at, -240);
        QCOMPARE(view->pane()->y(), -3 * notch);
        f.stage->wheel(at, 0, 40); // a touchpad: pixels as given
        QCOMPARE(view->pane()->y(), -3 * notch + 40);
        f.stage->wheel(at, 120 * 50); // far past the top: stops there
        QCOMPARE(view->pane()->y(), 0.0);
        f.stage->wheel(at, -120 * 50); // past the end
        QCOMPARE(view->pane()->y(), 960.0 - 3000.0);
        clock += MiScrollBar::FadeMs;
        f.ctx->frames()->step();
        QVERIFY(!view->scrollBar()->isDrawn());

        // An inner view takes the wheel; one whose content fits leaves it to the outer one.
        Stage::removeFromDisplay(view);
        delete view;
        auto *outer = new MiScrollView(1, 1);
        f.stage->putOnTop(outer);
        auto *inner = new MiScrollView(1, 0.2);
        inner->add(new MiUI(1, 1, 0xAABBCC));
        auto *small = new MiScrollView(1, 0.2);
        small->add(new MiUI(1, 0.05, 0xAABBCC));
        outer->add(inner);
        outer->add(small);
        outer->add(new MiUI(1, 2, 0xDDEEFF));
        f.stage->wheel(inner->mapToScene(QPointF(50, 50)), -120);
        QVERIFY(inner->pane()->y() < 0);
        QCOMPARE(outer->pane()->y(), 0.0);
        f.stage->wheel(small->mapToScene(QPointF(50, 50)), -120);
        QCOMPARE(small->pane()->y(), 0.0);
        QVERIFY(outer->pane()->y() < 0);
    }

    void toBottomAndOrigin() {
        f.tearDown();
        f.setUp(640, 800);
        MiScrollView *view = makeView(1000);
        view->setToBottom();
        QCOMPARE(view->scrollY(), -200.0);
        view->setOrginY();
        QCOMPARE(view->scrollY(), 0.0);
        view->resetContentHeight(500);
        view->setToBottom();
        QCOMPARE(view->scrollY(), 0.0);
    }

    void clearKeepsThePosition() {
        MiScrollView *view = makeView(3000);
        view->setToBottom();
        view->clear();
        QCOMPARE(view->contentHeight(), 0.0);
        QVERIFY(view->pane()->childItems().isEmpty());
        view->add(new MiUI(1, 2));
        QCOMPARE(view->scrollY(), 960.0 - 3000.0);
        QCOMPARE(view->contentHeight(), 1920.0);
        // Stacking continues below what was added.
        auto *second = new MiUI(1, 0.1);
        view->add(second);
        QCOMPARE(second->y(), 1920.0);
    }

    void contentOutsideTheWindowIsHidden() {
        auto *view = new MiScrollView(1, 1);
        f.stage->putOnTop(view);
        for (int i = 0; i < 50; ++i)
            view->add(new MiUI(1, 0.1, 0xFFFFFF));
        QList<QGraphicsItem *> items = view->pane()->childItems();
        view->setContentVisible(items.at(45), false); // the owner's own choice
        view->setOrginY();
        QVERIFY(items.at(0)->isVisible());
        QVERIFY(items.at(9)->isVisible());
        QVERIFY(!items.at(10)->isVisible());
        view->setToBottom();
        QVERIFY(!items.at(0)->isVisible());
        QVERIFY(items.at(49)->isVisible());
        QVERIFY(items.at(40)->isVisible());
        QVERIFY(!items.at(45)->isVisible());
        // Taken off the pane, an element is shown again for its new owner.
        view->removeContent(items.at(0));
        QVERIFY(items.at(0)->isVisible());
        delete items.at(0);
        // Dragging back to the top shows the first rows again.
        drag(320, {100, 900}, 2000);
        view->setOrginY();
        QVERIFY(items.at(1)->isVisible());
        QVERIFY(!items.at(45)->isVisible());
    }

    void thumb_data() {
        QTest::addColumn<qreal>("scrollY");
        QTest::addColumn<qreal>("top");
        QTest::addColumn<qreal>("length");
        QTest::newRow("middle") << -400.0 << 203.0 << 394.0;
        QTest::newRow("top") << 0.0 << 6.0 << 394.0;
        QTest::newRow("end") << -800.0 << 400.0 << 394.0;
        QTest::newRow("pulled down 100") << 100.0 << 6.0 << 394.0 - 49.25;
        QTest::newRow("pulled up 100") << -900.0 << 449.25 << 394.0 - 49.25;
    }
    void thumb() {
        QFETCH(qreal, scrollY);
        QFETCH(qreal, top);
        QFETCH(qreal, length);
        MiScrollBar bar;
        bar.parentWidth = 640;
        bar.parentHeight = 800;
        bar.contentHeight = 1600;
        bar.paddingValue = 6;
        bar.update(scrollY);
        QVERIFY(bar.isDrawn());
        QCOMPARE(bar.thumbTop(), top);
        QCOMPARE(bar.thumbLength(), length);
        bar.contentHeight = 800;
        bar.update(scrollY);
        QVERIFY(!bar.isDrawn());
    }

    void screenshotWhileDragging() {
        auto *view = new MiScrollView(1, 1);
        f.stage->putOnTop(view);
        for (int i = 0; i < 30; ++i)
            view->add(new MiUI(1, 0.08, i % 2 ? 0xFFFFFF : 0xF4F4F4, 0xCCCCCC));
        f.stage->press({320, 700});
        f.stage->move({320, 300});
        f.ctx->frames()->step();
        QVERIFY(view->scrollBar()->isDrawn());
        f.screenshot(QStringLiteral("scrollview_thumb"));
        f.stage->release({320, 300});
    }
};

QTEST_MAIN(TestScrollView)
#include "tst_scrollview.moc"
