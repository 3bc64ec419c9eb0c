/*
 * Exercises the toolkit's visible elements through their public calls and compares the results
 * with pixel values worked out from screen fractions. Where no display is needed, a test builds
 * its elements on the stack; where taps or drawn pixels matter, it puts a page on the fixture's
 * stage and then uses tap(), press(), targetAt() or grabImage(). Qt Test runs init() and cleanup()
 * around each test function and each data row, so setUp() and tearDown() bracket every case and no
 * test may rely on what an earlier one left behind.
 */
#include "ToolkitFixture.h"
#include "toolkit/Drawable.h"
#include "toolkit/MiButton.h"
#include "toolkit/MiImage.h"
#include "toolkit/MiLayout.h"
#include "toolkit/MiText.h"
#include "toolkit/MiUI.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

// Sizes, placement, pictures, labels and buttons on a 640 x 960 screen.
class TestWidgets : public QObject, ToolkitFixture {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // Fractions turn into pixels by the screen's sides: 0.92 x 640 = 588.8 and 0.07 x 960 = 67.2.
    // QCOMPARE compares doubles with a small relative tolerance, so such products need not be
    // exact in binary.
    void sizesAndPlacement() {
        MiUI box(0.92, 0.07);
        QCOMPARE(box.width(), 588.8);
        QCOMPARE(box.height(), 67.2);
        QVERIFY(!box.paintsSomething());

        // Not yet in a MiUI: measured against the screen.
        MiUI loose(0.4, 0.1, 0xFF0000);
        // The box is 256 x 96, so centring leaves (640 - 256) / 2 = 192 on the left.
        loose.setHorizontalCenter();
        QCOMPARE(loose.x(), 192.0);
        // A negative offset moves the box up from the bottom edge: 0.05 x 960 = 48 px, giving y =
        // 816.
        loose.setToParentBottom(-0.05);
        QCOMPARE(loose.y(), 960 - 96 - 48.0);

        // The parent is 640 x 480, half the screen high, which shows which calls measure against
        // the parent and which against the screen.
        MiUI parent(1, 0.5, 0xFFFFFF);
        MiUI *right = parent.addUI(0.4, 0.1);
        // The child is 256 px wide and is pulled in by 32 px: 640 - 256 - 32 = 352, the same as
        // 0.55 x 640.
        right->setToParentRight(-0.05);
        QCOMPARE(right->x(), 0.55 * 640);
        // Centring uses the parent's height of 480, but the child's own 0.1 is still a fraction of
        // the screen, so it is 96 high and y = 240 - 48 = 192.
        right->setVerticalCenter();
        QCOMPARE(right->y(), 240 - 48.0);
        // Positions are screen fractions even inside a parent: 0.2 gives 192, not 0.2 x 480 = 96.
        right->setLocation(0.1, 0.2);
        QCOMPARE(right->pos(), QPointF(64, 192));

        MiText *title = parent.addText("标题", 0.055, 0x333333);
        title->setLocationY(0.1);
        MiUI *below = parent.addUI(0.92, 0.07);
        // The gap is a fraction of the screen height: 0.02 x 960 = 19.2 px under the label's
        // bottom edge.
        below->setBelow(title, 0.02);
        QCOMPARE(below->y(), title->y() + title->height() + 19.2);
        below->setBelow(title, -0.01); // overlaps
        QCOMPARE(below->y(), title->y() + title->height() - 9.6);

        // An auto-sized label reports its text's extent, so centring centres the text.
        title->setHorizontalCenter();
        QVERIFY(title->width() > 0 && title->width() < 200);
        QCOMPARE(title->x(), 320 - title->width() / 2);
    }

    // MiUI::setSize() takes pixels and changes width() at once, while the painted rectangle keeps
    // the old 320 x 96 until update(). Code that resizes an element has to call update() before
    // the new size is drawn.
    void setSizeWithoutUpdateKeepsPainting() {
        MiUI box(0.5, 0.1, 0x123456);
        box.setSize(100, 50);
        QCOMPARE(box.width(), 100.0);
        QCOMPARE(box.boundingRect(), QRectF(0, 0, 320, 96));
        box.update();
        QCOMPARE(box.boundingRect(), QRectF(0, 0, 100, 50));
        // A background of -1 means none, and an element without one has an empty shape.
        box.setBackground(-1);
        QVERIFY(box.shape().isEmpty());
    }

