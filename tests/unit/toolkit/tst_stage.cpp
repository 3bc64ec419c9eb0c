/*
 * Feeds presses, moves and releases to a stage and checks which element receives them, in what
 * order, and when they amount to a click. Most routing tests build a page of named boxes, attach
 * listeners that append to a shared log, and compare that log with the exact expected sequence.
 * Boxes are placed by shares of the 640 x 960 stage, while pointer positions are in pixels.
 * Further tests cover restacking, the frame signal that runs only while something listens, and a
 * replaceable clock. The fixture is rebuilt and the log emptied before each test.
 */
#include "ToolkitFixture.h"
#include "toolkit/MiButton.h"
#include "toolkit/MiLayout.h"
#include "toolkit/MiText.h"
#include "toolkit/MiTextInput.h"
#include "toolkit/MiUI.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// Pointer routing, the tap rule and the frame signal, driven by real mouse events.
class TestStage : public QObject, ToolkitFixture {
    Q_OBJECT
    QStringList log;

    // A listener that writes "<label>:<event target>@<current target>" into the log.
    void record(MiUI *ui, MiEvent::Type type, const QString &label) {
        // The label is captured by value because the listener outlives this call. An entry such as
        // "down:icon@row" means that icon was hit and the listener on row ran.
        ui->addEvent(type, this, label.toUtf8(), [this, label](MiEvent &e) {
            log << label + QLatin1Char(':') + (e.target ? e.target->name() : QString()) +
                       QLatin1Char('@') + e.currentName();
        });
    }
    // A bg of -1 paints nothing and lets the pointer through, whereas a colour with alpha 0 is
    // invisible but still takes taps.
    MiUI *box(MiUI *parent, const QString &name, double x, double y, double w, double h,
              int bg = 0x00FF00, double alpha = 1) {
        MiUI *ui = parent->addUI(w, h, bg, -1, 1, 0, alpha);
        ui->setName(name);
        ui->setLocation(x, y);
        return ui;
    }

    MiLayout *newPage() {
        auto *page = new MiLayout;
        page->setName("page");
        stage->putOnTop(page);
        return page;
    }

private slots:
    void init() {
        setUp();
        log.clear();
    }
    void cleanup() { tearDown(); }

    void targetIsWhatPaintsUnderThePoint() {
        MiLayout *page = newPage();
        MiUI *empty = box(page, "empty", 0, 0, 0.5, 0.5, -1); // paints nothing
        QCOMPARE(empty->width(), 320.0);
        QCOMPARE(empty->height(), 480.0);
        // The empty shape is what lets the point (100, 100) fall through to the page although it
        // lies within this box's 320 x 480 area.
        QVERIFY(empty->shape().isEmpty());
        MiUI *hot = box(page, "hot", 0, 0.6, 1, 0.08, 0xFF0000, 0); // invisible, takes taps
        MiUI *framed = page->addUI(0.3, 0.1, -1, 0x000000, 4);      // border only
        framed->setName("framed");
        framed->setLocation(0.5, 0.8);
        auto *button = page->addButton("OK", 0.4, 0.1);
        button->setName("button");
        button->setLocation(0.5, 0.0);

        QCOMPARE(stage->targetAt({100, 100})->name(), QString("page"));
        QCOMPARE(stage->targetAt({100, 600})->name(), QString("hot"));
        QCOMPARE(stage->targetAt({320 + 1, 768 + 1})->name(), QString("framed")); // on the line
        QCOMPARE(stage->targetAt({320 + 90, 768 + 48})->name(), QString("page")); // inside it
        // The label is never the target: the button under it is.
        const QPointF onLabel =
            button->label()->mapToScene(button->label()->boundingRect().center());
        QCOMPARE(stage->targetAt(onLabel)->name(), QString("button"));
        hot->setVisible(false);
        QCOMPARE(stage->targetAt({100, 600})->name(), QString("page"));
        page->setVisible(false);
        // With the page hidden nothing painted is left under the point, and the result is null, so
        // callers must check it.
        QVERIFY(!stage->targetAt({100, 100}));
    }

    void pressAndReleaseBubbleAfterStageListeners() {
        MiLayout *page = newPage();
        MiUI *row = box(page, "row", 0, 0.1, 1, 0.1);
        MiUI *icon = box(row, "icon", 0, 0, 0.1, 0.05, 0x0000FF);
        // The stage's listener already sees the resolved target, and it runs before the listeners
        // of the elements themselves.
        stage->addEvent(MiEvent::MouseDown, this, [this](MiEvent &e) {
            log << "stage:" + (e.target ? e.target->name() : QString());
        });
        for (MiUI *ui : std::initializer_list<MiUI *>{page, row, icon}) {
            record(ui, MiEvent::MouseDown, "down");
            record(ui, MiEvent::MouseUp, "up");
        }
        stage->tap({10, 100});
        QCOMPARE(log,
                 QStringList({"stage:icon", "down:icon@icon", "down:icon@row", "down:icon@page",
                              "up:icon@icon", "up:icon@row", "up:icon@page"}));
        QCOMPARE(ctx->metrics().pointerStart, QPointF(10, 100));
        stage->removeEventsOf(this);
    }

