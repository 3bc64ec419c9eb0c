#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>

class QNetworkReply;

// Uploads one picture: its bytes, unchanged, as the whole body of a POST to the upload action,
// signed with s_time and s_sign in the query. The answer's "data" is the picture's address.
//
//     auto *up = new ImageRequest([](bool ok, const QJsonObject &answer) { ... });
//     up->uploadFunc = [](int percent) { ... };
//     up->doPost(Global::API_URL() + "uploadImage", bytes);
//
// The callback always runs once: (true, answer) when a JSON answer was read, else
// (false, {}). The request deletes itself afterwards.
class ImageRequest : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void(bool success, const QJsonObject &answer)>;

    explicit ImageRequest(Callback callback = {}, QObject *parent = nullptr);
    ~ImageRequest() override;

    // Uploads to API_URL + action.
    static ImageRequest *post(const QString &action, const QByteArray &bytes,
                              Callback callback = {}, const QVariantMap &fields = {});

    void doPost(const QString &url, const QByteArray &bytes, const QVariantMap &fields = {});

    // The upload address with the fields and the signature for that time stamp.
    static QString signedUrl(const QString &url, const QVariantMap &fields, qint64 time);
    // Whole percent of an upload; 0 while the total is unknown.
    static int percent(qint64 sent, qint64 total);

    std::function<void(int percent)> uploadFunc;

signals:
    void handled();

private:
    void onFinished();
    void finish(bool success, const QJsonObject &answer);

    Callback m_callback;
    QPointer<QNetworkReply> m_reply;
    int m_lastPercent = -1;
};
