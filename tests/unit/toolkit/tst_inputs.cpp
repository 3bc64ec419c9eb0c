/*
 * Drives the toolkit's text inputs and toggles with synthetic keys and taps and compares the
 * outcome with exact geometry for a 640 x 960 display. Sizes are fractions of that display, so
 * 0.92 by 0.07 must come out as 588.8 by 67.2. The native field tests follow one life cycle: the
 * node is set up off the display, gets its layout when it is added, carries a real widget along
 * while it is there, and loses that widget when it is taken off.
 */
#include "ToolkitFixture.h"
#include "toolkit/Drawable.h"
#include "toolkit/MiCheckBox.h"
#include "toolkit/MiImage.h"
#include "toolkit/MiLayout.h"
#include "toolkit/MiSwitch.h"
#include "toolkit/MiTextInput.h"
#include "toolkit/NativeText.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

// Single-line inputs, the native multi-line field and the two toggles.
class TestInputs : public QObject, ToolkitFixture {
    Q_OBJECT
private slots:
    // QtTest calls init and cleanup around each test function and each data row, so no stage
    // carries over to the next.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void textInputRestrictionAndMasking() {
        MiTextInput digits("", 0.05, 0x333333, true);
        QVERIFY(digits.isEmpty());
        QCOMPARE(digits.textLen(), 0);
        // Refused characters are dropped one by one; the digits around them still arrive.
        QTest::keyClicks(digits.lineEdit(), "a1b2-3");
        QCOMPARE(digits.text(), QString("123"));
        // The font size is a fraction of the width: 640 * 0.05 = 32.
        QCOMPARE(digits.textFormat().size, 32.0);

        MiTextInput any("", 0.05, 0x333333);
        QTest::keyClicks(any.lineEdit(), "ab1");
        QCOMPARE(any.text(), QString("ab1"));
        // Two characters of one unit each and an emoji stored as a surrogate pair: 2 + 2 = 4.
        any.setText(QString::fromUtf8("汉字😀"));
        QCOMPARE(any.textLen(), 4); // UTF-16 code units
        any.setDisplayAsPassword(true);
        QCOMPARE(any.lineEdit()->echoMode(), QLineEdit::Password);
        QVERIFY(any.displayAsPassword());

