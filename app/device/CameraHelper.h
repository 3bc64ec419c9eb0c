#pragma once

#include <QByteArray>
#include <QImage>
#include <functional>
#include <memory>

class PictureSource;

// The one device-facing picture service: the photo gallery and the camera. Screens reach it
// through Global::browseImage and Global::launchCamera. The callback gets the decoded picture
// for display and the file's bytes exactly as delivered, which are what gets uploaded.
//
// Only one pick is pending at a time: a new request replaces the stored callback, so an
// earlier, unfinished pick ends up with the latest requester.
class CameraHelper {
public:
    using Callback = std::function<void(const QImage &bitmap, const QByteArray &bytes)>;

    // The desktop's gallery (a picture file dialog) and camera (Qt Multimedia).
    CameraHelper();
    // Other sources, for tests; either may be null (that facility is then missing).
    CameraHelper(std::unique_ptr<PictureSource> gallery, std::unique_ptr<PictureSource> camera);
    ~CameraHelper();

    // Both return at once; the callback runs later, once, if the user delivers a picture.
    // A missing facility does nothing.
    void browse(Callback callback);
    void launchCamera(Callback callback);

    bool canBrowse() const { return m_canBrowse; }
    bool canCapture() const { return m_canCapture; }

    // Reads the delivered file and hands (picture, bytes) to the stored callback; a picture
    // that cannot be decoded comes as a 1x1 transparent bitmap with its bytes.
    void deliver(const QString &file);

    // The helper of the live application object, or null before start-up made one.
    static CameraHelper *current();
    static void install(std::unique_ptr<CameraHelper> helper);

private:
    void request(PictureSource *source, bool available, Callback callback);

    std::unique_ptr<PictureSource> m_gallery;
    std::unique_ptr<PictureSource> m_camera;
    bool m_canBrowse = false;
    bool m_canCapture = false;
    Callback m_callback;
};