    // Tells apart three fates under clear(): ordinary descendants are deleted at any depth,
    // elements passed to MiUI::keep() are only detached, and an element's own parts stay. The
    // QPointers turn null on deletion, which makes the first case visible without touching freed
    // memory.
    void clearEmptiesTheSubtree() {
        MiUI root(1, 1);
        MiUI *child = root.addUI(1, 0.5);
        QPointer<MiUI> grandchild = child->addUI(0.5, 0.1, 0xFF0000);
        auto *pooled = new MiUI(0.1, 0.1, 0x00FF00);
        MiUI::keep(pooled);
        child->addChild(pooled);
        QPointer<MiButton> button = root.addButton("OK", 0.3, 0.08);
        root.clear();
        QVERIFY(root.childItems().isEmpty());
        QVERIFY(!grandchild);
        QVERIFY(!button);
        QVERIFY(!pooled->parentItem()); // taken off, still alive for its pool
        // Once detached, the kept element has no parent to delete it, so the test has to.
        delete pooled;

        MiButton alone("OK", 0.3, 0.08);
        alone.clear(); // its own label is part of it
        QCOMPARE(alone.label()->text(), QString("OK"));
    }

    // The box is given in screen fractions and both pictures in pixels. Code 7 matches none of the
    // named scale types and has to behave like 0.
    void imageScaleTypes_data() {
        QTest::addColumn<int>("scaleType");
        QTest::addColumn<QSizeF>("box"); // fractions
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("expected");
        // The box is 320 x 480, so the factor is 320 / 1024 = 0.3125 and the height 512 x 0.3125 =
        // 160.
        QTest::newRow("fit width") << 1 << QSizeF(0.5, 0.5) << QSize(1024, 512) << QSize(320, 160);
        // The factor 3.2 makes the picture 960 high although the box has only 96: fitting the
        // width does not limit the height.
        QTest::newRow("fit width tall")
            << 1 << QSizeF(0.5, 0.1) << QSize(100, 300) << QSize(320, 960);
        // The box is 0.06 x 960 = 57.6 high, so both sides come to 57.6 and are cut to 57 rather
        // than rounded to 58.
        QTest::newRow("fit height truncates")
            << 3 << QSizeF(0.5, 0.06) << QSize(64, 64) << QSize(57, 57);
        QTest::newRow("stretch") << 2 << QSizeF(0.5, 0.1) << QSize(10, 30) << QSize(320, 96);
        QTest::newRow("natural") << 0 << QSizeF(0.5, 0.1) << QSize(33, 17) << QSize(33, 17);
        QTest::newRow("natural other") << 7 << QSizeF(0.5, 0.1) << QSize(33, 17) << QSize(33, 17);
    }
    void imageScaleTypes() {
        QFETCH(int, scaleType);
        QFETCH(QSizeF, box);
        QFETCH(QSize, picture);
        QFETCH(QSize, expected);
        MiImage image(box.width(), box.height(), scaleType);
        QImage source(picture, QImage::Format_ARGB32);
        source.fill(Qt::blue);
        image.setImage(source);
        QCOMPARE(image.image().size(), expected);
        // The element takes over the size of the scaled picture.
        QCOMPARE(QSizeF(image.width(), image.height()), QSizeF(expected));
        QCOMPARE(image.image().pixelColor(expected.width() / 2, expected.height() / 2),
                 QColor(Qt::blue));
        // Removing the picture keeps the element's size, so a later picture is fitted to the same
        // width.
        image.setNone();
        QVERIFY(!image.hasImage());
        QCOMPARE(QSizeF(image.width(), image.height()), QSizeF(expected));
    }

    // A fit uses the element's current size, which the previous picture has changed. The width is
    // 320 after the first picture and stays so, hence 100 x 300 becomes 320 x 960 whatever height
    // was left behind. The pixels are never filled, as only sizes are compared.
    void fitWidthKeepsWidthAcrossPictures() {
        MiImage image(0.5, 0.5, MiImage::FitWidth);
        image.setImage(QImage(1024, 512, QImage::Format_ARGB32));
        QCOMPARE(QSizeF(image.width(), image.height()), QSizeF(320, 160));
        image.setImage(QImage(100, 300, QImage::Format_ARGB32));
        QCOMPARE(QSizeF(image.width(), image.height()), QSizeF(320, 960));
        image.setImage(QImage()); // a missing picture shows nothing, without a crash
        QVERIFY(!image.hasImage());
    }

