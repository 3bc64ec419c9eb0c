#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrlQuery>
#include <functional>

class QNetworkReply;

// Asks the SMS service to send a verification code to a mobile number. The answer's "data" is
// md5(code + phone + md5(key)), which the reset screen checks the typed code against.
// Transport failures and answers that are not a JSON object reach the debug output only.
class SmsRequest : public QObject {
    Q_OBJECT

public:
    static inline const QString LoopbackIp = QStringLiteral("127.0.0.1");
    using Callback = std::function<void(const QJsonObject &answer)>;

    explicit SmsRequest(Callback callback = {}, QObject *parent = nullptr);
    ~SmsRequest() override;

    // Sends the request for the number exactly as typed; returns at once.
    void post(const QString &phone);

    // The query fields for a number at a time stamp.
    static QUrlQuery fields(const QString &phone, qint64 time);

signals:
    // The answer or the failure has been handled.
    void handled();

private:
    void onFinished();

    Callback m_callback;
    QPointer<QNetworkReply> m_reply;
};
