#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// One signed action of the platform's HTTP API: a form-encoded POST to API_URL + action with
// s_time and s_sign added, and s_token while a session is open, whose JSON answer goes to the
// callback. Transport failures, time-outs and answers that are not a JSON object reach the
// debug output only, never the callback. An answer saying that the session has ended ends it in
// the Session too, which takes the application back to the login screen. get() fetches a
// plain text file (the version file) with the same time-out.
class HttpRequest : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void(const QJsonObject &result)>;
    // The answer and the text it was read from (QJsonObject does not keep the key order).
    using BodyCallback = std::function<void(const QJsonObject &result, const QByteArray &body)>;
    // A transport failure, for callers that want to know (the typed client); the reason is
    // for the debug output.
    using FailFunc = std::function<void(const QString &reason)>;
    using TextFunc = std::function<void(const QString &text)>;
    static constexpr int DefaultTimeoutMs = 30000;

    // What the request does with the message overlay.
    enum class Overlay {
        Loading,   // shows "加载中..." while it is out; its answer hides the overlay
        Quiet,     // shows nothing; its answer hides the overlay
        Untouched, // neither: for requests nobody waits for (logout)
    };

    // Sends the action and returns at once. The returned request lives until its answer or
    // failure has been handled, then deletes itself (watch handled() or destroyed()).
    static HttpRequest *post(const QString &action, const QVariantMap &args, Callback callback,
                             bool showLoading = true);
    static HttpRequest *post(const QString &action, const QVariantMap &args, Callback callback,
                             FailFunc failed, bool showLoading);
    static HttpRequest *post(const QString &action, const QVariantMap &args, BodyCallback callback,
                             FailFunc failed, bool showLoading);
    static HttpRequest *post(const QString &action, const QVariantMap &args, BodyCallback callback,
                             FailFunc failed, Overlay overlay);

    // A plain GET of an address: the body as UTF-8 text, exactly as sent. Unsigned, without
    // the loading message; an HTTP error status counts as a transport failure.
    static HttpRequest *get(const QUrl &url, TextFunc callback, FailFunc failed = {});

    // The lower-case hex MD5 of key|time|key.
    static QString signature(qint64 time, const QString &key);
    // The debug form of a request and of its answer: the action, the names of the fields
    // (never a value, so no password, code, signature or token) and the sizes.
    static QString traceLine(const QString &action, const QVariantMap &fields, qsizetype bytes);
    static QString answerLine(const QString &action, const QJsonObject &answer, qsizetype bytes);

    // How long a request may take before it counts as a transport failure.
    static void setTimeout(int msecs);
    static int timeout();

    // The one network access manager of the application object.
    static QNetworkAccessManager &network();

    ~HttpRequest() override;

signals:
    // The answer or the failure has been handled (callback run, or not, as the case was).
    void handled();

private:
    HttpRequest(QNetworkReply *reply, BodyCallback callback, FailFunc failed, QObject *parent);
    void onFinished();
    void deliverJson(const QByteArray &body);
    void fail(const QString &reason);

    QPointer<QNetworkReply> m_reply;
    BodyCallback m_callback;
    TextFunc m_text; // set for get(): the body goes out as text
    FailFunc m_failed;
    QString m_action;
    QString m_token; // the session the request was sent with
    bool m_hidesOverlay = true;
    // Messages shown when it went out: one shown since (another answer's) is not its to hide.
    quint64 m_messagesShown = 0;
};
