/*
 * Builds the server's settings in layers: the constructor takes the keys and the version text from
 * the build settings, a setting file may then supply the database and its password, and options
 * given on the command line come last. parse() stops at the first problem and returns false with
 * the text to show in error. Members may already have changed by then, so the object should not be
 * used after a failure. The demo data switch and the HTTP connection limits have no option and
 * keep the values they had.
 */
#include "ServerOptions.h"

#include "BuildConfig.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QSettings>

ServerOptions::ServerOptions()
    : apiKey(QString::fromUtf8(BuildConfig::API_KEY)),
      smsKey(QString::fromUtf8(BuildConfig::API_SMS_KEY)),
      pushKey(QString::fromUtf8(BuildConfig::PUSH_KEY)),
      pushSecret(QString::fromUtf8(BuildConfig::PUSH_SECRET)),
      versionText(QString::fromUtf8(BuildConfig::APP_VERSION)) {}

// Writes port only on success. toUInt() accepts numbers wider than a port, so 65536 has to be
// refused here: the cast would turn it into 0, which means a free port.
static bool parsePort(const QString &text, quint16 *port) {
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value > 65535)
        return false;
    *port = quint16(value);
    return true;
}

bool ServerOptions::parse(const QStringList &arguments, QString *error) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Kidlark local platform server"));
    parser.addHelpOption();
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Data folder."),
                                  QStringLiteral("DIR"));
    // The member's present value is the option's default, so value() returns it when the option is
    // absent and the result can be assigned without isSet(). The two ports work the same way.
    const QCommandLineOption hostOpt(QStringLiteral("host"), QStringLiteral("Listen address."),
                                     QStringLiteral("ADDRESS"), host);
    const QCommandLineOption http(QStringLiteral("http-port"),
                                  QStringLiteral("HTTP port (0 picks a free one)."),
                                  QStringLiteral("N"), QString::number(httpPort));
    const QCommandLineOption chat(QStringLiteral("chat-port"),
                                  QStringLiteral("Chat port (0 picks a free one)."),
                                  QStringLiteral("N"), QString::number(chatPort));
    const QCommandLineOption api(QStringLiteral("api-key"), QStringLiteral("API signing key."),
                                 QStringLiteral("KEY"));
    const QCommandLineOption sms(QStringLiteral("sms-key"), QStringLiteral("SMS signing key."),
                                 QStringLiteral("KEY"));
    const QCommandLineOption pushK(QStringLiteral("push-key"),
                                   QStringLiteral("Push service application key."),
                                   QStringLiteral("KEY"));
    const QCommandLineOption pushS(QStringLiteral("push-secret"),
                                   QStringLiteral("Push service application secret."),
                                   QStringLiteral("SECRET"));
    const QCommandLineOption version(QStringLiteral("version-text"),
                                     QStringLiteral("Text of version.txt."),
                                     QStringLiteral("TEXT"));
    const QCommandLineOption demoPass(QStringLiteral("demo-password"),
                                      QStringLiteral("Password of the demo accounts."),
                                      QStringLiteral("PASSWORD"));
    const QCommandLineOption databaseOpt(
        QStringLiteral("database"),
        QStringLiteral("PostgreSQL database (postgresql://USER@HOST:PORT/DB) instead of SQLite"
                       " in the data folder."),
        QStringLiteral("URL"));
    const QCommandLineOption settingsOpt(
        QStringLiteral("settings"),
        QStringLiteral("Setting file (INI): database, database_password; the command line"
                       " wins."),
        QStringLiteral("FILE"));
    const QCommandLineOption chatThreadsOpt(
        QStringLiteral("chat-threads"),
        QStringLiteral("Threads serving the chat connections (0: the main thread; default: by"
                       " the number of cores)."),
        QStringLiteral("N"));
    parser.addOptions({data, hostOpt, http, chat, api, sms, pushK, pushS, version, demoPass,
                       databaseOpt, settingsOpt, chatThreadsOpt});
    // parse(), unlike process(), neither prints nor exits, so errors and help reach the caller as
    // text. The first argument is taken as the program name and skipped.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    // A request for help also returns false, with the help text in error. It is handled before the
    // required --data is checked, so --help works alone.
    if (parser.isSet(QStringLiteral("help"))) {
        *error = parser.helpText();
        return false;
    }
    // Read before --database is looked at, so that the command line wins. A key the file lacks
    // leaves its member empty, not unchanged. No option carries the password, which keeps it out
    // of the process list.
    if (parser.isSet(settingsOpt)) {
        const QString file = parser.value(settingsOpt);
        if (!QFileInfo(file).isReadable()) {
            *error = QStringLiteral("cannot read the setting file %1").arg(file);
            return false;
        }
        const QSettings settings(file, QSettings::IniFormat);
        database = settings.value(QStringLiteral("database")).toString();
        databasePassword = settings.value(QStringLiteral("database_password")).toString();
    }
    if (parser.isSet(databaseOpt))
        database = parser.value(databaseOpt);
    dataDir = parser.value(data);
    if (dataDir.isEmpty()) {
        *error = QStringLiteral("--data DIR is required");
        return false;
    }
    host = parser.value(hostOpt);
    if (!parsePort(parser.value(http), &httpPort) || !parsePort(parser.value(chat), &chatPort)) {
        *error = QStringLiteral("ports are numbers from 0 to 65535");
        return false;
    }
    // Replaces the member's default of 0, which would mean no threads of their own for the chat
    // sockets. An explicit -1 is refused below, so leaving the option out is the only way to get
    // it here.
    chatThreads = -1;
    if (parser.isSet(chatThreadsOpt)) {
        bool ok = false;
        chatThreads = parser.value(chatThreadsOpt).toInt(&ok);
        if (!ok || chatThreads < 0 || chatThreads > 64) {
            *error = QStringLiteral("--chat-threads is a number from 0 to 64");
            return false;
        }
    }
    // These options have no default, so value() is empty when one is absent; the isSet() tests
    // keep the values from the build settings in that case.
    if (parser.isSet(api))
        apiKey = parser.value(api);
    if (parser.isSet(sms))
        smsKey = parser.value(sms);
    if (parser.isSet(pushK))
        pushKey = parser.value(pushK);
    if (parser.isSet(pushS))
        pushSecret = parser.value(pushS);
    if (parser.isSet(version))
        versionText = parser.value(version);
    if (parser.isSet(demoPass))
        demoPassword = parser.value(demoPass);
    return true;
}
