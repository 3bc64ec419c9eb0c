/*
 * Turns a pick from the gallery or the camera into a decoded picture plus the file's bytes.
 * browse() and launchCamera() both go through request(), which stores the callback and opens the
 * source; the source later reports a file path to deliver(), which reads it and runs the callback.
 * Leaving the chooser or an error in it only writes a debug line.
 */
#include "CameraHelper.h"

#include "DesktopCamera.h"
#include "DesktopGallery.h"
#include "PictureSource.h"

#include "shell/AppContext.h"
#include "shell/Debug.h"

#include <QFile>
#include <utility>

namespace {
struct CameraHelperState {
    std::unique_ptr<CameraHelper> helper;
};
} // namespace

CameraHelper::CameraHelper()
    : CameraHelper(std::make_unique<DesktopGallery>(), std::make_unique<DesktopCamera>()) {}

CameraHelper::CameraHelper(std::unique_ptr<PictureSource> gallery,
                           std::unique_ptr<PictureSource> camera)
    : m_gallery(std::move(gallery)), m_camera(std::move(camera)) {
    // Asked once, here, and kept. The null test comes first, so a missing source counts as not
    // available and request() returns before it would use the pointer.
    m_canBrowse = m_gallery && m_gallery->available();
    if (!m_canBrowse)
        Debug::out(QStringLiteral("picture browsing is not supported on this device"));
    m_canCapture = m_camera && m_camera->available();
    if (!m_canCapture)
        Debug::out(QStringLiteral("the camera is not supported on this device"));
}

CameraHelper::~CameraHelper() = default;

void CameraHelper::browse(Callback callback) {
    request(m_gallery.get(), m_canBrowse, std::move(callback));
}

void CameraHelper::launchCamera(Callback callback) {
    request(m_camera.get(), m_canCapture, std::move(callback));
}

void CameraHelper::request(PictureSource *source, bool available, Callback callback) {
    if (!available)
        return;
    // Stored before open(), so that a source that reports from within open() already finds it.
    m_callback = std::move(callback);
    source->open({
        [this](const QString &file) { deliver(file); },
        [] { Debug::out(QStringLiteral("the user left the picture chooser")); },
        [](const QString &error) { Debug::out(QStringLiteral("picture chooser error"), error); },
    });
}

void CameraHelper::deliver(const QString &file) {
    QFile media(file);
    if (!media.open(QIODevice::ReadOnly)) {
        Debug::out(QStringLiteral("picture not readable"), media.errorString());
        return;
    }
    // Everything is read before returning, because DesktopCamera removes its file as soon as the
    // delivered handler is done.
    const QByteArray bytes = media.readAll();
    QImage bitmap = QImage::fromData(bytes);
    if (bitmap.isNull()) {
        Debug::out(QStringLiteral("picture not decodable, shown blank"));
        bitmap = QImage(1, 1, QImage::Format_ARGB32);
        // A new QImage has uninitialised pixels; without the fill the single pixel could show any
        // colour.
        bitmap.fill(Qt::transparent);
    }
    // Taken first: the callback may start another pick.
    Callback callback = std::exchange(m_callback, {});
    if (callback)
        callback(bitmap, bytes);
}

CameraHelper *CameraHelper::current() {
    return AppContext::get<CameraHelperState>().helper.get();
}

void CameraHelper::install(std::unique_ptr<CameraHelper> helper) {
    AppContext::get<CameraHelperState>().helper = std::move(helper);
}