        any.changeSize(0.92, 0.07);
        QCOMPARE(QSizeF(any.width(), any.height()), QSizeF(588.8, 67.2));
        any.setPadding(0.013);
        // Padding is a fraction of the height: 960 * 0.013 = 12.48, rounded to 12.
        QCOMPARE(any.lineEdit()->textMargins().left(), qRound(960 * 0.013));
        MiUI frame(1, 0.2, 0xFFFFFF);
        frame.addChild(&any);
        any.setVerticalCenter();
        // The frame is 0.2 * 960 = 192 high, so its middle is 96; less half of the input's 67.2
        // that leaves 62.4.
        QCOMPARE(any.y(), 96 - 33.6);
        // Both objects live on the stack and the frame is destroyed first. A graphics item deletes
        // its children, so the input has to be detached before that.
        frame.removeChild(&any);
    }

    void nativeLayoutFormulas_data() {
        QTest::addColumn<unsigned>("border");
        QTest::addColumn<int>("height");
        QTest::addColumn<QRect>("viewport");
        QTest::newRow("no border") << 0u << 204 << QRect(10, 20, 500, 225);
        // Against the row above, a border of 2 moves the viewport in by 2 on both axes, takes 5
        // off its width and adds 4 to the total height; the viewport's own height stays.
        QTest::newRow("border 2") << 2u << 208 << QRect(12, 22, 495, 225);
    }
    void nativeLayoutFormulas() {
        QFETCH(unsigned, border);
        QFETCH(int, height);
        QFETCH(QRect, viewport);
        // Line height, font size, the number given to the constructor, border, x, y and width, in
        // the same order as in nativeFieldFollowsTheDisplay.
        const auto l = NativeText::computeLayout(40, 35, 5, border, 10, 20, 500);
        QCOMPARE(l.height, height);
        QCOMPARE(l.viewport, viewport);
    }

    void nativeFieldFollowsTheDisplay() {
        auto *page = new MiLayout;
        stage->putOnTop(page);
        MiUI *box = page->addUI(0.92, 0.3, 0xFFFFFF, 0xCCCCCC);
        box->setLocation(0.04, 0.2);

        auto *text = new NativeText(5);
        text->setColor(0x999999);
        text->setReturnKeyLabel("done");
        text->setAutoCorrect(true);
        text->setFontSize(35);
        text->setText("");
        text->setWidth(box->width()); // 588.8, kept as whole pixels
        text->setX(box->x());
        text->setY(box->y() + 40);
        text->setHeight(999);             // ignored
        QCOMPARE(text->layoutCount(), 0); // nothing laid out off the display
        QCOMPARE(text->width(), 588.0);
        // A QPointer turns null when the widget is deleted, which is how the end of this test sees
        // the disposal.
        QPointer<QPlainTextEdit> field = text->field();

        box->addChild(text);
        // One layout for the whole setup: the setters above only stored their values.
        QCOMPARE(text->layoutCount(), 1);
        QCOMPARE(field->parentWidget(), stage->viewport());
        QVERIFY(field->isVisible());
        QVERIFY(text->lineHeight() > 35);
        // The node's x and y count as display coordinates although it is a child of the box, so
        // the box's offset is not added a second time.
        const auto expected =
            NativeText::computeLayout(text->lineHeight(), 35, 5, 0, box->x(), box->y() + 40, 588);
        QCOMPARE(text->height(), qreal(expected.height));
        QCOMPARE(field->geometry(), expected.viewport);
        QVERIFY(!text->outline()->paintsSomething()); // no border, no outline

        text->setBorderThickness(2);
        QVERIFY(text->outline()->paintsSomething());
        QCOMPARE(field->geometry().width(), 588 - 5);
        // The outline frames the field itself, wherever the node's parent sits.
        const QPointF corner = text->outline()->scenePos() + QPointF(2, 2);
        QCOMPARE(QPoint(int(corner.x()), int(corner.y())), field->geometry().topLeft());
        QCOMPARE(text->outline()->width(), 588.0 - 2);

        // Field events are taken from the field; pointer listeners stay on the node.
        int changes = 0;
        text->addEvent(MiEvent::Change, this, [&](MiEvent &) { ++changes; });
        text->addEvent(MiEvent::MouseDown, this, [](MiEvent &) {});
        QVERIFY(!text->hasEvent(MiEvent::Change, this));
        QVERIFY(text->hasEvent(MiEvent::MouseDown, this));
        QTest::keyClicks(field, "hi");
        QCOMPARE(text->text(), QString("hi"));
        // One change event for each of the two keys.
        QCOMPARE(changes, 2);

        text->setVisible(false);
        QVERIFY(!field->isVisible());
        text->setVisible(true);
        QVERIFY(field->isVisible());

        text->freeze();
        QVERIFY(text->isFrozen());
        QVERIFY(!field->isVisible());
        screenshot("native_frozen");
        text->unfreeze();
        QVERIFY(!text->isFrozen());
        QVERIFY(field->isVisible());
        text->unfreeze(); // not frozen: nothing happens
        QVERIFY(field->isVisible());

        // Taking it off the display disposes the field for good.
        box->removeChild(text);
        QVERIFY(!field);
        QVERIFY(!text->field());
        box->addChild(text);
        QVERIFY(!text->field());
        // The node is still a child of the box; a graphics item leaves its parent when deleted, so
        // it is not deleted twice.
        delete text;
    }

    void nativeLimitsApplyToTyping() {
        auto *text = new NativeText(1);
        stage->putOnTop(text);
        text->setMaxChars(4);
        text->setRestrict("0-9");
        // The letters are refused, 1, 2, 3 and 4 fill the limit, and the 5 no longer fits.
        QTest::keyClicks(text->field(), "1a2b345");
        QCOMPARE(text->text(), QString("1234"));
        // Text set by the program passes both limits: 12 characters, none of them a digit.
        text->setText("program text");
        QCOMPARE(text->text(), QString("program text"));
        Stage::removeFromDisplay(text);
        delete text;
    }

    // A listener of the field's own events may take the node off the display (a "done" key
    // that closes the screen): the field must outlive the event it is still handling.
    void nativeFieldRemovedFromItsOwnEvent_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("key down") << int(MiEvent::KeyDown);
        QTest::newRow("text changed") << int(MiEvent::Change);
    }
    void nativeFieldRemovedFromItsOwnEvent() {
        QFETCH(int, type);
        auto *page = new MiLayout;
        stage->putOnTop(page);
        auto *text = new NativeText(5);
        page->addChild(text);
        QPointer<QPlainTextEdit> field = text->field();
        QVERIFY(field);
        int calls = 0;
        // Runs while the widget is still inside its own key handling, so deleting it here outright
        // would pull it away from under its caller.
        text->addEvent(MiEvent::Type(type), this, [&](MiEvent &) {
            ++calls;
            page->removeChild(text);
            QVERIFY(!text->field());      // disposed for the node at once
            QVERIFY(!field->isVisible()); // and out of sight
        });
        QTest::keyClick(field, Qt::Key_A);
        QCOMPARE(calls, 1);
        // QTRY_VERIFY keeps the event loop turning, which a deferred deletion needs to be carried
        // out.
        QTRY_VERIFY(!field); // released once its event is over
        delete text;
        Stage::removeFromDisplay(page);
        delete page;
    }

    void toggles_data() {
        QTest::addColumn<bool>("checkBox");
        QTest::addColumn<QString>("off");
        QTest::addColumn<QString>("on");
        QTest::newRow("check box") << true << "drawable_ic_uncheck"
                                   << "drawable_ic_checked";
        QTest::newRow("switch") << false << "drawable_btn_off"
                                << "drawable_btn_on";
    }
    void toggles() {
        QFETCH(bool, checkBox);
        QFETCH(QString, off);
        QFETCH(QString, on);
        if (!Drawable::exists(off) || !Drawable::exists(on))
            QSKIP("artwork not compiled in");
        auto *page = new MiLayout;
        stage->putOnTop(page);
        // The branches give pointers to two different classes; the cast to the common base lets
        // the conditional have one type.
        MiToggle *toggle = checkBox ? static_cast<MiToggle *>(page->addCheckBox(0.1, "记住密码"))
                                    : page->addChild(new MiSwitch(0.15, 0.05));
        toggle->setLocation(0.1, 0.1);
        QList<bool> reported;
        toggle->checkedFunc = [&](bool b) { reported << b; };
        // Draws the named picture at the toggle's own width, so the images can be compared pixel
        // by pixel. Dividing by 640 turns pixels back into the fraction that MiImage takes.
        auto picture = [&](const QString &name) {
            MiImage expected(toggle->image()->width() / 640, 1, MiImage::FitWidth);
            expected.setDrawable(name);
            return expected.image();
        };
        QCOMPARE(toggle->image()->image(), picture(off));

        // Without the second argument the state and picture change but checkedFunc stays silent;
        // with true, as further down, it is called. A tap reports too.
        toggle->setChecked(true);
        QVERIFY(toggle->isChecked());
        QCOMPARE(toggle->image()->image(), picture(on));
        QVERIFY(reported.isEmpty());

        const QPointF onPicture =
            toggle->image()->mapToScene(toggle->image()->boundingRect().center());
        stage->tap(onPicture);
        QVERIFY(!toggle->isChecked());
        QCOMPARE(reported, QList<bool>({false}));
        stage->drag(onPicture, onPicture + QPointF(0, 30)); // a drag is no tap
        QCOMPARE(reported, QList<bool>({false}));
        toggle->setChecked(true, true);
        QCOMPARE(reported, QList<bool>({false, true}));
        screenshot(checkBox ? "checkbox" : "switch");
    }
};

QTEST_MAIN(TestInputs)
#include "tst_inputs.moc"
