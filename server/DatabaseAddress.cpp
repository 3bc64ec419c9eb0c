#include "DatabaseAddress.h"

#include <QUrl>
#include <QUrlQuery>

std::optional<DatabaseAddress> DatabaseAddress::parse(const QString &text, QString *error) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("postgresql") &&
                           url.scheme() != QLatin1String("postgres"))) {
        *error = QStringLiteral("the database is an address postgresql://USER@HOST:PORT/DB");
        return std::nullopt;
    }
    DatabaseAddress a;
    a.user = url.userName();
    a.password = url.password();
    a.host = url.host();
    a.port = url.port(5432);
    a.database = url.path().mid(1);
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("host")))
        a.host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    if (a.database.isEmpty() || a.database.contains(QLatin1Char('/')) || a.port <= 0) {
        *error = QStringLiteral("the database address names no database: %1").arg(a.shown());
        return std::nullopt;
    }
    return a;
}

QString DatabaseAddress::shown() const {
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    if (!host.startsWith(QLatin1Char('/')))
        url.setHost(host.isEmpty() ? QStringLiteral("localhost") : host);
    url.setPort(port);
    url.setPath(QLatin1Char('/') + database);
    if (host.startsWith(QLatin1Char('/')))
        url.setQuery(QStringLiteral("host=") + host);
    return url.toString();
}
