#pragma once

#include <QPointer>
#include <utility>

// A callback that runs only while its owner exists: for answers that come back later (the
// gallery, the credential store) to an object that may be gone by then.
//
//     Global::browseImage(guarded(this, [this](const QImage &img, const QByteArray &b) {...}));
template <class Owner, class F> auto guarded(Owner *owner, F f) {
    return [owner = QPointer<Owner>(owner), f = std::move(f)](auto &&...args) {
        if (owner)
            f(std::forward<decltype(args)>(args)...);
    };
}
