/*
 * Creates a database when constructed and drops it when destroyed, each by one statement that
 * run() sends over a short-lived admin connection. An empty m_name means there is nothing to drop.
 */
#include "TestDatabase.h"

#include "server/DatabaseAddress.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QtDebug>

QString TestDatabase::cluster() {
    return qEnvironmentVariable("KIDLARK_TEST_POSTGRES");
}

TestDatabase::TestDatabase() {
    if (cluster().isEmpty())
        return;
    // The process id keeps test programs running side by side apart, the counter the databases
    // within one: process 4711 makes kidlark_test_4711_1, then kidlark_test_4711_2.
    static int made = 0;
    // Only digits and letters of our own: the name goes into the statement as it stands.
    m_name =
        QStringLiteral("kidlark_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    if (!run(QStringLiteral("CREATE DATABASE %1").arg(m_name))) {
        m_name.clear();
        return;
    }
    QUrl url(cluster());
    url.setPath(QLatin1Char('/') + m_name);
    m_address = url.toString();
}

TestDatabase::~TestDatabase() {
    // FORCE ends sessions still open on the database, which would otherwise make the drop fail.
    if (!m_name.isEmpty())
        run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
}

bool TestDatabase::run(const QString &sql) const {
    QString error;
    const std::optional<DatabaseAddress> admin = DatabaseAddress::parse(cluster(), &error);
    if (!admin) {
        qWarning() << "KIDLARK_TEST_POSTGRES:" << error;
        return false;
    }
    const QString connection = QStringLiteral("kidlark-test-admin");
    bool ok = false;
    {
        // db and q must be gone before removeDatabase(), which expects no user of the connection,
        // hence the inner block.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(admin->host);
        db.setPort(admin->port);
        db.setDatabaseName(admin->database);
        db.setUserName(admin->user);
        QSqlQuery q(db);
        ok = db.open() && q.exec(sql);
        if (!ok)
            qWarning() << "test database:" << sql
                       << (db.isOpen() ? q.lastError() : db.lastError()).text();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}