    void clickGoesToElementsHoldingBothEnds() {
        MiLayout *page = newPage();
        MiUI *list = box(page, "list", 0, 0, 1, 0.5);
        MiUI *a = box(list, "a", 0, 0, 1, 0.1, 0xFF0000);
        MiUI *b = box(list, "b", 0, 0.2, 1, 0.1, 0x0000FF);
        for (MiUI *ui : std::initializer_list<MiUI *>{page, list, a, b})
            record(ui, MiEvent::Click, "click");
        stage->tap({20, 20});
        QCOMPARE(log, QStringList({"click:a@a", "click:a@list", "click:a@page"}));
        log.clear();
        stage->press({20, 20});
        stage->release({20, 200});
        // The press at y = 20 falls on a (0 to 96) and the release at y = 200 on b (192 to 288).
        // Only list and page contain both points, so they get the click; its target is b, the
        // element under the release, though b itself is not notified.
        QCOMPARE(log, QStringList({"click:b@list", "click:b@page"}));
    }

    void sameListenerRegistersOnce() {
        auto *ui = new MiUI(1, 1, 0xFFFFFF);
        stage->putOnTop(ui);
        int calls = 0;
        auto count = [&](MiEvent &) { ++calls; };
        ui->addEvent(MiEvent::Click, this, count);
        // Same event type and same owner, so this call adds no second listener, and a single
        // removeEvent with that pair clears it.
        ui->addEvent(MiEvent::Click, this, count);
        stage->tap({5, 5});
        QCOMPARE(calls, 1);
        ui->removeEvent(MiEvent::Click, this);
        stage->tap({5, 5});
        QCOMPARE(calls, 1);
    }

    // The limit is 10 pixels on each axis separately: "10 both" travels about 14 pixels diagonally
    // and is still a tap, while 11 on one axis is not. The button covers 320 x 480 pixels, so each
    // end point stays on it and distance alone decides.
    void tapRule_data() {
        QTest::addColumn<QPointF>("end");
        QTest::addColumn<bool>("clicked");
        QTest::newRow("still") << QPointF(100, 100) << true;
        QTest::newRow("10 down") << QPointF(100, 110) << true;
        QTest::newRow("10 both") << QPointF(90, 110) << true;
        QTest::newRow("11 down") << QPointF(100, 111) << false;
        QTest::newRow("11 left") << QPointF(89, 100) << false;
    }
    void tapRule() {
        QFETCH(QPointF, end);
        QFETCH(bool, clicked);
        MiUI *button = new MiUI(0.5, 0.5, 0x336699);
        stage->putOnTop(button);
        button->setButtonMode(true);
        button->setButtonMode(true); // twice is once
        int calls = 0;
        button->clickFunc = [&](MiEvent &e) {
            // Counted before the comparison, because a failing QCOMPARE returns from the lambda at
            // once.
            ++calls;
            QCOMPARE(e.currentTarget, button);
        };
        stage->press({100, 100});
        QCOMPARE(button->alpha(), 0.8);
        stage->move(end);
        stage->release(end);
        // The pressed look ends with the release whether or not it was a tap.
        QCOMPARE(button->alpha(), 1.0);
        QCOMPARE(calls, clicked ? 1 : 0);
        // The move flag keeps its value after the release, so it can still be read here.
        QCOMPARE(ctx->metrics().isMove(), !clicked);
    }

    void releaseOutsideRestoresWithoutCallback() {
        MiLayout *page = newPage();
        MiUI *button = box(page, "b", 0, 0, 0.2, 0.1);
        button->setButtonMode(true);
        bool called = false;
        button->clickFunc = [&](MiEvent &) { called = true; };
        stage->press({10, 10});
        QCOMPARE(button->alpha(), 0.8);
        stage->release({10, 10}); // same place, but first check off-element release below
        QVERIFY(called);
        called = false;
        stage->press({10, 10});
        // The button is 128 x 96 pixels, so this release is far outside it; the button must still
        // get its alpha back, or it would stay dimmed.
        stage->release({400, 800});
        QCOMPARE(button->alpha(), 1.0);
        QVERIFY(!called);
        button->setButtonMode(false);
        stage->tap({10, 10});
        // clickFunc is still set; leaving button mode is enough to keep it from being called.
        QVERIFY(!called);
        QCOMPARE(button->alpha(), 1.0);
    }

