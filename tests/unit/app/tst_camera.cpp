/*
 * Follows a picture from its source to the server. CameraHelper fetches it from a gallery or a
 * camera, ImageBrowseDialog lets the user choose between the two, and AddPhotoUI shows the picture
 * and uploads it; DesktopGallery offers a file dialog as the gallery. In the helper, dialog and
 * slot tests fake sources decide when a picture is delivered, cancelled or failed. The file's own
 * bytes travel beside the decoded image, and the upload is checked against them.
 */
#include "ChatTestFixture.h"
#include "DebugLogCapture.h"
#include "FakePictureSource.h"

#include "device/AddPhotoUI.h"
#include "device/CameraHelper.h"
#include "device/DesktopGallery.h"
#include "device/ImageBrowseDialog.h"
#include "shell/AppContext.h"
#include "shell/AppMain.h"
#include "shell/Global.h"

#include "toolkit/MiImage.h"
#include "toolkit/MiListView.h"
#include "toolkit/MiText.h"
#include "toolkit/MiViewAdapter.h"
#include "toolkit/Stage.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps what a callback was given; calls tells a missing delivery from a repeated one.
struct Picked {
    int calls = 0;
    QImage bitmap;
    QByteArray bytes;
    bool isBrowse = false;
};
} // namespace

class TestCamera : public QObject {
    Q_OBJECT

private slots:
    void helperDeliversTheFileAsItIs();
    void helperWithoutFacilitiesDoesNothing();
    void dialogStartsTheChosenSource();
    void photoSlotPicksAndUploads();
    void desktopGalleryInChineseInsideTheWindow();
};

void TestCamera::helperDeliversTheFileAsItIs() {
    AppContext context;
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("a.png"));
    QImage(40, 30, QImage::Format_RGB32).save(png);
    const QString junk = dir.filePath(QStringLiteral("b.jpg"));
    {
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
    }
    auto gallery = std::make_unique<FakePictureSource>();
    // Taken before the move: the helper owns the source afterwards, and the pointer is good for as
    // long as the helper lives.
    FakePictureSource *g = gallery.get();
    CameraHelper helper(std::move(gallery), std::make_unique<FakePictureSource>());
    QVERIFY(helper.canBrowse() && helper.canCapture());

    // The latest request gets the picture; the earlier one nothing.
    Picked first, second;
    helper.browse([&](const QImage &, const QByteArray &) { ++first.calls; });
    helper.browse([&](const QImage &bitmap, const QByteArray &bytes) {
        ++second.calls;
        second.bitmap = bitmap;
        second.bytes = bytes;
    });
    // The second request opens the gallery again and replaces the waiting callback, so one
    // delivery answers only the newer one.
    QCOMPARE(g->opens(), 2);
    g->deliver(png);
    QCOMPARE(first.calls, 0);
    QCOMPARE(second.calls, 1);
    QCOMPARE(second.bitmap.size(), QSize(40, 30));
    // The bytes are those of the file itself, not the decoded picture encoded anew.
    QCOMPARE(second.bytes, readAll(png));

    // Undecodable: still delivered, with a blank 1x1 picture.
    Picked bad;
    helper.browse([&](const QImage &bitmap, const QByteArray &bytes) {
        ++bad.calls;
        bad.bitmap = bitmap;
        bad.bytes = bytes;
    });
    g->deliver(junk);
    QCOMPARE(bad.calls, 1);
    QCOMPARE(bad.bitmap.size(), QSize(1, 1));
    // Blank means fully transparent: the one pixel has alpha 0.
    QCOMPARE(qAlpha(bad.bitmap.pixel(0, 0)), 0);
    QCOMPARE(bad.bytes, QByteArray("not a picture at all"));

    // Cancelled, failed or unreadable: no callback.
    DebugLogCapture log;
    Picked none;
    auto count = [&](const QImage &, const QByteArray &) { ++none.calls; };
    helper.browse(count);
    g->cancel();
    helper.browse(count);
    g->fail(QStringLiteral("boom"));
    helper.browse(count);
    // The source reports success here, but the path leads nowhere, so it is the helper's reading
    // of the file that fails.
    g->deliver(dir.filePath(QStringLiteral("missing.png")));
    QCOMPARE(none.calls, 0);
    QVERIFY(log.contains(QStringLiteral("the user left the picture chooser")));
    QVERIFY(log.contains(QStringLiteral("boom")));
}

