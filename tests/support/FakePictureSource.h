#pragma once

#include "device/PictureSource.h"

#include <QString>
#include <utility>

// A gallery or camera for tests: open() only records the request; the test then delivers a
// file, cancels or fails, as the user or the device would.
//
//     auto fakes = FakePictureSource::install();   // a CameraHelper with a fake of each
//     app.tapOn(galleryButton);
//     fakes.gallery->deliver(pngPath);
class FakePictureSource : public PictureSource {
public:
    explicit FakePictureSource(bool available = true) : m_available(available) {}

    bool available() const override { return m_available; }
    void open(Handlers handlers) override {
        ++m_opens;
        m_handlers = std::move(handlers);
    }

    int opens() const { return m_opens; }
    bool isOpen() const { return bool(m_handlers.delivered); }
    // Each ends the open request; nothing when there is none.
    void deliver(const QString &file) {
        if (Handlers h = take(); h.delivered)
            h.delivered(file);
    }
    void cancel() {
        if (Handlers h = take(); h.cancelled)
            h.cancelled();
    }
    void fail(const QString &error) {
        if (Handlers h = take(); h.failed)
            h.failed(error);
    }

    struct Pair {
        FakePictureSource *gallery = nullptr;
        FakePictureSource *camera = nullptr;
    };
    // Installs a CameraHelper built on two fakes in the live application object; a missing
    // facility is a fake that is not available.
    static Pair install(bool gallery = true, bool camera = true);

private:
    Handlers take() { return std::exchange(m_handlers, {}); }

    bool m_available;
    int m_opens = 0;
    Handlers m_handlers;
};
