#pragma once

#include <QString>
#include <functional>

// One way of getting a picture from the device: the photo gallery or the camera. The source
// only delivers the picture's file; CameraHelper reads and decodes it.
class PictureSource {
public:
    struct Handlers {
        std::function<void(const QString &file)> delivered;
        std::function<void()> cancelled;
        std::function<void(const QString &error)> failed;
    };

    virtual ~PictureSource() = default;

    // Whether the device offers this at all; asked once, when CameraHelper is made.
    virtual bool available() const = 0;
    // Opens the chooser or the capture screen and returns at once. Later at most one of the
    // handlers runs. A new open() replaces the handlers of one still pending.
    virtual void open(Handlers handlers) = 0;
};
