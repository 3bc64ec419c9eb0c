/*
 * Carries a device token from the platform's push service to two receivers: the push server by
 * HTTP PUT, and the AMF gateway together with the cards and names. Subscribing leads, some time
 * later, to onToken, which stores the token, starts the PUT and then sends a registration that was
 * waiting for it. Login and token may come in either order, because the token and the waiting
 * registration sit in PushState, outside the instance. startUp can therefore replace the instance
 * without losing them.
 */
#include "IOSPushNotifications.h"

#include "PushService.h"

#include "net/HttpRequest.h"
#include "net/amf/MessageRPC.h"
#include "shell/AppConfig.h"
#include "shell/AppContext.h"
#include "shell/Debug.h"
#include "shell/Global.h"

#include <QGuiApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <memory>
#include <optional>

namespace {

struct PushState {
    QString deviceToken;
    std::unique_ptr<IOSPushNotifications> instance;
    struct Registration {
        QString mobile;
        QString name;
    };
    // Holds one registration at most; a later login before the token replaces the earlier one.
    std::optional<Registration> waiting; // a login registration that came before the token
};

PushState &push() {
    return AppContext::get<PushState>();
}

// The application secret goes out only where nobody on the way can read it.
bool safeForCredentials(const QUrl &url) {
    if (url.scheme() == QLatin1String("https"))
        return true;
    // A host name such as "example" gives a null QHostAddress, so plain http passes only for
    // "localhost" or a literal loopback address such as 127.0.0.1.
    const QHostAddress host(url.host());
    return url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback());
}

} // namespace

IOSPushNotifications::IOSPushNotifications(QObject *parent)
    : QObject(parent), m_options{QStringLiteral("alert"), QStringLiteral("badge"),
                                 QStringLiteral("sound")} {
    PushService &service = PushService::current();
    connect(&service, &PushService::tokenReceived, this, &IOSPushNotifications::onToken);
    connect(&service, &PushService::notificationReceived, this,
            [] { Global::showMsg(NoticeText); });
    connect(&service, &PushService::statusChanged, this,
            [](const QString &code) { Debug::out(QStringLiteral("push status"), code); });
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    // Each return to the foreground subscribes again, but only while some style is
                    // allowed; with an empty list, as on the desktop, nothing happens.
                    if (state == Qt::ApplicationActive &&
                        !PushService::current().supportedStyles().isEmpty())
                        subsButtonHandler();
                });
    }
}

IOSPushNotifications::~IOSPushNotifications() = default;

IOSPushNotifications *IOSPushNotifications::startUp() {
    PushState &s = push();
    // Replacing an earlier instance also ends its connections and its unfinished PUT replies,
    // which are its children.
    s.instance = std::make_unique<IOSPushNotifications>();
    s.instance->unSubsButtonHandler();
    s.instance->subsButtonHandler();
    return s.instance.get();
}

IOSPushNotifications *IOSPushNotifications::instance() {
    return push().instance.get();
}

void IOSPushNotifications::registerAfterLogin(const QStringList &cards, const QStringList &names) {
    PushState &s = push();
    if (!s.instance)
        startUp();
    // Cards "12" and "34" go out as "12,34"; empty lists become empty strings and are still
    // registered.
    s.instance->registerToken(cards.join(QLatin1Char(',')), names.join(QLatin1Char(',')));
}

QString IOSPushNotifications::deviceToken() {
    return push().deviceToken;
}

void IOSPushNotifications::subsButtonHandler() {
    PushService::current().subscribe(m_options);
}

void IOSPushNotifications::unSubsButtonHandler() {
    PushService::current().unsubscribe();
}

void IOSPushNotifications::onToken(const QString &token) {
    PushState &s = push();
    // Must be stored before registerToken runs below, which would otherwise find no token and put
    // the registration back to waiting.
    s.deviceToken = token;
    Debug::out(QStringLiteral("device token"), token);
    putToken(token);
    if (s.waiting) {
        // Copied out first, since reset destroys the stored one, and cleared before the call so
        // that the next token does not send it again.
        const PushState::Registration r = *s.waiting;
        s.waiting.reset();
        registerToken(r.mobile, r.name);
    }
}

void IOSPushNotifications::putToken(const QString &token) {
    const AppConfig &config = AppConfig::current();
    QString base = config.pushUrl;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // Percent-encoding keeps the token a single path segment: "a/b" is appended as "a%2Fb".
    const QUrl url(base + QString::fromUtf8(QUrl::toPercentEncoding(token)));
    if (!safeForCredentials(url)) {
        Debug::out(QStringLiteral("push service address is not https, token not registered"));
        return;
    }
    QNetworkRequest request(url);
    request.setRawHeader(
        "Authorization",
        "Basic " + (config.pushKey + QLatin1Char(':') + config.pushSecret).toUtf8().toBase64());
    request.setTransferTimeout(HttpRequest::timeout());
    QNetworkReply *reply = HttpRequest::network().sendCustomRequest(request, "PUT");
    // As a child of this object, the reply cannot outlive the instance whose slot handles it.
    reply->setParent(this);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // Deletion waits for the event loop, so the status can still be read below.
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        Debug::out(QStringLiteral("push token registration answered"), status);
        emit tokenPut(status);
    });
}

void IOSPushNotifications::registerToken(const QString &mobile, const QString &name) {
    PushState &s = push();
    // Without a token nothing is sent; onToken calls back here once one has arrived.
    if (s.deviceToken.isEmpty()) {
        s.waiting = PushState::Registration{mobile, name};
        return;
    }
    MessageRPC *rpc =
        MessageRPC::createRPC(RegisterAction, AmfService, AppConfig::current().amfGateway);
    // The parameters are positional: token, cards, names.
    rpc->addParameter(s.deviceToken);
    rpc->addParameter(mobile);
    rpc->addParameter(name);
    rpc->send();
}
