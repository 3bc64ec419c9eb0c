/*
 * Posts a picture's bytes and turns the outcome into an ApiAnswer for the caller, reporting
 * progress on the way if asked.
 */
#include "UploadApi.h"

#include "net/ImageRequest.h"
#include "shell/AppConfig.h"

ImageRequest *UploadApi::uploadImage(const ApiGuard &to, const QByteArray &bytes, Done done,
                                     Progress progress) {
    auto *request =
        new ImageRequest([to, done = std::move(done)](bool success, const QJsonObject &json) {
            // The guard is copied into both callbacks and asked first, since the receiver may be
            // gone by then.
            if (!to.live() || !done)
                return;
            if (!success) {
                done(ApiAnswer<QString>::failure(QStringLiteral("upload failed")));
                return;
            }
            const ApiResult reply(json);
            // toString() is empty for data that is not a string, so such a reply ends as a
            // refusal.
            const QString address = reply.data().toString();
            done(reply.ok() && !address.isEmpty() ? ApiAnswer<QString>::success(address, reply)
                                                  : ApiAnswer<QString>::refusal(reply));
        });
    if (progress)
        request->uploadFunc = [to, progress = std::move(progress)](int percent) {
            if (to.live())
                progress(percent);
        };
    request->doPost(AppConfig::current().apiUrl + QStringLiteral("uploadImage"), bytes);
    return request;
}
