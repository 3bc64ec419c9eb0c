#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

#include "ApiCaller.h"
#include "ApiRowReader.h"
#include "Database.h"
#include "LoginThrottle.h"
#include "SessionStore.h"

class ApiRequest;
class PictureStore;

// What the action handlers share: the store, the pictures, the sessions, the login throttle
// and the site's own address.
class ApiContext {
public:
    ApiContext(Database &db, PictureStore &pictures)
        : m_db(db), m_pictures(pictures), m_sessions(db), m_rows(db) {}

    Database &db() { return m_db; }
    PictureStore &pictures() { return m_pictures; }
    SessionStore &sessions() { return m_sessions; }
    LoginThrottle &loginThrottle() { return m_throttle; }
    // Rows for the answers written as JSON while they are read.
    ApiRowReader &rows() { return m_rows; }

    // The member behind a live session with the classes and schools they work with, or
    // nothing when the token names no live session. On SQLite a member read before is kept
    // until anything writes the members, pupils or classes.
    std::optional<ApiCaller> callerFor(const QString &token);

    // The site's base address, for example "http://127.0.0.1:18080" (no trailing "/").
    void setBaseUrl(const QString &url) { m_baseUrl = url; }
    const QString &baseUrl() const { return m_baseUrl; }

    // The SMS signing key, for checking the codes the SMS service issued.
    void setSmsKey(const QString &key) { m_smsKey = key; }
    const QString &smsKey() const { return m_smsKey; }

    // Addresses of the site's own pictures are stored as paths, so that they survive a change
    // of port; these turn them back and forth.
    QString publicUrl(const QString &stored) const;
    // Throws ApiError for anything that is not an http(s) address or one of our paths.
    QString storedUrl(const QString &given) const;

    // Rows of a member, or throws ApiError("用户不存在").
    Database::Row member(qint64 mid) const;
    std::optional<Database::Row> memberByMobile(const QString &mobile) const;
    // The classes a member works with: a teacher's own, a parent's children's.
    QList<qint64> classesOf(const Database::Row &member) const;

    // One page of "SELECT columns from order" with the total count, as paged lists answer;
    // adjust, when given, finishes each row.
    QJsonObject page(const QString &columns, const QString &from, const QString &order,
                     const QVariantList &binds, const ApiRequest &request,
                     const std::function<void(QJsonObject &)> &adjust = {}) const;

    static qint64 now();
    static QJsonObject toJson(const Database::Row &row);

private:
    // What the member's caller depends on: grows with every write to those tables.
    quint64 callerTablesChanged() const;
    ApiCaller readCaller(qint64 mid) const;

    Database &m_db;
    PictureStore &m_pictures;
    SessionStore m_sessions;
    ApiRowReader m_rows;
    LoginThrottle m_throttle;
    QString m_baseUrl;
    QString m_smsKey;
    // Callers by member id (without their token), good while callerTablesChanged() is
    // m_callersAt; a member that does not exist is kept as mid 0.
    QHash<qint64, ApiCaller> m_callers;
    quint64 m_callersAt = 0;
};