    // The box starts at 64 x 96 and shrinks to the 50 x 50 picture. The tap at x = 25 hits it
    // although its pixels are transparent; the one at x = 60 lies inside the old box but outside
    // the picture, so it reaches the page.
    void pictureTakesTapsOverItsRectangle() {
        auto *page = new MiLayout;
        stage->putOnTop(page);
        MiImage *image = page->addImage(0.1, 0.1, MiImage::Natural);
        QImage clear(50, 50, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        image->setImage(clear);
        QCOMPARE(stage->targetAt({25, 25}), image);
        QCOMPARE(stage->targetAt({60, 25}), page);
    }

    void drawables() {
        QTemporaryDir dir;
        const QString path = dir.filePath("dot.svg");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                   "<rect width='20' height='10' fill='#ff0000'/></svg>");
        // Closing flushes the buffered text, without which the renderer could read an incomplete
        // file.
        file.close();
        QCOMPARE(Drawable::renderSvg(path).size(), QSize(20, 10));
        const QImage big = Drawable::renderSvg(path, {200, 100});
        QCOMPARE(big.size(), QSize(200, 100));
        QCOMPARE(big.pixelColor(100, 50), QColor(Qt::red));

        // A name without a picture has to give a null image, a false exists() and an empty
        // element, not an error.
        QVERIFY(Drawable::create("drawable_no_such_picture").isNull());
        QVERIFY(!Drawable::exists("drawable_no_such_picture"));
        MiImage image(0.2, 0.2);
        image.setDrawable("drawable_no_such_picture");
        QVERIFY(!image.hasImage());

        // What follows needs real artwork. Without it the test counts as skipped, though the
        // checks above have already run.
        if (!Drawable::exists("drawable_btn_on"))
            QSKIP("artwork not compiled in");
        const QSize natural = Drawable::naturalSize("drawable_btn_on");
        QVERIFY(natural.isValid());
        QCOMPARE(Drawable::create("drawable_btn_on").size(), natural);
        // The element is 0.2 x 640 = 128 px wide, and the failed setDrawable() above has not
        // changed that. The small bias added to the expected height matches the one in
        // MiImage::scaledSize().
        image.setDrawable("drawable_btn_on"); // rendered straight at 128 px wide
        QCOMPARE(image.image().width(), 128);
        QCOMPARE(image.image().height(), int(natural.height() * 128.0 / natural.width() + 1e-6));
    }

    // Font sizes are fractions of the screen width: 0.04 x 640 = 25.6 px. The text is doubled, but
    // the check asks only for 1.8 times the width, which leaves room for differences between
    // fonts.
    void labelSizing() {
        MiText label("加载中...", 0.04, 0xFFFFFF);
        QCOMPARE(label.textFormat().size, 25.6);
        QCOMPARE(label.textFormat().font, ctx->fontFamily());
        const qreal oneLine = label.width();
        label.setText("加载中...加载中...");
        QVERIFY(label.width() > oneLine * 1.8);
        // The box set by setText while auto-sized shows once auto-size is off.
        label.setAutoSize(false);
        QCOMPARE(label.height(), 960 * 0.06);
        // MiText::setSize() takes screen fractions, unlike MiUI::setSize(), which takes pixels.
        label.setSize(0.5, 0.1);
        QCOMPARE(QSizeF(label.width(), label.height()), QSizeF(320, 96));
        label.setAlign("center");
        label.setBold(true);
        label.setColor(0x333333);
        QVERIFY(label.font().bold());
        QCOMPARE(label.defaultTextColor(), QColor(0x33, 0x33, 0x33));

        // Twenty characters at 32 px need about 640 px, so a width of 192 px forces several lines;
        // the check asks for more than two.
        MiText paragraph("一二三四五六七八九十一二三四五六七八九十", 0.05, 0);
        paragraph.setWidth(0.3);
        paragraph.setWordWrap(true);
        QCOMPARE(paragraph.width(), 192.0);
        QVERIFY(paragraph.height() > 2 * 32);
    }