void TestCamera::helperWithoutFacilitiesDoesNothing() {
    AppContext context;
    // Has to listen before the helper is built, because both messages are checked straight after
    // its construction.
    DebugLogCapture log;
    auto gallery = std::make_unique<FakePictureSource>(false);
    auto camera = std::make_unique<FakePictureSource>(false);
    FakePictureSource *g = gallery.get();
    FakePictureSource *c = camera.get();
    CameraHelper helper(std::move(gallery), std::move(camera));
    QVERIFY(log.contains(QStringLiteral("picture browsing is not supported on this device")));
    QVERIFY(log.contains(QStringLiteral("the camera is not supported on this device")));
    // The callbacks fail the test if they run. The requests must end quietly without opening a
    // source.
    helper.browse([](const QImage &, const QByteArray &) { QFAIL("no gallery"); });
    helper.launchCamera([](const QImage &, const QByteArray &) { QFAIL("no camera"); });
    QCOMPARE(g->opens() + c->opens(), 0);
}

void TestCamera::dialogStartsTheChosenSource() {
    AppFixture app;
    // Installed ahead of startUp(), so the fakes are in place by the time the application starts.
    auto fakes = FakePictureSource::install(true, false); // no camera
    QVERIFY(app.startUp());
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("a.png"));
    QImage(8, 8, QImage::Format_RGB32).save(png);

    auto *dialog = Global::dialog<ImageBrowseDialog>();
    QVERIFY(dialog);
    // Shared by both rounds below, so calls adds up across them.
    Picked got;
    auto show = [&] {
        // A foreign callback is ignored: the dialog reports through its own handler.
        Global::showDialog<ImageBrowseDialog>(
            [](const QVariantList &) { QFAIL("foreign callback"); },
            ImageBrowseDialog::paramFor(
                [&](const QImage &bitmap, const QByteArray &bytes, bool isBrowse) {
                    ++got.calls;
                    got.bitmap = bitmap;
                    got.bytes = bytes;
                    got.isBrowse = isBrowse;
                }));
        QVERIFY(app.stage().isOnDisplay(dialog));
    };

    show();
    // The dialog closes on the tap, before there is a picture. The delivery that follows still has
    // to reach the handler although the dialog is off display.
    app.tapOn(dialog->listView()->cellAt(0)); // "相册"
    QVERIFY(!app.stage().isOnDisplay(dialog));
    QVERIFY(dialog->isBrowse);
    QCOMPARE(fakes.gallery->opens(), 1);
    fakes.gallery->deliver(png);
    QCOMPARE(got.calls, 1);
    QVERIFY(got.isBrowse);
    QCOMPARE(got.bytes, readAll(png));

    // "拍照" on a device without a camera: the dialog closes and nothing else happens.
    show();
    app.tapOn(dialog->listView()->cellAt(1));
    QVERIFY(!app.stage().isOnDisplay(dialog));
    QVERIFY(!dialog->isBrowse);
    QCOMPARE(fakes.camera->opens(), 0);
    // Still the one call from the gallery round.
    QCOMPARE(got.calls, 1);
}

