/*
 * Runs the platform server inside the test process on its own data folder and database and talks
 * to it over HTTP. post(), get() and the SMS request all end in send(), which spins the event loop
 * until the reply is in. Tokens from login() are cached per account in m_tokens, and tokenOf()
 * logs in on demand, so callers name accounts rather than tokens. start() has to come first, since
 * signatures and the client INI take their values from m_options and the running server.
 */
#include "ServerFixture.h"

#include "ClientConfig.h"
#include "DebugLogCapture.h"

#include "protocol/Digest.h"

#include "shell/Session.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrlQuery>

namespace {
constexpr int kReplyTimeoutMs = 20000;
}

QJsonObject ServerFixture::Reply::json() const {
    // A body that is not a JSON object gives an empty object, so callers see missing keys instead
    // of a parse error.
    return QJsonDocument::fromJson(body).object();
}

ServerFixture::ServerFixture() = default;

ServerFixture::~ServerFixture() {
    stop();
}

bool ServerFixture::start(const std::function<void(ServerOptions &)> &options) {
    if (!m_dir.isValid())
        return false;
    m_options = ServerOptions();
    if (options)
        options(m_options);
    // These are set after the caller's hook and so override it. The ports are passed as 0, which
    // is why writeClientConfig() asks the server for its chat port instead of reading m_options.
    m_options.dataDir = m_dir.path();
    m_options.database = m_database.address();
    m_options.host = QStringLiteral("127.0.0.1");
    m_options.httpPort = 0;
    m_options.chatPort = 0;
    return m_server.start(m_options);
}

bool ServerFixture::restart() {
    // The stored options are used again without running the hook, so data folder, database and
    // keys stay the same.
    m_server.stop();
    return m_server.start(m_options);
}

void ServerFixture::stop() {
    m_server.stop();
}

QString ServerFixture::md5(const QString &text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

ServerFixture::Fields ServerFixture::signature(const QString &key, qint64 time) {
    const QString t = QString::number(time);
    // For key k and time 1700000000 the hashed text is k|1700000000|k; the time is sent beside the
    // hash so that the hash can be recomputed.
    return {{QStringLiteral("s_time"), t},
            {QStringLiteral("s_sign"), md5(key + QLatin1Char('|') + t + QLatin1Char('|') + key)}};
}

ServerFixture::Fields ServerFixture::signature() const {
    return signature(m_options.apiKey, QDateTime::currentSecsSinceEpoch());
}

QJsonObject ServerFixture::post(const QString &action, const Fields &fields, bool sign) {
    QUrlQuery form;
    bool ownToken = false;
    for (const auto &[name, value] : fields) {
        // Encoded by hand because QUrlQuery would leave a plus sign in the value as it stands: 1+1
        // goes out as 1%2B1.
        form.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(name)),
                          QString::fromUtf8(QUrl::toPercentEncoding(value)));
        ownToken |= name == QLatin1String("s_token");
    }
    if (sign) {
        for (const auto &[name, value] : signature())
            form.addQueryItem(name, value);
    }
    // A token given by the caller wins over the acting account, even an empty one. login() relies
    // on this: it passes an empty s_token, so that tokenOf() -> login() -> post() does not call
    // tokenOf() again without end.
    if (!ownToken && !m_actingAs.isEmpty())
        form.addQueryItem(QStringLiteral("s_token"), tokenOf(m_actingAs));
    const Reply reply =
        send("POST", url(QStringLiteral("/App/") + action), form.query(QUrl::FullyEncoded).toUtf8(),
             {{"Content-Type", "application/x-www-form-urlencoded"}});
    return reply.json();
}

QUrl ServerFixture::signedUrl(const QString &path, const QString &account) {
    QUrl address = url(path);
    QUrlQuery query;
    for (const auto &[name, value] : signature())
        query.addQueryItem(name, value);
    query.addQueryItem(QStringLiteral("s_token"), tokenOf(account));
    address.setQuery(query);
    return address;
}

QJsonObject ServerFixture::postAs(const QString &account, const QString &action,
                                  const Fields &fields) {
    Fields withToken = fields;
    withToken.append({QStringLiteral("s_token"), tokenOf(account)});
    return post(action, withToken);
}

