/*
 * Hands two fakes to a CameraHelper, keeping plain pointers so that tests can drive them after
 * ownership has moved.
 */
#include "FakePictureSource.h"

#include "device/CameraHelper.h"

#include <memory>

FakePictureSource::Pair FakePictureSource::install(bool gallery, bool camera) {
    auto g = std::make_unique<FakePictureSource>(gallery);
    auto c = std::make_unique<FakePictureSource>(camera);
    Pair pair{g.get(), c.get()};
    CameraHelper::install(std::make_unique<CameraHelper>(std::move(g), std::move(c)));
    return pair;
}