    // A label's cached picture follows every text set: the same text again (a screen opened
    // again sets its title), a longer one, after a stay off the display or not.
    void labelDrawnAgainAfterLeavingTheDisplay() {
        auto *page = new MiLayout(1, 1, 0x000000);
        stage->putOnTop(page);
        MiText *title = page->addText("请假信息", 0.055, 0xFFFFFF);
        title->setAutoSize(false);
        title->setSize(1, 0.044);
        title->setAlign("center");
        MiText *reason = page->addText("理由", 0.05, 0xFFFFFF);
        reason->setWordWrap(true);
        reason->setWidth(0.92);
        reason->setY(100);
        // The white pixels between two lines of the display: one label's ink.
        const auto ink = [this](int top, int bottom) {
            const QImage shot = stage->grabImage();
            int n = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < shot.width(); ++x)
                    n += shot.pixelColor(x, y).lightness() > 240 ? 1 : 0;
            return n;
        };
        const int titleInk = ink(0, 60);
        const int reasonInk = ink(80, 300);
        // Guards the comparisons below: with nothing drawn, equal counts would prove nothing.
        QVERIFY(titleInk > 100);
        QVERIFY(reasonInk > 50);
        // Two passes, so that leaving the display and coming back is also tried on labels that
        // have been through it before.
        for (int i = 0; i < 2; ++i) {
            Stage::removeFromDisplay(page);
            stage->putOnTop(page);
            title->setText("请假信息");
            reason->setText("理由");
            QCOMPARE(ink(0, 60), titleInk);
            // The same text is set once more, this time after grabImage() has drawn it, so an
            // already filled cache is tested too.
            reason->setText("理由");
            QCOMPARE(ink(80, 300), reasonInk);
            // Another text, and back.
            reason->setText("理由理由");
            QVERIFY(ink(80, 300) > reasonInk);
            reason->setText("理由");
            QCOMPARE(ink(80, 300), reasonInk);
        }
    }

    void buttonEnableDisable() {
        auto *page = new MiLayout;
        stage->putOnTop(page);
        MiButton *accent = page->addButton("登录", 0.92, 0.07);
        // addButton() without a colour gives Palette::Accent.
        QCOMPARE(accent->bgColor(), Palette::Accent);
        auto *button = new MiButton("确定", 0.4, 0.08, 0x00AA00);
        page->addChild(button);
        button->setLocation(0, 0.5);
        int clicks = 0;
        button->clickFunc = [&](MiEvent &) { ++clicks; };
        // The button is 256 x 76.8 with its corner at (0, 480), so its centre is (128, 518.4).
        const QPointF centre(128, 480 + 38.4);
        stage->tap(centre);
        QCOMPARE(clicks, 1);

        button->setEnabled(false);
        QCOMPARE(button->bgColor(), Palette::Disabled);
        // The point (5, 490) is inside the button but left of the centred label, so it shows plain
        // background.
        QCOMPARE(stage->grabImage().pixelColor(5, 490), QColor(0xCC, 0xCC, 0xCC));
        // Press and release are sent separately to look at the button while it is held: alpha
        // stays 1, and the release adds no click.
        stage->press(centre);
        QCOMPARE(button->alpha(), 1.0);
        stage->release(centre);
        QCOMPARE(clicks, 1);

        button->setEnabled(true);
        QCOMPARE(button->bgColor(), 0x00AA00);
        stage->tap(centre);
        QCOMPARE(clicks, 2);

        // The label, at 0.7 of the height as a width fraction, stays centred.
        QCOMPARE(button->label()->textFormat().size, 640 * 0.08 * 0.7);
        // The longer text widens the label, so its old position would be off centre; changeText()
        // has to place it again.
        button->changeText("确定并继续下一步");
        MiText *label = button->label();
        QCOMPARE(label->x(), button->width() / 2 - label->width() / 2);
        QCOMPARE(label->y(), button->height() / 2 - label->height() / 2);
        screenshot("buttons");
    }
};

// QTEST_MAIN supplies main(). The class carries Q_OBJECT in a .cpp file, so its moc output is
// included here, after the class is complete.
QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