QJsonObject ServerFixture::login(const QString &account, const QString &password) {
    const QJsonObject answer =
        post(QStringLiteral("login"), {{QStringLiteral("user"), account},
                                       {QStringLiteral("pass"), md5(password)},
                                       {QStringLiteral("s_token"), {}}});
    const QJsonObject user = answer.value(QStringLiteral("data")).toObject();
    // Without a data object nothing is cached, and an earlier token of the account is kept.
    if (!user.isEmpty())
        m_tokens.insert(account, user.value(QStringLiteral("token")).toString());
    return user;
}

QJsonObject ServerFixture::loginToSession(const QString &account) {
    const QJsonObject user = login(account);
    Session::current().applyLogin(LoginUser::fromJson(user),
                                  user.value(QStringLiteral("token")).toString());
    return user;
}

QString ServerFixture::tokenOf(const QString &account) {
    // A failed login adds no entry: the result is then empty and the next call tries again.
    if (!m_tokens.contains(account))
        login(account);
    return m_tokens.value(account);
}

QString ServerFixture::writeClientConfig(const QString &dir, quint16 chatPort) const {
    const QString base = baseUrl();
    const ServerOptions &o = m_options;
    // 0 stands for the server's own port; another value redirects only the chat connection.
    const quint16 chat = chatPort ? chatPort : m_server.chatPort();
    return ClientConfig::write(
        dir + QStringLiteral("/kidlark.ini"),
        {{QStringLiteral("domain"), base},
         {QStringLiteral("api_key"), o.apiKey},
         {QStringLiteral("api_sms"), base + QStringLiteral("/apisms/index/send")},
         {QStringLiteral("api_sms_key"), o.smsKey},
         {QStringLiteral("version_uri"), base + QStringLiteral("/version.txt")},
         {QStringLiteral("socket_uri"), QStringLiteral("127.0.0.1")},
         {QStringLiteral("socket_port"), QString::number(chat)},
         {QStringLiteral("amf_gateway"), base + QStringLiteral("/AMF.aspx")},
         {QStringLiteral("push_url"), base + QStringLiteral("/api/device_tokens/")},
         {QStringLiteral("push_key"), o.pushKey},
         {QStringLiteral("push_secret"), o.pushSecret}});
}

QString ServerFixture::requestSmsCode(const QString &phone) {
    const QString time = QString::number(QDateTime::currentSecsSinceEpoch());
    const QString ip = QStringLiteral("127.0.0.1");
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ip"), ip);
    query.addQueryItem(QStringLiteral("phone"), phone);
    query.addQueryItem(QStringLiteral("time"), time);
    query.addQueryItem(QStringLiteral("sign"),
                       protocol::smsSignature(m_options.smsKey, ip, phone, time));
    QUrl address = url(QStringLiteral("/apisms/index/send"));
    address.setQuery(query);
    // Capturing starts before the request, because the code is read from the server's log line and
    // not from the HTTP answer.
    DebugLogCapture log("kidlark.server");
    if (send("GET", address).json().value(QStringLiteral("status")).toInt() != 1)
        return {};
    return smsCodeIn(log.lines(), phone);
}

QString ServerFixture::smsCodeIn(const QStringList &serverLog, const QString &phone) {
    const QRegularExpression line(QStringLiteral("SMS verification code for (\\S+) is (\\d+)"));
    QString code;
    for (const QString &entry : serverLog) {
        const auto m = line.match(entry);
        // The search goes on after a match: with 1111 and then 2222 logged for one phone, the
        // later 2222 is returned.
        if (m.hasMatch() && m.captured(1) == phone)
            code = m.captured(2);
    }
    return code;
}

ServerFixture::Reply ServerFixture::get(const QString &path,
                                        const QList<QPair<QByteArray, QByteArray>> &headers) {
    return send("GET", url(path), {}, headers);
}

ServerFixture::Reply ServerFixture::send(const QByteArray &verb, const QUrl &url,
                                         const QByteArray &body,
                                         const QList<QPair<QByteArray, QByteArray>> &headers) {
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    // The buffer has to outlive the request, so it is on the heap and becomes a child of the
    // reply, to be deleted with it.
    QBuffer *buffer = new QBuffer;
    buffer->setData(body);
    buffer->open(QIODevice::ReadOnly);
    QNetworkReply *reply = m_network.sendCustomRequest(request, verb, buffer);
    buffer->setParent(reply);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    Reply out;
    // wait() would miss a signal already sent, hence isFinished() first. After a time-out of 20 s
    // out keeps its initial values.
    if (reply->isFinished() || finished.wait(kReplyTimeoutMs)) {
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->readAll();
        out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    }
    reply->deleteLater();
    return out;
}
