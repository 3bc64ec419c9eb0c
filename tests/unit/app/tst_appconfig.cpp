/*
 * Checks how the configuration is put together: the values of BuildConfig are the base, and an INI
 * file replaces the ones it names with usable values. The first test goes through AppContext to
 * AppConfig::current(), the second calls load() directly with bad input, and the last one checks
 * where the path of the file comes from.
 */
#include "BuildConfig.h"
#include "ClientConfig.h"
#include "DebugLogCapture.h"
#include "shell/AppConfig.h"
#include "shell/AppContext.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The file disappears together with dir, so dir has to live until the configuration has been read.
QString writeIni(const QTemporaryDir &dir, const ClientConfig::Values &values) {
    return ClientConfig::write(dir.path() + QStringLiteral("/kidlark.ini"), values);
}

} // namespace

class TestAppConfig : public QObject {
    Q_OBJECT

private slots:
    void iniOverridesTheBuildSettings() {
        QTemporaryDir dir;
        const QString ini = writeIni(dir, {{"domain", "http://10.0.0.2:8080/"},
                                           {"api_key", "k1"},
                                           {"socket_port", "4000"},
                                           {"push_secret", "s1"}});
        AppContext context(AppContext::Options{dir.path(), ini});
        const AppConfig &config = AppConfig::current();
        QCOMPARE(config.domain, QStringLiteral("http://10.0.0.2:8080"));
        QCOMPARE(config.apiUrl, QStringLiteral("http://10.0.0.2:8080/App/"));
        QCOMPARE(config.apiKey, QStringLiteral("k1"));
        QCOMPARE(config.socketPort, 4000);
        QCOMPARE(config.pushSecret, QStringLiteral("s1"));
        // What the file does not name stays as built.
        QCOMPARE(config.apiSmsKey, QString::fromUtf8(BuildConfig::API_SMS_KEY));
        QCOMPARE(config.socketUri, QString::fromUtf8(BuildConfig::SOCKET_URI));
    }

    void badInputKeepsTheBuildSettings() {
        QTemporaryDir dir;
        DebugLogCapture log;
        const AppConfig missing = AppConfig::load(dir.path() + QStringLiteral("/none.ini"));
        // A default-constructed AppConfig holds the build settings and serves as the reference.
        QCOMPARE(missing.apiUrl, AppConfig().apiUrl);
        QVERIFY(log.contains(QStringLiteral("config file not readable")));
        // 99999 lies above 65535, the highest port number. That line alone is refused, and the
        // good key from the same file still applies.
        const AppConfig badPort =
            AppConfig::load(writeIni(dir, {{"socket_port", "99999"}, {"api_key", "k2"}}));
        QCOMPARE(badPort.socketPort, BuildConfig::SOCKET_PORT);
        QCOMPARE(badPort.apiKey, QStringLiteral("k2"));
        QVERIFY(log.contains(QStringLiteral("socket_port")));
        QVERIFY(!log.contains(QStringLiteral("k2"))); // keys never reach the debug output
    }

    void configFileFromArgumentsOrEnvironment() {
        // Stays set during the first three calls, which shows that either spelling of the argument
        // wins over the environment.
        qputenv("KIDLARK_CONFIG", "/from/env.ini");
        QCOMPARE(AppConfig::configFileFrom({"kidlark", "--config", "/a.ini"}), "/a.ini");
        QCOMPARE(AppConfig::configFileFrom({"kidlark", "--config=/b.ini"}), "/b.ini");
        QCOMPARE(AppConfig::configFileFrom({"kidlark"}), "/from/env.ini");
        // The variable belongs to the whole process, so it is removed again; with neither source
        // left the path is empty.
        qunsetenv("KIDLARK_CONFIG");
        QCOMPARE(AppConfig::configFileFrom({"kidlark"}), QString());
    }
};

QTEST_GUILESS_MAIN(TestAppConfig)
#include "tst_appconfig.moc"
