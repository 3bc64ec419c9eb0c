// The fixed pictures are compiled into the assets library; every picture the
// screens name must be reachable from an executable that links the toolkit,
// parse cleanly in Qt's SVG renderer and draw something.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

namespace {

// Kept by hand: a picture is checked by everyPicture only once its name stands here. Each name
// becomes a data row, so a failure tells which picture it was.
const char *const kDrawables[] = {
    "drawable_1024_logo",      "drawable_btn_off",        "drawable_btn_on",
    "drawable_circle_icon_01", "drawable_circle_icon_02", "drawable_circle_icon_03",
    "drawable_circle_icon_04", "drawable_circle_icon_05", "drawable_circle_icon_06",
    "drawable_circle_icon_07", "drawable_circle_icon_08", "drawable_circle_icon_09",
    "drawable_circle_icon_10", "drawable_circle_icon_11", "drawable_circle_icon_12",
    "drawable_circle_icon_13", "drawable_default",        "drawable_ic_account_focus",
    "drawable_ic_add_fff",     "drawable_ic_back",        "drawable_ic_checked",
    "drawable_ic_goDown",      "drawable_ic_goLeft",      "drawable_ic_goRight",
    "drawable_ic_goUp",        "drawable_ic_header_more", "drawable_ic_header_more_black",
    "drawable_ic_phone",       "drawable_ic_pswd_focus",  "drawable_ic_select_static",
    "drawable_ic_title_bg",    "drawable_ic_uncheck",     "drawable_login_img",
    "drawable_navbar_home",    "drawable_navbar_home_s",  "drawable_navbar_msg",
    "drawable_navbar_msg_s",   "drawable_navbar_phone",   "drawable_navbar_phone_s",
    "drawable_navbar_set",     "drawable_navbar_set_s",   "drawable_new_note_add_ic",
    "drawable_search",
};

// The prefix in the name is not the folder: "drawable_search" becomes
// ":/drawable/drawable_search.svg".
QString resourcePath(const char *name) {
    return QStringLiteral(":/drawable/%1.svg").arg(QLatin1String(name));
}

// Collects what the SVG parser complains about while a picture loads.
QStringList *g_svgWarnings = nullptr;
// A message handler is a plain function without room for state, so the list and the handler to
// pass on to are globals.
QtMessageHandler g_previousHandler = nullptr;

// Takes only messages of the category qt.svg, and only while a list is set. Others go on to the
// handler that was in place before, so that unrelated output is not lost.
void collectSvgWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (g_svgWarnings && context.category && qstrcmp(context.category, "qt.svg") == 0) {
        g_svgWarnings->append(message);
        return;
    }
    g_previousHandler(type, context, message);
}

QImage render(QSvgRenderer &renderer, const QSize &size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill the alpha counts below would include
    // leftovers.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

} // namespace

// QtTest runs each slot that has a _data partner once per row of that partner.
class TestDrawables : public QObject {
    Q_OBJECT

private slots:
    void everyPicture_data();
    void everyPicture();
    void titleBarIconsAreWhite_data();
    void titleBarIconsAreWhite();
    void switchAndCheckStatesShareTheirShape();
};

void TestDrawables::everyPicture_data() {
    QTest::addColumn<QString>("path");
    for (const char *name : kDrawables)
        QTest::newRow(name) << resourcePath(name);
}

void TestDrawables::everyPicture() {
    QFETCH(QString, path);

    // Opening the file first tells a picture that is missing from one that does not parse.
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path + " is not in the resources"));
    const QByteArray source = file.readAll();
    // Resources must not depend on anything outside themselves.
    QVERIFY(!source.contains("<image"));
    // A plain substring search, so it also finds https addresses and the xlink:href form.
    QVERIFY(!source.contains("href=\"http"));
    QVERIFY(!source.contains("href=\"file"));

    QStringList warnings;
    // The list is set before the handler goes in and cleared after it comes out. Put no QVERIFY in
    // between: it returns on failure and would leave the handler installed with a pointer to a
    // dead local list.
    g_svgWarnings = &warnings;
    g_previousHandler = qInstallMessageHandler(collectSvgWarnings);
    QSvgRenderer renderer(source);
    qInstallMessageHandler(g_previousHandler);
    g_svgWarnings = nullptr;
    QVERIFY(renderer.isValid());
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));

    const QRectF box = renderer.viewBoxF();
    QCOMPARE(box.topLeft(), QPointF(0, 0));
    QVERIFY(box.width() >= 16 && box.height() >= 16);
    // The height is at least 16 by now, so the division is sound. A box of 64 x 16 gives 4 and
    // passes; 160 x 16 gives 10 and fails.
    const double aspect = box.width() / box.height();
    QVERIFY2(aspect > 0.2 && aspect < 8, qPrintable(QString::number(aspect)));

    // Drawn small, as the screens do, the picture still covers a fair part of its box.
    const QSize size = QSizeF(box.size()).scaled(64, 64, Qt::KeepAspectRatio).toSize();
    // The longer side becomes 64 and the shape is kept: a 24 x 12 box is drawn at 64 x 32.
    const QImage image = render(renderer, size);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) > 128;
    // More than a twentieth of the pixels must be mostly opaque. At 64 x 64 that is 4096 pixels,
    // so 205 pass (4100) and 204 do not (4080).
    QVERIFY2(opaque * 20 > size.width() * size.height(), qPrintable(QString::number(opaque)));
}

void TestDrawables::titleBarIconsAreWhite_data() {
    QTest::addColumn<QString>("path");
    for (const char *name : {"drawable_ic_back", "drawable_ic_add_fff", "drawable_ic_header_more"})
        QTest::newRow(name) << resourcePath(name);
}

// These sit on the orange title bar; any colour but white would vanish or clash there.
void TestDrawables::titleBarIconsAreWhite() {
    QFETCH(QString, path);
    QSvgRenderer renderer(path);
    QVERIFY(renderer.isValid());
    // At twice the size, thin strokes have more fully covered pixels to judge.
    const QImage image = render(renderer, renderer.defaultSize() * 2);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Edge pixels are skipped: in a premultiplied image a half-covered white pixel is
            // stored as about 128 in each channel and would look grey. An icon without opaque
            // pixels has nothing to judge here; everyPicture covers the same three names and
            // demands a drawn area.
            if (qAlpha(p) == 255)
                QVERIFY2(qRed(p) == 255 && qGreen(p) == 255 && qBlue(p) == 255,
                         qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
}

// A toggle swaps one picture for the other in place, so both states need one box.
void TestDrawables::switchAndCheckStatesShareTheirShape() {
    // The plain state comes first, then the checked or selected one; a failure is reported under
    // the first name.
    const std::pair<const char *, const char *> pairs[] = {
        {"drawable_btn_off", "drawable_btn_on"},
        {"drawable_ic_uncheck", "drawable_ic_checked"},
        {"drawable_navbar_home", "drawable_navbar_home_s"},
        {"drawable_navbar_msg", "drawable_navbar_msg_s"},
        {"drawable_navbar_phone", "drawable_navbar_phone_s"},
        {"drawable_navbar_set", "drawable_navbar_set_s"},
    };
    for (const auto &[a, b] : pairs) {
        QSvgRenderer first(resourcePath(a));
        QSvgRenderer second(resourcePath(b));
        QVERIFY2(first.viewBoxF() == second.viewBoxF(), a);
    }
}

QTEST_MAIN(TestDrawables)
#include "tst_drawables.moc"