void TestCamera::photoSlotPicksAndUploads() {
    ChatTestFixture f;
    QVERIFY(f.start());
    auto *slot = new AddPhotoUI();
    Global::stage()->putOnTop(slot);
    slot->setPos(50, 200);
    // The slot is a square, with both sides taken from the same relative width.
    const qreal side = Global::calW(0.2);
    QCOMPARE(slot->width(), side);
    QCOMPARE(slot->height(), side);

    // upload() of an empty slot sends nothing and holds nobody up.
    QSignalSpy ended(slot, &AddPhotoUI::uploadEnded);
    slot->upload();
    QVERIFY(!slot->uploading);
    QCOMPARE(ended.count(), 0);

    // Runs the user's whole path: a tap on the slot opens the dialog, its first cell opens the
    // gallery, and the fake gallery then hands over the file.
    auto pick = [&](const QString &file) {
        f.app().tapOn(slot);
        auto *dialog = Global::dialog<ImageBrowseDialog>();
        QVERIFY(f.app().stage().isOnDisplay(dialog));
        f.app().tapOn(dialog->listView()->cellAt(0));
        f.pictures.gallery->deliver(file);
    };

    // A tall picture fills the width and is cut top and bottom; a wide one leaves bands.
    pick(f.pictureFile({100, 300}, Qt::red, QStringLiteral("tall")));
    QVERIFY(slot->source.has_value());
    QCOMPARE(slot->picture()->width(), side);
    QVERIFY(slot->picture()->y() < 0);
    const QString wide = f.pictureFile({300, 100}, Qt::blue, QStringLiteral("wide"));
    pick(wide);
    QCOMPARE(slot->picture()->width(), side);
    QVERIFY(slot->picture()->y() > 0);
    QCOMPARE(slot->bytes(), readAll(wide));

    // A cancelled pick leaves the slot as it was.
    f.app().tapOn(slot);
    f.app().tapOn(Global::dialog<ImageBrowseDialog>()->listView()->cellAt(0));
    f.pictures.gallery->cancel();
    QCOMPARE(slot->bytes(), readAll(wide));

    slot->upload();
    // These states are set by upload() itself, before the event loop has run and any reply can
    // have come.
    QVERIFY(slot->uploading);
    QVERIFY(slot->overlay()->isVisible());
    QCOMPARE(slot->overlayText()->text(), QStringLiteral("上传中"));
    QVERIFY(ended.wait(5000));
    QCOMPARE(ended.last().at(0).toBool(), true);
    QVERIFY(!slot->uploading);
    // After a success the picture is no longer pending: the source is cleared and the address in
    // imgUrl takes its place.
    QVERIFY(!slot->source.has_value());
    QVERIFY(!slot->overlay()->isVisible());
    QVERIFY(slot->imgUrl.startsWith(f.server().baseUrl()));
    // The server holds exactly the bytes the gallery delivered.
    QCOMPARE(f.server().get(QUrl(slot->imgUrl).path()).body, readAll(wide));
    const QString firstUrl = slot->imgUrl;

    // A failed upload says so and keeps the last address.
    pick(wide);
    // Stopped after the new picture was picked, so the upload does start and then finds no server.
    // With an empty slot uploadEnded would not come and the wait below would run out.
    f.server().stop();
    slot->upload();
    QVERIFY(ended.wait(5000));
    QCOMPARE(ended.last().at(0).toBool(), false);
    // Unlike after a success, the overlay stays up to carry the message.
    QVERIFY(slot->overlay()->isVisible());
    QCOMPARE(slot->overlayText()->text(), QStringLiteral("上传失败"));
    QCOMPARE(slot->imgUrl, firstUrl);

    // Clears the remains of the failed upload, including the address the failure had kept.
    slot->reset();
    QVERIFY(!slot->source && slot->imgUrl.isEmpty() && !slot->overlay()->isVisible());
    QVERIFY(!slot->picture()->hasImage());
    f.app().screenshot(QStringLiteral("photo_slot_empty"));
}

void TestCamera::desktopGalleryInChineseInsideTheWindow() {
    AppFixture app;
    QVERIFY(app.startUp());
    QVERIFY(AppMain::installQtTranslations());
    // Qt's own texts now read in Chinese.
    QVERIFY(QCoreApplication::translate("QFileDialog", "&Open") != QStringLiteral("&Open"));

    DesktopGallery gallery;
    // No callbacks are needed, as this test picks no file and looks at the dialog alone.
    gallery.open({});
    QFileDialog *dialog = gallery.dialog();
    QVERIFY(dialog);
    gallery.fitInto(&app.stage());
    // The frame geometry takes in the title bar and borders, so the check covers the whole window
    // and not just its contents.
    const QRect window = app.stage().frameGeometry();
    QVERIFY2(window.contains(dialog->frameGeometry()),
             qPrintable(
                 QStringLiteral("%1x%2 does not fit").arg(dialog->width()).arg(dialog->height())));

    // A completion list left open by typing goes with the dialog.
    auto *name = dialog->findChild<QLineEdit *>();
    QVERIFY(name);
    QVERIFY(!dialog->findChildren<QCompleter *>().isEmpty());
    // A completer's list is a popup window of its own, so it would not vanish just because the
    // dialog is hidden.
    for (QCompleter *completer : dialog->findChildren<QCompleter *>())
        completer->popup()->show();
    dialog->reject();
    // The dialog is used again after reject(), so closing it must not delete it on the spot.
    for (QCompleter *completer : dialog->findChildren<QCompleter *>())
        QVERIFY(!completer->popup()->isVisible());
}

// Widgets need a QApplication, which the guiless variant of this macro does not create.
QTEST_MAIN(TestCamera)
#include "tst_camera.moc"
