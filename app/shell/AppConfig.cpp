/*
 * Builds the server settings in layers: the constructor fills the fields from BuildConfig, and
 * load() copies those defaults and replaces what the INI file names. current() runs load() on
 * first use and keeps the result in the application object, so later edits to the file or the
 * environment go unseen until a new AppContext exists. It therefore needs a live context, while
 * load() and configFileFrom() do not.
 */
#include "AppConfig.h"

#include "AppContext.h"
#include "BuildConfig.h"
#include "Debug.h"

#include <QFileInfo>
#include <QSettings>

namespace {

QString withoutTrailingSlash(QString address) {
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

// Presence decides, not content: a key written with an empty value blanks the field, while an
// absent key leaves the build value.
void overrideText(const QSettings &ini, const char *key, QString &field) {
    const QString name = QStringLiteral("server/") + QLatin1String(key);
    if (ini.contains(name))
        field = ini.value(name).toString().trimmed();
}

// The application object keeps its configuration here, loaded once.
struct AppConfigState {
    bool loaded = false;
    AppConfig config;
};

} // namespace

// apiUrl is computed from domain, so domain must stay declared before it in the struct; members
// initialise in declaration order.
AppConfig::AppConfig()
    : domain(withoutTrailingSlash(QString::fromUtf8(BuildConfig::DOMAIN))),
      apiUrl(domain + QStringLiteral("/App/")), apiKey(QString::fromUtf8(BuildConfig::API_KEY)),
      apiSms(QString::fromUtf8(BuildConfig::API_SMS)),
      apiSmsKey(QString::fromUtf8(BuildConfig::API_SMS_KEY)),
      versionUri(QString::fromUtf8(BuildConfig::VERSION_URI)),
      socketUri(QString::fromUtf8(BuildConfig::SOCKET_URI)), socketPort(BuildConfig::SOCKET_PORT),
      amfGateway(QString::fromUtf8(BuildConfig::AMF_GATEWAY)),
      pushUrl(QString::fromUtf8(BuildConfig::PUSH_URL)),
      pushKey(QString::fromUtf8(BuildConfig::PUSH_KEY)),
      pushSecret(QString::fromUtf8(BuildConfig::PUSH_SECRET)) {}

AppConfig AppConfig::load(const QString &iniFile) {
    AppConfig config;
    if (iniFile.isEmpty())
        return config;
    // QSettings reports no error for a missing file, so readability is tested separately to get
    // the message out.
    if (!QFileInfo(iniFile).isReadable()) {
        Debug::out(QStringLiteral("config file not readable, using build settings"), iniFile);
        return config;
    }
    QSettings ini(iniFile, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        Debug::out(QStringLiteral("config file not valid INI, using build settings"), iniFile);
        return config;
    }
    // apiUrl has no key of its own and must be rebuilt whenever domain changes.
    if (ini.contains(QStringLiteral("server/domain"))) {
        config.domain = withoutTrailingSlash(ini.value(QStringLiteral("server/domain")).toString());
        config.apiUrl = config.domain + QStringLiteral("/App/");
    }
    overrideText(ini, "api_key", config.apiKey);
    overrideText(ini, "api_sms", config.apiSms);
    overrideText(ini, "api_sms_key", config.apiSmsKey);
    overrideText(ini, "version_uri", config.versionUri);
    overrideText(ini, "socket_uri", config.socketUri);
    overrideText(ini, "amf_gateway", config.amfGateway);
    overrideText(ini, "push_url", config.pushUrl);
    overrideText(ini, "push_key", config.pushKey);
    overrideText(ini, "push_secret", config.pushSecret);
    if (ini.contains(QStringLiteral("server/socket_port"))) {
        bool ok = false;
        const int port = ini.value(QStringLiteral("server/socket_port")).toString().toInt(&ok);
        // Text such as "abc" fails ok, and "0" or "70000" fails the range; the build port then
        // stays.
        if (ok && port > 0 && port < 65536)
            config.socketPort = port;
        else
            Debug::out(QStringLiteral("config socket_port is not a port, keeping"),
                       config.socketPort);
    }
    return config;
}

QString AppConfig::configFileFrom(const QStringList &arguments) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // A trailing "--config" without a value falls through to the environment variable.
        if (arg == QLatin1String("--config") && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (arg.startsWith(QLatin1String("--config=")))
            return arg.mid(9);
    }
    return qEnvironmentVariable("KIDLARK_CONFIG");
}

const AppConfig &AppConfig::current() {
    AppConfigState &state = AppContext::get<AppConfigState>();
    if (!state.loaded) {
        QString file = AppContext::current()->options().configFile;
        if (file.isEmpty())
            file = qEnvironmentVariable("KIDLARK_CONFIG");
        state.config = load(file);
        state.loaded = true;
    }
    return state.config;
}
