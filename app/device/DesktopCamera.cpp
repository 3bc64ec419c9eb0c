/*
 * Takes a still picture with the default camera in a small dialog. open() starts a new QCamera and
 * QImageCapture for each use, while the window, the capture session and the preview's sink are
 * built once and reused. Saving the still, an error and cancelling all end in finish(), which
 * stops the camera, hides the window and only then tells the caller. A camera pointer that is set
 * therefore means that a use is still running.
 */
#include "DesktopCamera.h"

#include <QApplication>
#include <QCamera>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

DesktopCamera::DesktopCamera() = default;

// The session goes before the capture and camera it refers to. The window may already have been
// deleted with its parent; the QPointer is then null and the delete does nothing.
DesktopCamera::~DesktopCamera() {
    if (m_camera)
        m_camera->stop();
    m_session.reset();
    m_capture.reset();
    m_camera.reset();
    delete m_window.data();
}

bool DesktopCamera::available() const {
    return !QMediaDevices::videoInputs().isEmpty();
}

void DesktopCamera::open(Handlers handlers) {
    m_handlers = std::move(handlers);
    if (!available()) {
        // This can run before any window or session exists, which is why stop() and finish() test
        // each pointer.
        finish([this] {
            if (m_handlers.failed)
                m_handlers.failed(QStringLiteral("no camera"));
        });
        return;
    }
    // The window is also built again when its former parent has deleted it, since the QPointer is
    // null then.
    if (!m_window)
        buildWindow();
    m_camera = std::make_unique<QCamera>(QMediaDevices::defaultVideoInput());
    m_capture = std::make_unique<QImageCapture>();
    m_capture->setFileFormat(QImageCapture::JPEG);
    m_session->setCamera(m_camera.get());
    m_session->setImageCapture(m_capture.get());
    m_session->setVideoSink(m_sink.get());
    // The window is the context object here and below, so these connections end with it.
    QObject::connect(m_camera.get(), &QCamera::errorOccurred, m_window,
                     [this](QCamera::Error, const QString &error) {
                         finish([this, error] {
                             if (m_handlers.failed)
                                 m_handlers.failed(error);
                         });
                     });
    QObject::connect(m_capture.get(), &QImageCapture::imageSaved, m_window,
                     [this](int, const QString &file) {
                         finish([this, file] {
                             // The handler must be finished with the file when it returns, since
                             // the temporary still is removed right after.
                             if (m_handlers.delivered)
                                 m_handlers.delivered(file);
                             QFile::remove(file);
                         });
                     });
    QObject::connect(m_capture.get(), &QImageCapture::errorOccurred, m_window,
                     [this](int, QImageCapture::Error, const QString &error) {
                         finish([this, error] {
                             if (m_handlers.failed)
                                 m_handlers.failed(error);
                         });
                     });
    m_camera->start();
    m_window->open();
}

void DesktopCamera::buildWindow() {
    m_window = new QDialog(QApplication::activeWindow());
    m_window->setWindowTitle(QStringLiteral("拍照"));
    m_preview = new QLabel(m_window);
    m_preview->setMinimumSize(320, 240);
    m_preview->setAlignment(Qt::AlignCenter);
    auto *shoot = new QPushButton(QStringLiteral("拍照"), m_window);
    auto *cancel = new QPushButton(QStringLiteral("取消"), m_window);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    buttons->addWidget(shoot);
    auto *layout = new QVBoxLayout(m_window);
    layout->addWidget(m_preview, 1);
    layout->addLayout(buttons);
    QObject::connect(shoot, &QPushButton::clicked, m_window, [this] { capture(); });
    QObject::connect(cancel, &QPushButton::clicked, m_window, [this] { m_window->reject(); });
    QObject::connect(m_window, &QDialog::rejected, m_window, [this] {
        // Cancel and closing the dialog both come here. While the camera is set, the user has left
        // without a picture; once finish() has run stop(), the pointer is null and no second
        // report is made.
        if (!m_camera)
            return; // closed by finish()
        finish([this] {
            if (m_handlers.cancelled)
                m_handlers.cancelled();
        });
    });

    m_session = std::make_unique<QMediaCaptureSession>();
    m_sink = std::make_unique<QVideoSink>();
    // The live picture is drawn by hand: each readable frame is scaled to fit the label with its
    // proportions kept.
    QObject::connect(m_sink.get(), &QVideoSink::videoFrameChanged, m_window,
                     [this](const QVideoFrame &frame) {
                         const QImage image = frame.toImage();
                         if (!image.isNull())
                             m_preview->setPixmap(QPixmap::fromImage(image).scaled(
                                 m_preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
                     });
}

void DesktopCamera::capture() {
    // A click is ignored while the camera is still starting or busy with an earlier still.
    if (!m_capture || !m_capture->isReadyForCapture())
        return;
    // The counter is raised first, so the names run shot1.jpg, shot2.jpg and so on, and no name is
    // used twice in the temporary folder.
    const QString file = m_dir.filePath(QStringLiteral("shot%1.jpg").arg(++m_shot));
    m_capture->captureToFile(file);
}

void DesktopCamera::stop() {
    if (m_camera)
        m_camera->stop();
    if (m_session) {
        // The session outlives this use, so it has to let go of both objects before they are
        // deleted.
        m_session->setCamera(nullptr);
        m_session->setImageCapture(nullptr);
    }
    // Deleted later: we may be inside one of their signals.
    if (m_camera)
        m_camera.release()->deleteLater();
    // release() empties the member at once although the object lives until the event loop runs
    // again, so a later open() can fill it with a new one.
    if (m_capture)
        m_capture.release()->deleteLater();
}

// The report runs last, when the camera is already free and the window hidden, so the caller's
// handler does not work behind an open capture dialog.
void DesktopCamera::finish(const std::function<void()> &report) {
    stop();
    if (m_window && m_window->isVisible())
        m_window->hide();
    report();
}
