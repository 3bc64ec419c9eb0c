#pragma once

#include "PictureSource.h"

#include <QDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <memory>

class QCamera;
class QImageCapture;
class QLabel;
class QMediaCaptureSession;
class QVideoSink;

// The desktop's camera through Qt Multimedia: a small capture window with a live preview,
// "拍照" and "取消". The still goes to a temporary file that is delivered as it was written.
class DesktopCamera : public PictureSource {
public:
    DesktopCamera();
    ~DesktopCamera() override;

    // A video input exists.
    bool available() const override;
    void open(Handlers handlers) override;

private:
    void buildWindow();
    void capture();
    void stop();
    void finish(const std::function<void()> &report);

    Handlers m_handlers;
    QTemporaryDir m_dir;
    int m_shot = 0;
    QPointer<QDialog> m_window;
    QLabel *m_preview = nullptr;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QImageCapture> m_capture;
    std::unique_ptr<QVideoSink> m_sink;
};
