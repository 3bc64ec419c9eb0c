#pragma once

#include "ApiAnswer.h"
#include "shell/ApiGuard.h"

#include <QByteArray>
#include <QString>
#include <functional>

class ImageRequest;

// The picture upload beside the API: the bytes go up unchanged, the answer's data is the
// picture's address. An answer without an address counts as refused.
class UploadApi {
public:
    using Done = std::function<void(const ApiAnswer<QString> &address)>;
    using Progress = std::function<void(int percent)>;

    static ImageRequest *uploadImage(const ApiGuard &to, const QByteArray &bytes, Done done,
                                     Progress progress = {});
};