    void clickHandlerMayDestroyTheTree() {
        MiLayout *page = newPage();
        MiUI *row = box(page, "row", 0, 0, 1, 0.1);
        MiUI *cell = box(row, "cell_3", 0, 0, 0.5, 0.1, 0xFF0000);
        cell->setButtonMode(true);
        QString seen;
        cell->clickFunc = [&](MiEvent &e) {
            // Takes "3" from "cell_3", and does so before clear() removes the cell from the page.
            seen = e.currentName().section('_', 1);
            page->clear(); // a list rebuilding itself from its own row's tap
        };
        record(row, MiEvent::Click, "row");
        stage->tap({10, 10});
        QCOMPARE(seen, QString("3"));
        QVERIFY(page->childItems().isEmpty());
        // The row holds both ends of the tap and would normally log a click. Its listener went
        // with the tree, so dispatch has to stop once the callback has cleared the page.
        QVERIFY(log.isEmpty());
    }

    void embeddedInputStillGetsQtEvents() {
        MiLayout *page = newPage();
        MiUI *frame = box(page, "frame", 0.04, 0.1, 0.92, 0.07, 0xFFFFFF);
        MiTextInput *input = frame->addTextInput("", 0.05, 0x333333);
        input->changeSize(0.92, 0.07);
        record(frame, MiEvent::MouseDown, "down");
        // Keyboard focus belongs to the active window, so the test activates the stage and waits
        // for that before it taps.
        QApplication::setActiveWindow(stage.get());
        QVERIFY(QTest::qWaitForWindowActive(stage.get()));
        const QPointF p = input->mapToScene(input->boundingRect().center());
        stage->tap(p);
        QCOMPARE(log, QStringList({"down:frame@frame"})); // routed to the box below
        // The same tap also reached the input as an ordinary Qt event and gave it focus. The cast
        // gives both sides of QCOMPARE one type.
        QCOMPARE(stage->scene()->focusItem(), static_cast<QGraphicsItem *>(input));
    }

    void putOnTopRestacks() {
        auto *a = new MiUI(1, 1, 0xFF0000);
        auto *b = new MiUI(1, 1, 0x0000FF);
        a->setName("a");
        b->setName("b");
        stage->putOnTop(a);
        stage->putOnTop(b);
        QCOMPARE(stage->targetAt({5, 5}), b);
        stage->putOnTop(a);
        QCOMPARE(stage->targetAt({5, 5}), a);
        // Both boxes fill the stage, so only their order decides which is hit. Putting a on top
        // again moves it and adds no second entry.
        QCOMPARE(stage->root()->childItems().size(), 2);
        QCOMPARE(stage->grabImage().pixelColor(5, 5), QColor(Qt::red));
        screenshot("restacked");
        Stage::removeFromDisplay(a);
        QVERIFY(!stage->isOnDisplay(a));
        QCOMPARE(stage->targetAt({5, 5}), b);
        // Taking an element off the display does not delete it, so the test has to.
        delete a;
    }

    void frameSignalRunsOnlyWhileListened() {
        FrameSource *frames = ctx->frames();
        frames->setManual(false);
        QVERIFY(!frames->isTimerActive());
        QVERIFY(!frames->step());
        {
            // The spy's own connection counts as a listener and starts the timer; the end of this
            // block destroys the spy, which stops it again.
            QSignalSpy spy(frames, &FrameSource::frame); // a real listener
            QVERIFY(frames->isTimerActive());
            QVERIFY(spy.wait(1000));
        }
        QVERIFY(!frames->isTimerActive());

        auto receiver = std::make_unique<QObject>();
        int count = 0;
        auto c = connect(frames, &FrameSource::frame, receiver.get(), [&] { ++count; });
        connect(frames, &FrameSource::frame, receiver.get(), [&] { ++count; });
        // Two connections to one receiver count as two, so dropping the first leaves the timer
        // running.
        QCOMPARE(frames->listenerCount(), 2);
        disconnect(c);
        QVERIFY(frames->isTimerActive());
        receiver.reset(); // the last listener going away stops the timer
        QVERIFY(!frames->isTimerActive());
        QCOMPARE(frames->listenerCount(), 0);

        frames->setManual(true);
        connect(frames, &FrameSource::frame, this, [&] {
            if (++count == 3)
                disconnect(frames, &FrameSource::frame, this, nullptr);
        });
        // In manual mode a listener does not start the timer, and frames come only from step().
        QVERIFY(!frames->isTimerActive());
        // The listener tests for exactly 3, so the count has to restart at zero before stepping.
        count = 0;
        // Ten frames are asked for, but the listener disconnects during the third, so step() ends
        // early and returns the number it ran.
        QCOMPARE(frames->step(10), 3);
        QVERIFY(!frames->isRunning());
    }

    void injectedClock() {
        qint64 t = 1000;
        // The lambda holds t by reference, so adding 200 to it moves the stage's time from 1000 to
        // 1200 without any waiting.
        ctx->setClock([&] { return t; });
        QCOMPARE(stage->now(), 1000);
        t += 200;
        QCOMPARE(stage->now(), 1200);
    }
};

QTEST_MAIN(TestStage)
#include "tst_stage.moc"
