#pragma once

#include <QString>
#include <QStringList>

// Server addresses, ports and keys. The build settings (BuildConfig.h) are the defaults;
// a runtime INI file, section [server], overrides any of them so that the run script and
// the tests can point the application at a local server.
struct AppConfig {
    QString domain;     // site base address, no trailing "/"
    QString apiUrl;     // domain + "/App/"
    QString apiKey;     // signing key of HTTP API requests
    QString apiSms;     // SMS verification service
    QString apiSmsKey;  // signing key of SMS requests
    QString versionUri; // version file
    QString socketUri;  // chat server IPv4 address
    int socketPort = 0; // chat server TCP port
    QString amfGateway;
    QString pushUrl;
    QString pushKey;
    QString pushSecret;

    // The build settings alone.
    AppConfig();

    // The build settings overridden by the INI file; an empty name means none. A file that is
    // missing or unreadable, or a value that does not parse, leaves the build value in place
    // and says so in the debug output.
    static AppConfig load(const QString &iniFile);

    // The INI file named by "--config FILE" (or "--config=FILE") in the arguments, otherwise by
    // the KIDLARK_CONFIG environment variable; empty when neither is given.
    static QString configFileFrom(const QStringList &arguments);

    // The configuration of the live application object, loaded on first use from its
    // Options::configFile (or KIDLARK_CONFIG when that is empty).
    static const AppConfig &current();
};
